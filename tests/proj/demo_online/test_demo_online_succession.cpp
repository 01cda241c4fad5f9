// A room's host replaced mid-match, with real programs over a directory the
// set-up tool prepared (each program logs in as its own player user): a host
// whose login the administrator refuses (a new password) until its presence
// lapses is replaced by the guest, is told as a lost host and plays no
// further frame; and at a directory one player filled to its memory ceiling
// through its own key, guests still join, and when the host is killed
// mid-match the first guest takes the room over and the match goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include "platform/online/online_ids.h"
#include "platform/online/redis/online_keys.h"
#include "tests/platform/online/redis/redis_fixture.h"
#include "tests/proj/demo_online/demo_online_require.h"
#include "tests/support/demo_match_log.h"
#include "tests/support/demo_online_player.h"
#include "tests/support/demo_run.h"
#include "tests/support/process_runner.h"
#include "tests/support/script_log_watch.h"
#include "tests/support/service_check.h"

namespace {

namespace po = platform::online;

using qz_test::PlayerPassword;

// An autoplaying demo of a match of `players`, logged in as the player user
// of `account`.
struct Player : qz_test::DemoOnlinePlayer {
    bool Start(const redis_test::RedisServer& redis, int account, int players, bool guest) {
        return DemoOnlinePlayer::Start(redis.address(), qz_test::PlayerUserLogin(account), guest,
                                       {{"QZ_DEMO_PLAYERS", std::to_string(players)}});
    }
};

using qz_test::LastPressFrame;
using qz_test::MatchOverFrame;
using qz_test::Presses;

constexpr int kMatchEnd = qz_test::kDemoMatchEnd;
constexpr int kMidMatchFrame = 150;

bool WaitForMidMatch(Player& p) {
    return p.watch.WaitUntil(
        [](const std::string& log) { return LastPressFrame(log) >= kMidMatchFrame; },
        "a press at game frame 150 or later");
}

bool WaitForMatchOver(Player& p) {
    return p.watch.WaitUntil([](const std::string& log) { return MatchOverFrame(log) >= 0; },
                             "the match's end");
}

// The first player hosts, the others join in turn; their match starts.
void StartMatch(const redis_test::RedisServer& redis, Player* players, int n, int firstAccount) {
    ASSERT_TRUE(players[0].Start(redis, firstAccount, n, false));
    ASSERT_TRUE(players[0].watch.WaitForAnywhere("online: hosting a room for 4\n",
                                                 qz_test::kFirstFrameWaitMs))
        << players[0].Shown();
    for (int i = 1; i < n; ++i) {
        ASSERT_TRUE(players[i].Start(redis, firstAccount + i, n, true));
        ASSERT_TRUE(players[i].watch.WaitForAnywhere("online: joined", qz_test::kFirstFrameWaitMs))
            << players[i].Shown();
    }
    const std::string starts = "online: match starts with " + std::to_string(n) + " players\n";
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(players[i].watch.WaitForAnywhere(starts)) << players[i].Shown();
    }
}

TEST(DemoOnlineSuccession, AHostWhoseLoginIsRefusedUntilItsPresenceLapsesIsToldAndPlaysNoFurther) {
    redis_test::RedisServer redis;
    DEMO_ONLINE_REQUIRE(redis);
    ASSERT_TRUE(redis.Prepare());
    for (int account : {2201, 2202}) {
        ASSERT_TRUE(redis.AddPlayer(std::uint32_t(account), PlayerPassword(account)));
    }
    Player players[2];
    StartMatch(redis, players, 2, 2201);
    if (HasFatalFailure()) {
        return;
    }
    Player &host = players[0], &guest = players[1];
    // As the match starts the administrator gives the host's user a new
    // password: its connections close and every login after is refused
    // (tried again after 1, 2, 4 and 8 s), so its presence lapses while it
    // plays on over the peer link, well before the match's end.
    ASSERT_TRUE(redis.AddPlayer(2201, "a-password-the-host-does-not-know"));
    // What the host had played when its login went: its presence lasts at
    // least 4 s more (refreshed every 2 s, kept for 6 s), however fast or
    // slowly a loaded machine runs its frames.
    const int playedAtRefusal = std::max(0, LastPressFrame(host.Log()));
    ASSERT_TRUE(WaitForMatchOver(host)) << host.Shown();
    ASSERT_TRUE(WaitForMatchOver(guest)) << guest.Shown();
    // The host's log goes on growing (a line a second) while the guest
    // plays on: what it shows now is all the host played.
    guest.EndCleanly();
    host.EndCleanly();
    const std::string a = host.Log(), b = guest.Log();
    const std::string hostOut = host.game.Stdout(), guestOut = guest.game.Stdout();
    EXPECT_NE(std::string::npos, hostOut.find("online: replaced as host\n")) << hostOut;
    EXPECT_NE(std::string::npos, a.find("online: host lost\n")) << a;
    EXPECT_EQ(kMatchEnd, MatchOverFrame(b)) << b;
    const int stoppedAt = MatchOverFrame(a);
    EXPECT_LT(stoppedAt, kMatchEnd) << a;
    EXPECT_GT(stoppedAt, playedAtRefusal) << "the host stopped as its login went:\n" << a;
    EXPECT_LT(LastPressFrame(a), stoppedAt) << "the replaced host played on:\n" << a;
    EXPECT_LT(a.find("online: host lost\n"), a.find("online: match over at frame")) << a;
    EXPECT_EQ(std::string::npos, hostOut.find(" left; its words end")) << hostOut;
    EXPECT_NE(std::string::npos, guestOut.find("online: this program hosts room 2201 now\n"))
        << guestOut << "\nhost:\n"
        << hostOut;
    EXPECT_EQ(std::string::npos, hostOut.find("this program hosts room")) << hostOut;
    EXPECT_EQ(std::string::npos, (hostOut + guestOut).find("the players' games differ"))
        << hostOut << guestOut;
}

TEST(DemoOnlineSuccession, AtAFullDirectoryGuestsJoinAndTheFirstTakesOverAKilledHostsRoom) {
    redis_test::RedisServer redis;
    DEMO_ONLINE_REQUIRE(redis);
    int status = -1;
    const std::string prepared = redis.Tool("--maxmemory 32mb prepare", "", &status);
    ASSERT_EQ(0, status) << prepared;
    for (int account : {2301, 2302, 2303, 2304}) {
        ASSERT_TRUE(redis.AddPlayer(std::uint32_t(account), PlayerPassword(account)));
    }
    Player players[3];
    ASSERT_TRUE(players[0].Start(redis, 2301, 3, false));
    ASSERT_TRUE(players[0].watch.WaitForAnywhere("online: hosting a room for 4\n",
                                                 qz_test::kFirstFrameWaitMs))
        << players[0].Shown();
    // Player 2304 fills the directory through its own presence key, written
    // directly (it never expires). Its connection gone, what that held is
    // free again, so the ceiling is then set just under what the directory
    // holds, as while the player holds on.
    const std::string presence = "vk:{" + std::to_string(po::individual_id(2304)) + "}:presence";
    const std::string last =
        redis.FillHash("player-2304", PlayerPassword(2304), presence, 400, 1000, 64);
    ASSERT_NE(std::string::npos, last.find("OOM")) << "the ceiling was never reached: " << last;
    const long long ceiling = redis.Info("memory", "used_memory") - 65536;
    ASSERT_EQ("OK\n", redis.Cli("CONFIG SET maxmemory " + std::to_string(ceiling)));
    // The guests join the room at the full directory.
    for (int i = 1; i < 3; ++i) {
        ASSERT_TRUE(players[i].Start(redis, 2301 + i, 3, true));
        ASSERT_TRUE(players[i].watch.WaitForAnywhere("online: joined", qz_test::kFirstFrameWaitMs))
            << players[i].Shown();
    }
    for (Player& p : players) {
        ASSERT_TRUE(p.watch.WaitForAnywhere("online: match starts with 3 players\n")) << p.Shown();
    }
    Player &host = players[0], &first = players[1], &third = players[2];
    ASSERT_TRUE(WaitForMidMatch(host)) << host.Shown();
    ::kill(host.game.Pid(), SIGKILL);
    ASSERT_TRUE(WaitForMatchOver(first)) << first.Shown();
    ASSERT_TRUE(WaitForMatchOver(third)) << third.Shown();
    const long long used = redis.Info("memory", "used_memory");
    first.EndCleanly();
    third.EndCleanly();
    host.game.Wait(30000);
    const std::string f = first.Log(), t = third.Log();
    const std::string firstOut = first.game.Stdout(), thirdOut = third.game.Stdout();
    EXPECT_EQ(kMatchEnd, MatchOverFrame(f)) << f << firstOut;
    EXPECT_EQ(kMatchEnd, MatchOverFrame(t)) << t << thirdOut;
    EXPECT_FALSE(Presses(f).empty()) << f;
    EXPECT_EQ(Presses(f), Presses(t)) << "the survivors played other presses";
    EXPECT_NE(std::string::npos, firstOut.find("online: this program hosts room 2301 now\n"))
        << firstOut;
    const std::string successor = std::to_string(po::individual_id(2302));
    EXPECT_NE(std::string::npos,
              thirdOut.find("online: room 2301 is hosted by member " + successor + " now\n"))
        << thirdOut;
    for (const char* line : {"host lost", "games differ", "could not open a room"}) {
        EXPECT_EQ(std::string::npos, (f + t + firstOut + thirdOut).find(line)) << line;
    }
    EXPECT_LE(used, ceiling + ceiling / 10) << "the directory grew past its ceiling";
}

}  // namespace
