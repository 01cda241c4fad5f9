// A directory of 20,000 players, each hosting a room: a search still finds
// a given room (searches go on through the roster, never a random sample),
// calls with huge counts or argument lists are refused, and no call holds
// the directory: the library's calls take well under a millisecond on
// average, the server logs none that held it for 100 ms (a loaded machine
// may stall any command for a few), and another user's commands kept being
// answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/online/online_ids.h"
#include "platform/online/redis/online_directory.h"
#include "platform/online/redis/online_keys.h"
#include "platform/online/redis/online_redis.h"
#include "tests/platform/online/redis/redis_fixture.h"
#include "tests/support/process_runner.h"

namespace {

using namespace platform::online;
using redis_test::kWaitMs;
using redis_test::Member;
using redis_test::RedisServer;
using redis_test::RunUntil;

constexpr std::uint32_t kPlayers = 20000;
constexpr std::uint32_t kFirstAccount = 40001;
constexpr std::uint32_t kTarget = kFirstAccount + 12345;

// One command in the server's own protocol, for redis-cli --pipe.
std::string Resp(const std::vector<std::string>& args) {
    std::string out = "*" + std::to_string(args.size()) + "\r\n";
    for (const std::string& a : args) {
        out += "$" + std::to_string(a.size()) + "\r\n" + a + "\r\n";
    }
    return out;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) {
        out.push_back(w);
    }
    return out;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Every player as the set-up tool makes it (its rules, its roster entry),
// then logged in as itself to register and write its room.
bool MakePlayers(const RedisServer& redis, const std::string& dir) {
    const std::string rules_of_one = redis.Tool("rules 1");
    const std::size_t at = rules_of_one.find(">password ");
    if (at == std::string::npos) {
        ADD_FAILURE() << rules_of_one;
        return false;
    }
    const std::string rules = rules_of_one.substr(at + 10);
    const std::string one = std::to_string(individual_id(1));
    const std::string path = dir + "/players.resp";
    std::ofstream file(path, std::ios::binary);
    for (std::uint32_t a = kFirstAccount; a < kFirstAccount + kPlayers; ++a) {
        const std::string id = std::to_string(individual_id(a));
        const std::string user = "player-" + std::to_string(a), password = "pw" + id;
        std::vector<std::string> setuser{"ACL", "SETUSER", user, "reset", "on", ">" + password};
        for (const std::string& w : Words(Replace(rules, one, id))) {
            setuser.push_back(w);
        }
        const std::string presence = "vk:{" + id + "}:presence", room = "vk:{" + id + "}:room";
        const std::string lobby = std::to_string(lobby_id(a, 1));
        file << Resp(setuser) << Resp({"ZADD", "vk:roster", std::to_string(a), id})
             << Resp({"AUTH", user, password})
             << Resp({"FCALL", "vk_register", "2", presence, room, "127.0.0.1:9", "1", "P",
                      key_text(new_presence_key()), "60000"})
             << Resp({"FCALL", "vk_room_write", "2", room, presence, "60000", lobby, "4", "1", id,
                      "mode", a == kTarget ? "target" : "other"})
             << Resp({"AUTH", "default", RedisServer::kPassword});
    }
    file.close();
    const std::string out = qz_test::RunCapture(
        "redis-cli -h 127.0.0.1 -p " + std::to_string(redis.port()) + " --no-auth-warning -a " +
        RedisServer::kPassword + " --pipe < " + path + " 2>&1");
    EXPECT_NE(std::string::npos, out.find("errors: 0,")) << out;
    return out.find("errors: 0,") != std::string::npos;
}

TEST(OnlineRedisScale, ASearchAmongTwentyThousandRoomsFindsAGivenOneAndNoCallHoldsTheDirectory) {
    RedisServer redis;
    REDIS_TEST_REQUIRE(redis);
    ASSERT_TRUE(redis.Prepare());
    qz_test::TempDir dir;
    ASSERT_TRUE(MakePlayers(redis, dir.path()));
    ASSERT_EQ(std::to_string(kPlayers) + "\n", redis.Cli("ZCARD vk:roster"));
    // A room its own player bloated far past what a reader takes.
    const std::string bloated = "'vk:{" + std::to_string(individual_id(kFirstAccount)) + "}:room'";
    redis.Cli("EVAL \"for i = 1, 100000 do redis.call('HSET', KEYS[1], 'd:' .. i, i) end\" 1 " +
              bloated);
    redis.Cli("CONFIG SET slowlog-log-slower-than 100000");
    redis.Cli("SLOWLOG RESET");
    redis.Cli("CONFIG RESETSTAT");

    // Another user's commands (a presence check) answered all the while.
    std::atomic<bool> stop{false};
    std::vector<long long> pings;
    std::thread pinger([&] {
        auto client = redis.Client();
        while (!stop) {
            const auto start = std::chrono::steady_clock::now();
            client->alive({individual_id(1)});
            pings.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    NetworkedBackend searcher(Member(redis, 1));
    ASSERT_TRUE(searcher.init());
    int searches = 0;
    std::uint64_t found = 0;
    const int most = int(kPlayers / Directory::kListExamined) + 2;
    while (found == 0 && searches < most) {
        ++searches;
        searcher.add_lobby_list_string_filter("mode", "target", LobbyComparison::equal);
        int count = -1;
        searcher.callbacks().register_call_result(
            searcher.request_lobby_list(), LobbyMatchList::kId, [&](const void* r) {
                count = int(static_cast<const LobbyMatchList*>(r)->lobbies_matching);
            });
        ASSERT_TRUE(
            RunUntil([&] { searcher.run_callbacks(); }, [&] { return count >= 0; }, kWaitMs));
        if (count > 0) {
            found = searcher.get_lobby_by_index(0);
        }
    }
    // Calls past their bounds, by a player: refused at once.
    const std::string player = "player-" + std::to_string(kFirstAccount + 1);
    const std::string password = "pw" + std::to_string(individual_id(kFirstAccount + 1));
    const std::string own = std::to_string(individual_id(kFirstAccount + 1));
    std::string pairs;
    for (int i = 0; i < 600; ++i) {
        pairs += " k" + std::to_string(i) + " v";
    }
    const std::string refused[] = {
        "FCALL_RO vk_roster 1 vk:roster 0 20000",
        "FCALL vk_room_write 2 'vk:{" + own + "}:room' 'vk:{" + own + "}:presence' 60000 " +
            std::to_string(lobby_id(kFirstAccount + 1, 1)) + " 4 2 " + own + pairs,
    };
    for (const std::string& call : refused) {
        const std::string answer = redis.CliAs(player, password, call);
        EXPECT_EQ(0u, answer.find("ERR")) << call.substr(0, 80) << " answered: " << answer;
    }
    const std::string big =
        redis.CliAs(player, password,
                    "FCALL_RO vk_room_read 2 " + bloated + " 'vk:{" +
                        std::to_string(individual_id(kFirstAccount)) + "}:presence' 0 0");
    stop = true;
    pinger.join();

    EXPECT_EQ(lobby_id(kTarget, 1), found) << "after " << searches << " searches";
    EXPECT_NE(std::string::npos, big.find("-2")) << "a bloated room is refused unread: " << big;
    // No call held the server, and the search's reads (thousands of calls)
    // take well under a millisecond each. The few writes here are bounded
    // by the slow log alone: on a busy machine one preempted call makes
    // the average of three.
    EXPECT_EQ("0\n", redis.Cli("SLOWLOG LEN")) << redis.Cli("SLOWLOG GET 5");
    const std::string stats = redis.Cli("INFO commandstats");
    for (const char* command : {"fcall_ro"}) {
        const std::string tag = std::string("cmdstat_") + command + ":";
        const std::size_t at = stats.find(tag);
        ASSERT_NE(std::string::npos, at) << stats;
        const std::size_t per = stats.find("usec_per_call=", at);
        ASSERT_NE(std::string::npos, per) << stats;
        EXPECT_LT(std::atof(stats.c_str() + per + 14), 1000.0)
            << command << ": " << stats.substr(at, stats.find('\n', at) - at);
    }
    ASSERT_FALSE(pings.empty());
    std::sort(pings.begin(), pings.end());
    EXPECT_LT(pings[pings.size() / 2], 50000) << "median PING, us";
    EXPECT_LT(pings.back(), 1000000) << "slowest PING, us";
}

}  // namespace
