// A directory one player filled to its memory ceiling with its own key:
// rooms that exist stay alive (a join's member list and member record, a
// successor taking a room over; a real program admits a joiner) within a
// room's bounds while new rooms are refused, and replies a player asks for never carry the server
// past its ceiling. A presence of any size is refused without walking it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/online/online_ids.h"
#include "platform/online/redis/online_directory.h"
#include "platform/online/redis/online_keys.h"
#include "platform/online/redis/online_redis.h"
#include "tests/platform/online/redis/online_pair.h"
#include "tests/platform/online/redis/redis_fixture.h"
#include "tests/support/process_runner.h"

namespace {

using namespace platform::online;
using redis_test::kWaitMs;
using redis_test::RedisServer;

std::string Password(std::uint32_t account) {
    return "pw-" + std::to_string(account);
}

std::string PresenceName(std::uint32_t account) {
    return "vk:{" + std::to_string(individual_id(account)) + "}:presence";
}

// Registers (or refreshes) the presence of `account` with its session key.
void Register(Directory& directory, std::uint32_t account) {
    static std::map<std::uint32_t, PresenceKey> keys;
    if (!keys.count(account)) {
        keys[account] = new_presence_key();
    }
    ASSERT_EQ(Directory::PresenceResult::registered,
              directory.register_presence(individual_id(account), Endpoint{0x7f000001, 9}, 5,
                                          keys[account], "P" + std::to_string(account), 60000));
}

// The server time (µs) the calls of `command` took since the last
// CONFIG RESETSTAT, from INFO commandstats.
long long CommandMicroseconds(const RedisServer& redis, const std::string& command) {
    const std::string stats = redis.Cli("INFO commandstats");
    const std::size_t at = stats.find("cmdstat_" + command + ":");
    const std::size_t usec = stats.find("usec=", at);
    return at == std::string::npos || usec == std::string::npos
               ? -1
               : std::atoll(stats.c_str() + usec + 5);
}

// A connection of `user` that asks for HGETALL of `key` and never reads
// the answer, held open until the process ends.
std::unique_ptr<qz_test::ChildProcess> UnreadHgetall(const RedisServer& redis,
                                                     const std::string& user,
                                                     const std::string& password,
                                                     const std::string& key) {
    auto child = std::make_unique<qz_test::ChildProcess>();
    child->Start(
        {"/bin/bash", "-c",
         "exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(redis.port()) + " && printf 'AUTH " + user +
             " " + password + "\\r\\nHGETALL " + key + "\\r\\n' >&3 && exec sleep 600"},
        {}, ".");
    return child;
}

// A directory prepared with a 32mb ceiling and players 1 to 4, whose
// player 1 fills it (Fill()).
class OnlineRedisFullDirectory : public testing::Test {
protected:
    void SetUp() override {
        REDIS_TEST_REQUIRE(redis);
        int status = -1;
        const std::string prepared = redis.Tool("--maxmemory 32mb prepare", "", &status);
        ASSERT_EQ(0, status) << prepared;
        for (std::uint32_t account : {1u, 2u, 3u, 4u}) {
            ASSERT_TRUE(redis.AddPlayer(account, Password(account)));
        }
    }
    // Player 1 fills the directory with its own presence key, written
    // directly: it never expires. Its connection gone, what that held is
    // free again, so the ceiling is then set just under what the directory
    // holds, as while the player holds on. The ceiling, 0 when not reached.
    long long Fill() {
        const std::string last =
            redis.FillHash("player-1", Password(1), PresenceName(1), 400, 1000, 64);
        EXPECT_NE(std::string::npos, last.find("OOM")) << "the ceiling was never reached: " << last;
        const long long ceiling = redis.Info("memory", "used_memory") - 65536;
        EXPECT_EQ("OK\n", redis.Cli("CONFIG SET maxmemory " + std::to_string(ceiling)));
        return last.find("OOM") != std::string::npos ? ceiling : 0;
    }
    RedisServer redis;
};

TEST_F(OnlineRedisFullDirectory, JoinsAndSuccessionStillWriteARoomButNoNewRoomIsMade) {
    auto owner = redis.Client("player-2", Password(2));
    auto joiner = redis.Client("player-3", Password(3));
    auto other = redis.Client("player-4", Password(4));
    Register(*owner, 2);
    Register(*joiner, 3);
    Register(*other, 4);
    const std::uint64_t o = individual_id(2), j = individual_id(3), x = individual_id(4);
    LobbySnapshot room{lobby_id(2, 7), o, 4, 1, {o}, {{"phase", "lobby"}}};
    ASSERT_TRUE(owner->write_room(room, 60000));
    ASSERT_NE(0, Fill());

    struct Case {
        const char* what;
        Directory& writer;
        LobbySnapshot room;
        bool written;
    } cases[] = {
        {"a join: the member list grows", *owner, {room.lobby, o, 4, 2, {o, j}, room.data}, true},
        {"more lobby data", *owner, {room.lobby, o, 4, 3, {o, j}, {{"phase", "battle!"}}}, true},
        {"a new data key: the joiner's member record",
         *owner,
         {room.lobby, o, 4, 4, {o, j}, {{"phase", "battle!"}, {"member1", "3 P3"}}},
         true},
        {"data past the room's bounds",
         *owner,
         {room.lobby, o, 4, 5, {o, j}, {{"phase", std::string(9000, 'x')}}},
         false},
        {"succession: the room under the successor's account",
         *joiner,
         {room.lobby, j, 4, 5, {j}, room.data},
         true},
        {"the successor's next member change",
         *joiner,
         {room.lobby, j, 4, 6, {j, x}, room.data},
         true},
        {"a new room of the account's own", *other, {lobby_id(4, 1), x, 4, 1, {x}, {}}, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_EQ(c.written, c.writer.write_room(c.room, 60000, &why)) << why;
        if (!c.written) {
            EXPECT_EQ(0u, why.rfind("OOM", 0)) << why;
        }
        LobbySnapshot read;
        const ReadOutcome outcome = other->read_room(c.room.owner, 0, 0, &read);
        if (c.written) {
            EXPECT_EQ(ReadOutcome::changed, outcome);
            EXPECT_EQ(c.room.members, read.members);
            EXPECT_EQ(c.room.version, read.version);
            EXPECT_EQ(c.room.lobby, read.lobby);
        } else if (outcome == ReadOutcome::changed) {
            EXPECT_NE(c.room.version, read.version);
        }
    }
    // Presences are still refreshed.
    Register(*owner, 2);
}

TEST_F(OnlineRedisFullDirectory, APlayerJoinsARoomWhileTheDirectoryIsFull) {
    redis_test::OnlinePair pair(redis_test::Player(redis, 2, Password(2)),
                                redis_test::Player(redis, 3, Password(3)));
    ASSERT_TRUE(pair.Meet());
    ASSERT_NE(0, Fill());
    NetworkedBackend third(redis_test::Player(redis, 4, Password(4)));
    ASSERT_TRUE(third.init());
    int entered = 0;
    third.callbacks().register_call_result(
        third.join_lobby(pair.lobby), LobbyEnter::kId,
        [&](const void* r) { entered = int(static_cast<const LobbyEnter*>(r)->response); });
    auto frame = [&] {
        pair.Trade();
        third.run_callbacks();
    };
    testing::internal::CaptureStdout();
    const bool answered = redis_test::RunUntil(
        frame, [&] { return entered != 0; }, kWaitMs);
    const bool everyone = redis_test::RunUntil(
        frame, [&] { return pair.member.get_num_lobby_members(pair.lobby) == 3; }, kWaitMs);
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(answered) << out;
    EXPECT_EQ(kEnterSuccess, entered) << out;
    EXPECT_TRUE(everyone) << out;
    EXPECT_EQ(3, pair.host.get_num_lobby_members(pair.lobby)) << out;
    EXPECT_EQ(pair.host.own_id(), third.get_lobby_owner(pair.lobby));
}

TEST_F(OnlineRedisFullDirectory, BigRepliesToAPlayerKeepTheServerNearItsCeiling) {
    const long long ceiling = Fill();
    ASSERT_NE(0, ceiling);
    // Six connections of the filling player ask for its whole key and
    // never read: what they may hold is bounded.
    ASSERT_EQ("OK\n", redis.Cli("CONFIG RESETSTAT"));
    std::vector<std::unique_ptr<qz_test::ChildProcess>> readers;
    for (int i = 0; i < 6; ++i) {
        readers.push_back(UnreadHgetall(redis, "player-1", Password(1), PresenceName(1)));
    }
    const bool asked = redis_test::RunUntil(
        [] {},
        [&] {
            return redis.Cli("INFO commandstats").find("cmdstat_hgetall:calls=6,") !=
                   std::string::npos;
        },
        kWaitMs);
    long long used = 0;
    const bool near_ceiling = redis_test::RunUntil([] {},
                                                   [&] {
                                                       used = redis.Info("memory", "used_memory");
                                                       return used > 0 && used <= ceiling * 11 / 10;
                                                   },
                                                   5000);
    EXPECT_TRUE(asked) << redis.Cli("INFO commandstats");
    EXPECT_TRUE(near_ceiling) << "used_memory " << used << " with a ceiling of " << ceiling;
}

TEST(OnlineRedisCeiling, AHugePresenceIsRefusedWithoutWalkingIt) {
    RedisServer redis;
    REDIS_TEST_REQUIRE(redis);
    ASSERT_TRUE(redis.Prepare());
    ASSERT_TRUE(redis.AddPlayer(5, Password(5)));
    ASSERT_TRUE(redis.AddPlayer(6, Password(6)));
    const std::string filled =
        redis.FillHash("player-5", Password(5), PresenceName(5), 500, 1000, 1);
    ASSERT_EQ("500000\n", redis.Cli("HLEN '" + PresenceName(5) + "'")) << filled;
    auto reader = redis.Client("player-6", Password(6));
    ASSERT_EQ("OK\n", redis.Cli("CONFIG RESETSTAT"));
    const std::vector<LookupAnswer> answers = reader->lookup_many({individual_id(5)});
    const long long lookup = CommandMicroseconds(redis, "fcall_ro");
    // What walking it takes on this machine now.
    ASSERT_EQ("OK\n", redis.Cli("CONFIG RESETSTAT"));
    redis.Cli("MEMORY USAGE '" + PresenceName(5) + "' SAMPLES 0");
    const long long walk = CommandMicroseconds(redis, "memory|usage");
    ASSERT_EQ(1u, answers.size());
    EXPECT_TRUE(answers[0].answered);
    EXPECT_TRUE(answers[0].malformed);
    ASSERT_GE(lookup, 0);
    ASSERT_GT(walk, 0);
    EXPECT_LT(lookup * 10, walk) << "the lookup took " << lookup << " µs, walking the key " << walk
                                 << " µs";
}

}  // namespace
