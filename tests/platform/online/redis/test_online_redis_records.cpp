// Directory records the networked backend did not write itself: malformed
// rooms and member records are skipped and reported once, never fail a
// list; a room record pushed past its bounds is refused by its readers,
// whose copies keep to the room's maximum, and its owner writes its own
// again; a followed room is read once per change.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/online/online_ids.h"
#include "platform/online/redis/online_directory.h"
#include "platform/online/redis/online_keys.h"
#include "platform/online/redis/online_redis.h"
#include "tests/platform/online/redis/online_pair.h"
#include "tests/platform/online/redis/redis_fixture.h"

namespace {

using namespace platform::online;
using redis_test::Count;
using redis_test::FramesUntil;
using redis_test::Member;
using redis_test::OnlinePair;
using redis_test::RedisServer;

std::string RoomKey(std::uint64_t id) {
    return "'vk:{" + std::to_string(id) + "}:room'";
}

TEST(OnlineRedisRecords, MalformedRoomsAreSkippedByListsAndJoinsAndReportedOnce) {
    RedisServer redis;
    ASSERT_TRUE(redis.ready());
    std::unique_ptr<Directory> client = redis.Client();
    Directory& directory = *client;
    auto host = [&](std::uint64_t id) {
        EXPECT_EQ(Directory::PresenceResult::registered,
                  directory.register_presence(id, Endpoint{0x7f000001, 9}, 5, new_presence_key(),
                                              "Host", 30000));
        EXPECT_TRUE(directory.enroll(id));
        LobbySnapshot room{lobby_id(account_of(id), 1), id, 4, 1, {id}, {{"game", "t"}}};
        EXPECT_TRUE(directory.write_room(room, 30000));
        return room.lobby;
    };
    const std::uint64_t good = host(individual_id(9));
    // Each case is a well-formed room with one fault put in; @ is its key.
    struct Case {
        const char* what;
        std::vector<std::string> fault;  // redis-cli arguments
    } cases[] = {
        {"max not a number", {"HSET @ max lots"}},
        {"max missing", {"HDEL @ max"}},
        {"lobby not a lobby id", {"HSET @ lobby 5"}},
        {"record not a hash", {"DEL @", "SET @ x"}},
        {"a member that is not an id", {"HSET @ members 'a b'"}},
        {"more members than its maximum", {"HSET @ members '1 2 3 4 5'"}},
        {"version not a number", {"HSET @ version abc"}},
        {"too large to read",
         {"EVAL \"redis.call('HSET', KEYS[1], 'd:big', string.rep('a', 300000))\" 1 @"}},
    };
    std::vector<std::uint64_t> hosts;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::uint64_t id = individual_id(100 + std::uint32_t(i));
        hosts.push_back(id);
        host(id);
        for (std::string command : cases[i].fault) {
            if (const std::size_t at = command.find('@'); at != std::string::npos) {
                command.replace(at, 1, RoomKey(id));
            }
            redis.Cli(command);
        }
    }

    NetworkedBackend platform(Member(redis, 1));
    ASSERT_TRUE(platform.init());
    testing::internal::CaptureStdout();
    std::vector<std::uint64_t> found;
    for (bool filtered : {true, false, true}) {
        if (filtered) {
            platform.add_lobby_list_string_filter("game", "t", LobbyComparison::equal);
        }
        int count = -1;
        platform.callbacks().register_call_result(
            platform.request_lobby_list(), LobbyMatchList::kId, [&](const void* r) {
                count = int(static_cast<const LobbyMatchList*>(r)->lobbies_matching);
            });
        ASSERT_GT(FramesUntil([&] { platform.run_callbacks(); }, [&] { return count >= 0; }, 2000),
                  0);
        EXPECT_EQ(1, count) << (filtered ? "filtered" : "unfiltered") << " list";
        found.push_back(platform.get_lobby_by_index(0));
    }
    std::vector<int> responses;
    for (std::uint64_t id : hosts) {
        int response = 0;
        platform.callbacks().register_call_result(
            platform.join_lobby(lobby_id(account_of(id), 1)), LobbyEnter::kId,
            [&](const void* r) { response = int(static_cast<const LobbyEnter*>(r)->response); });
        FramesUntil([&] { platform.run_callbacks(); }, [&] { return response != 0; }, 2000);
        responses.push_back(response);
    }
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    for (std::uint64_t lobby : found) {
        EXPECT_EQ(good, lobby);
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(kEnterError, responses[i]);
        EXPECT_EQ(1,
                  Count(out, "malformed record (room of member " + std::to_string(hosts[i]) + ")"))
            << out;
    }
    // The good room is still there and whole.
    LobbySnapshot room;
    ASSERT_EQ(ReadOutcome::changed, directory.read_room(individual_id(9), 0, 0, &room));
    EXPECT_EQ(std::vector<std::uint64_t>{individual_id(9)}, room.members);
}

TEST(OnlineRedisRecords, AMalformedMemberRecordFailsTheSessionAndIsReportedOnce) {
    RedisServer redis;
    ASSERT_TRUE(redis.ready());
    const std::uint64_t peer = individual_id(33);
    redis.Cli("HSET 'vk:{" + std::to_string(peer) + "}:presence' endpoint nowhere epoch 1");
    NetworkedBackend platform(Member(redis, 1));
    ASSERT_TRUE(platform.init());
    int fails = 0;
    platform.callbacks().register_callback(P2PSessionConnectFail::kId, [&](const void* r) {
        EXPECT_EQ(peer, static_cast<const P2PSessionConnectFail*>(r)->remote);
        ++fails;
    });
    testing::internal::CaptureStdout();
    const int frames = FramesUntil(
        [&] {
            platform.send_p2p_packet(peer, "x", 1, 0, 0);
            platform.run_callbacks();
        },
        [&] { return fails > 0; }, 2000);
    // Sending on for a while asks again now and then, and says nothing more.
    FramesUntil(
        [&] {
            platform.send_p2p_packet(peer, "x", 1, 0, 0);
            platform.run_callbacks();
        },
        [] { return false; }, 300);
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_GT(frames, 0) << "the send never failed";
    EXPECT_EQ(1, fails);
    EXPECT_EQ(1, Count(out, "malformed record (member " + std::to_string(peer) + ")")) << out;
}

TEST(OnlineRedisRecords, ARoomPushedPastItsBoundsIsRefusedByReadersAndItsOwnerWritesItsOwnAgain) {
    RedisServer redis;
    ASSERT_TRUE(redis.ready());
    OnlinePair pair(Member(redis, 1), Member(redis, 2));
    ASSERT_TRUE(pair.Meet());
    const std::string key = RoomKey(pair.host.own_id());
    const std::uint64_t reads_before = pair.member.lobby_reads();
    testing::internal::CaptureStdout();
    // 40,000 ids nobody registered put in the member list behind the owner's
    // back (the script answers how many it wrote).
    ASSERT_EQ("40000\n", redis.Cli("EVAL \"local t = {} for i = 1, 40000 do t[i] = 1000000 + i end "
                                   "redis.call('HSET', KEYS[1], 'members', table.concat(t, ' ')) "
                                   "return #t\" 1 " +
                                   key));
    int largest = 0;
    const std::string both =
        std::to_string(pair.host.own_id()) + " " + std::to_string(pair.member.own_id()) + "\n";
    const int frames = FramesUntil(
        [&] {
            pair.Frame();
            largest = std::max({largest, pair.host.get_num_lobby_members(pair.lobby),
                                pair.member.get_num_lobby_members(pair.lobby)});
        },
        [&] { return redis.Cli("HGET " + key + " members") == both; }, 2000);
    // Quiet afterwards: no more reads of the room.
    FramesUntil([&] { pair.Frame(); }, [] { return false; }, 100);
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_GT(frames, 0) << "members " << redis.Cli("HGET " + key + " members").substr(0, 200);
    const std::uint64_t reads = pair.member.lobby_reads() - reads_before;
    EXPECT_LE(largest, 2) << "members seen in a copy of the room";
    EXPECT_EQ(2, pair.host.get_num_lobby_members(pair.lobby));
    EXPECT_EQ(2, pair.member.get_num_lobby_members(pair.lobby));
    EXPECT_EQ(pair.host.own_id(), pair.member.get_lobby_owner(pair.lobby));
    EXPECT_LE(Count(out, "malformed record (room of member"), 1) << out;
    // The member read the room once per change it saw, never once a frame.
    EXPECT_LE(reads, 3u);
}

}  // namespace
