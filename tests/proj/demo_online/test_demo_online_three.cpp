// Three autoplaying demos in one match over a Redis directory of the test's
// own and UDP on loopback; in two of the runs one player's process is killed
// (kill -9) mid-match: the host, or a guest. The players that are left reach
// game frame 600, log the same presses for every battler and exit with
// status 0 when the test ends them. And the first guest stopped (SIGSTOP)
// as the host is killed, woken once the third player has taken the room:
// it follows the room and never takes it, so no two players host it.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/platform/online/redis/redis_fixture.h"
#include "tests/proj/demo_online/demo_online_require.h"
#include "tests/support/demo_match_log.h"
#include "tests/support/demo_online_player.h"
#include "tests/support/demo_run.h"
#include "tests/support/process_runner.h"
#include "tests/support/script_log_watch.h"
#include "tests/support/service_check.h"

namespace {

namespace fs = std::filesystem;

// An autoplaying demo of a three-player match, logged in as the server's
// default user.
struct Player : qz_test::DemoOnlinePlayer {
    bool Start(const redis_test::RedisServer& redis, int account, bool guest) {
        return DemoOnlinePlayer::Start(redis.address(),
                                       {account, "", redis_test::RedisServer::kPassword}, guest,
                                       {{"QZ_DEMO_PLAYERS", "3"}});
    }
};

// Polls the player's log (its effect) until `seen` holds for it; gives up
// when the process ends or its log stops growing (it writes a line every
// second while it runs).
template <class Seen>
bool WaitForLog(Player& p, Seen seen, const std::string& what,
                int stallMs = qz_test::kEffectWaitMs) {
    return p.watch.WaitUntil(seen, what, stallMs);
}

bool WaitForLog(Player& p, const std::regex& want, const std::string& what,
                int stallMs = qz_test::kEffectWaitMs) {
    return WaitForLog(
        p, [&](const std::string& log) { return std::regex_search(log, want); }, what, stallMs);
}

using qz_test::LastPressFrame;
using qz_test::MatchOverFrame;
using qz_test::Presses;

constexpr int kMatchEnd = qz_test::kDemoMatchEnd;
constexpr int kKillAfterFrame = 150;
const std::regex& kMatchOver = qz_test::kDemoMatchOver;
const std::regex& kPressLine = qz_test::kDemoPressLine;
const std::regex kDepartureLine("online: battler ([0-3]) left; its words end at frame ([0-9]+)\n");

bool PressedIn(const std::set<std::string>& presses, int battler, int from, int before) {
    for (const std::string& p : presses) {
        std::smatch m;
        if (std::regex_search(p, m, kPressLine) && std::stoi(m[1].str()) == battler) {
            const int frame = std::stoi(m[2].str());
            if (frame >= from && frame < before) {
                return true;
            }
        }
    }
    return false;
}

bool PressedBefore(const std::set<std::string>& presses, int battler, int before) {
    return PressedIn(presses, battler, 0, before);
}

bool PressedFrom(const std::set<std::string>& presses, int battler, int from) {
    return PressedIn(presses, battler, from, 1 << 30);
}

// Starts the three (the first hosts, the others join in turn) and waits
// for their match to start.
void StartThree(const redis_test::RedisServer& redis, Player (&players)[3]) {
    ASSERT_TRUE(players[0].Start(redis, 3101, false));
    ASSERT_TRUE(WaitForLog(players[0], std::regex("online: hosting a room for 4\n"),
                           "the host's room", qz_test::kFirstFrameWaitMs))
        << players[0].watch.GaveUp() << "\n"
        << players[0].Log();
    for (int i = 1; i < 3; ++i) {
        ASSERT_TRUE(players[i].Start(redis, 3101 + i, true));
        ASSERT_TRUE(WaitForLog(players[i], std::regex("online: joined"), "joining the room",
                               qz_test::kFirstFrameWaitMs))
            << players[i].watch.GaveUp() << "\n"
            << players[i].Log();
    }
    for (Player& p : players) {
        ASSERT_TRUE(
            WaitForLog(p, std::regex("online: match starts with 3 players\n"), "the match's start"))
            << p.watch.GaveUp() << "\n"
            << p.Log();
    }
}

// Waits until `p` has played a press at game frame 150 or later (only the
// match's press lines count, no other line that names a frame).
bool WaitForMidMatch(Player& p) {
    return WaitForLog(
        p, [](const std::string& log) { return LastPressFrame(log) >= kKillAfterFrame; },
        "a press at game frame 150 or later");
}

// victim: -1 none, 0 the host, 2 the last guest.
void PlayThree(int victim) {
    SCOPED_TRACE(testing::Message() << "killed player " << victim);
    redis_test::RedisServer redis;
    REDIS_TEST_REQUIRE(redis);
    Player players[3];
    StartThree(redis, players);
    if (testing::Test::HasFatalFailure()) {
        return;
    }
    if (victim >= 0) {
        ASSERT_TRUE(WaitForMidMatch(players[victim])) << players[victim].watch.GaveUp() << "\n"
                                                      << players[victim].Log();
        ::kill(players[victim].game.Pid(), SIGKILL);
    }
    // Each survivor's match ends at game frame 600; the frames every one of
    // them played are compared.
    int common = kMatchEnd;
    for (int i = 0; i < 3; ++i) {
        if (i == victim) {
            continue;
        }
        ASSERT_TRUE(WaitForLog(players[i], kMatchOver, "the match's end"))
            << players[i].watch.GaveUp() << "\n"
            << players[i].Log();
        const int reached = MatchOverFrame(players[i].Log());
        EXPECT_EQ(kMatchEnd, reached) << "player " << i << " reached game frame 600\n"
                                      << players[i].Log();
        common = std::min(common, reached);
    }
    // Each survivor is ended by the test and exits cleanly. The host (the
    // new one after a take-over) says where the killed battler's words end;
    // its standard output is complete once it ended.
    std::string hostOut;
    for (int i = 0; i < 3; ++i) {
        Player& p = players[i];
        if (i != victim) {
            p.game.Terminate();
        }
        const std::optional<int> status = p.game.Wait(30000);
        if (i != victim) {
            ASSERT_TRUE(status.has_value()) << "survivor " << i << " did not end on SIGTERM";
            EXPECT_EQ(0, *status) << "survivor " << i << "'s exit status; stderr:\n"
                                  << p.game.Stderr();
        }
        hostOut += p.game.Stdout();
    }
    if (victim == 0) {
        // The room moved to the first guest to have joined, and the other
        // followed it there.
        const std::string successor = std::to_string((0x0110000100000000ull) + 3102);
        EXPECT_NE(std::string::npos,
                  players[1].game.Stdout().find("online: this program hosts room 3101 now\n"))
            << players[1].game.Stdout();
        EXPECT_NE(std::string::npos,
                  players[2].game.Stdout().find("online: room 3101 is hosted by member " +
                                                successor + " now\n"))
            << players[2].game.Stdout();
    }
    // Players that played the same presses never tell each other otherwise.
    EXPECT_EQ(std::string::npos, hostOut.find("the players' games differ")) << hostOut;
    int departedEnd = kMatchEnd;
    if (victim >= 0) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(hostOut, m, kDepartureLine))
            << "the host fixed the killed battler's last frame\n"
            << hostOut;
        EXPECT_EQ(victim, std::stoi(m[1].str())) << "the battler that left";
        departedEnd = std::stoi(m[2].str());
    }
    const std::string reference = victim == 0 ? players[1].Log() : players[0].Log();
    const std::set<std::string> presses = Presses(reference, common);
    for (int i = 0; i < 3; ++i) {
        if (i == victim) {
            continue;
        }
        EXPECT_EQ(presses, Presses(players[i].Log(), common))
            << "player " << i << " logged other presses";
    }
    for (int b = 0; b < 3; ++b) {
        const int from = b == victim ? departedEnd : kMatchEnd;
        EXPECT_TRUE(PressedBefore(presses, b, std::min(from, common)))
            << "the survivors saw battler " << b << " press";
        EXPECT_FALSE(PressedFrom(presses, b, from))
            << "battler " << b << " pressed after its words ended at " << from;
    }
    if (victim >= 0) {
        // What the killed player played before it went, every survivor
        // played alike, and the agreed end keeps all of it.
        const std::string log = players[victim].Log();
        const int played = LastPressFrame(log);
        EXPECT_LT(played, departedEnd) << "the agreed end keeps the words the killed player played";
        EXPECT_EQ(Presses(log, played + 1), Presses(reference, played + 1))
            << "the killed player and the survivors played the same frames alike";
    }
}

class DemoOnlineThree : public testing::TestWithParam<int> {};

TEST_P(DemoOnlineThree, SurvivorsReachFrame600WithTheSamePresses) {
    DEMO_ONLINE_REQUIRE_MACHINE();
    PlayThree(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kills, DemoOnlineThree, testing::Values(-1, 0, 2),
                         [](const testing::TestParamInfo<int>& i) {
                             return i.param < 0    ? std::string("NobodyLeaves")
                                    : i.param == 0 ? std::string("HostKilled")
                                                   : std::string("GuestKilled");
                         });

TEST(DemoOnlineThreeStopped, AFirstGuestStoppedAsTheHostDiesWakesToFollowTheRoomNeverToTakeIt) {
    DEMO_ONLINE_REQUIRE_MACHINE();
    redis_test::RedisServer redis;
    REDIS_TEST_REQUIRE(redis);
    Player players[3];
    StartThree(redis, players);
    if (HasFatalFailure()) {
        return;
    }
    Player &host = players[0], &first = players[1], &third = players[2];
    ASSERT_TRUE(WaitForMidMatch(host)) << host.watch.GaveUp() << "\n" << host.Log();
    // The first guest, the host's successor, stalls as the host dies.
    ::kill(first.game.Pid(), SIGSTOP);
    const int stoppedAt = LastPressFrame(first.Log());
    ::kill(host.game.Pid(), SIGKILL);
    const std::string takes = "online: this program hosts room 3101 now\n";
    const bool passed_over = third.watch.WaitUntil(
        [&](const std::string&) { return third.game.Stdout().find(takes) != std::string::npos; },
        "the third player taking the room");
    ::kill(first.game.Pid(), SIGCONT);
    ASSERT_TRUE(passed_over) << third.watch.GaveUp() << "\n" << third.game.Stdout();
    // The third plays the match to its end; the first, woken, follows the
    // room to the third and ends its match however its game ends it.
    ASSERT_TRUE(WaitForLog(third, kMatchOver, "the third's match end"))
        << third.watch.GaveUp() << "\n"
        << third.Log();
    ASSERT_TRUE(WaitForLog(first, kMatchOver, "the first's match end"))
        << first.watch.GaveUp() << "\n"
        << first.Log();
    for (Player* p : {&first, &third}) {
        p->game.Terminate();
    }
    for (Player* p : {&first, &third}) {
        const std::optional<int> status = p->game.Wait(30000);
        ASSERT_TRUE(status.has_value()) << "a survivor did not end on SIGTERM";
        EXPECT_EQ(0, *status) << p->game.Stderr();
    }
    host.game.Wait(30000);
    const std::string firstOut = first.game.Stdout(), thirdOut = third.game.Stdout();
    EXPECT_EQ(kMatchEnd, MatchOverFrame(third.Log())) << third.Log();
    EXPECT_EQ(std::string::npos, firstOut.find("this program hosts room")) << firstOut;
    const std::string thirdId = std::to_string((0x0110000100000000ull) + 3103);
    EXPECT_NE(std::string::npos,
              firstOut.find("online: room 3101 is hosted by member " + thirdId + " now\n"))
        << firstOut;
    EXPECT_EQ(std::string::npos, thirdOut.find("the players' games differ")) << thirdOut;
    EXPECT_EQ(std::string::npos, thirdOut.find("replaced as host")) << thirdOut;
    // Up to its stop the first played what the third did.
    EXPECT_EQ(Presses(third.Log(), stoppedAt + 1), Presses(first.Log(), stoppedAt + 1));
}

}  // namespace
