// Three autoplaying demos in one match over a Redis directory of the test's
// own and UDP on loopback, one of them the modified program (cheat/) that
// tampers with what it sends from a game frame on. Player 0 (account 3101)
// hosts, 1 (3102) and 2 (3103) join in turn. Each test first checks on the
// modified program's stdout that its cheat happened, then what the honest
// players were told and played:
//   - a host that hides its two members from each other and alters the
//     words it relays between them: each is told within 120 game frames of
//     the split, or their games never split;
//   - a member that keeps its words back from another: the host takes the
//     withholder out, the two others play to frame 600 alike;
//   - a host that leaves a member's own slot out of that member's
//     snapshots: that member's match ends early and it is told, the two
//     others play to frame 600 alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "tests/platform/online/redis/redis_fixture.h"
#include "tests/proj/demo_online/demo_online_require.h"
#include "tests/support/demo_match_log.h"
#include "tests/support/demo_online_player.h"
#include "tests/support/demo_run.h"
#include "tests/support/process_runner.h"
#include "tests/support/script_log_watch.h"

namespace {

constexpr int kFirstAccount = 3101;
constexpr int kMatchEnd = qz_test::kDemoMatchEnd;
// How late an honest member may be told that its game split from another's.
constexpr int kToldWithin = 120;
// How many program frames after the others' whole match a member's match
// must be over by: twice the 601 frames a silent host is waited for (once
// over, a match waits at most 601 for the others' last windows).
constexpr int kEndAfterOthers = 2 * 601;

const std::regex& kMatchOver = qz_test::kDemoMatchOver;
const std::regex& kPressLine = qz_test::kDemoPressLine;
const std::regex kProgramFrame("SQUpdate frame ([0-9]+)\n");

std::string Account(int player) {
    return std::to_string(kFirstAccount + player);
}

// An autoplaying demo of a three-player match, logged in as the server's
// default user, running `program`.
struct Player : qz_test::DemoOnlinePlayer {
    bool Start(const redis_test::RedisServer& redis, int player, const std::string& program,
               std::map<std::string, std::string> cheat) {
        cheat["QZ_DEMO_PLAYERS"] = "3";
        return DemoOnlinePlayer::Start(
            redis.address(), {kFirstAccount + player, "", redis_test::RedisServer::kPassword},
            player > 0, cheat, program);
    }
    bool WaitFor(const std::regex& want, const std::string& what,
                 int stallMs = qz_test::kEffectWaitMs) {
        return watch.WaitUntil([&](const std::string& log) { return std::regex_search(log, want); },
                               what, stallMs);
    }
};

using qz_test::MatchOverFrame;
using qz_test::Presses;

// Told that its game is not the others' (or that its host is gone).
bool Told(const std::string& log) {
    return log.find("online: the players' games differ\n") != std::string::npos ||
           log.find("online: host lost\n") != std::string::npos;
}

// The press lines with their game frames.
std::set<std::pair<int, std::string>> PressesByFrame(const std::string& log) {
    std::set<std::pair<int, std::string>> out;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), kPressLine);
         it != std::sregex_iterator(); ++it) {
        out.insert({std::stoi((*it)[2].str()), it->str()});
    }
    return out;
}

// The first game frame before `before` at which the two logs' presses
// differ, or -1.
int FirstSplit(const std::string& a, const std::string& b, int before) {
    const auto pa = PressesByFrame(a), pb = PressesByFrame(b);
    std::set<std::pair<int, std::string>> differ;
    std::set_symmetric_difference(pa.begin(), pa.end(), pb.begin(), pb.end(),
                                  std::inserter(differ, differ.begin()));
    return !differ.empty() && differ.begin()->first < before ? differ.begin()->first : -1;
}

// The last program frame counted in the text.
int LastProgramFrame(const std::string& text) {
    int frame = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kProgramFrame);
         it != std::sregex_iterator(); ++it) {
        frame = std::stoi((*it)[1].str());
    }
    return frame;
}

// What the modified program does: its player, QZ_CHEAT, the player it aims
// at, the game frame it begins at.
struct Cheat {
    int player;
    const char* mode;
    int aimed;
    int fromFrame;
    bool sendsDigests = false;
};

// Starts the three (the cheat's player on the modified program) and waits
// for their match to start; afterwards EndAll ends them.
struct CheatMatch {
    redis_test::RedisServer redis;
    Player players[3];
    Cheat cheat{};

    void Start(const Cheat& c) {
        cheat = c;
        REDIS_TEST_REQUIRE(redis);
        for (int i = 0; i < 3; ++i) {
            const bool cheats = i == c.player;
            std::map<std::string, std::string> env;
            if (cheats) {
                env = {{"QZ_CHEAT", c.mode},
                       {"QZ_CHEAT_MEMBER", Account(c.aimed)},
                       {"QZ_CHEAT_FROM_FRAME", std::to_string(c.fromFrame)}};
                if (c.sendsDigests) {
                    env["QZ_CHEAT_SENDS_DIGESTS"] = "1";
                }
            }
            ASSERT_TRUE(players[i].Start(redis, i,
                                         cheats ? QZ_CHEAT_PROGRAM : qz_test::ProgramPath(), env));
            const std::regex in(i == 0 ? "online: hosting a room for 4\n" : "online: joined");
            ASSERT_TRUE(players[i].WaitFor(in, "the room", qz_test::kFirstFrameWaitMs))
                << players[i].watch.GaveUp() << "\n"
                << players[i].Log() << players[i].game.Stderr();
        }
        for (Player& p : players) {
            ASSERT_TRUE(
                p.WaitFor(std::regex("online: match starts with 3 players\n"), "the match's start"))
                << p.watch.GaveUp() << "\n"
                << p.Log();
        }
    }
    // Waits for the player's match to end; its last game frame.
    int MatchOver(int i) {
        EXPECT_TRUE(players[i].WaitFor(kMatchOver, "the match's end"))
            << "player " << i << ": " << players[i].watch.GaveUp() << "\n"
            << players[i].Log();
        return MatchOverFrame(players[i].Log());
    }
    // Ends every program (each exits cleanly); their standard output is
    // complete afterwards.
    void EndAll() {
        for (Player& p : players) {
            p.game.Terminate();
        }
        for (int i = 0; i < 3; ++i) {
            const std::optional<int> status = players[i].game.Wait(30000);
            ASSERT_TRUE(status.has_value()) << "player " << i << " did not end on SIGTERM";
            EXPECT_EQ(0, *status) << "player " << i << "'s exit status; stderr:\n"
                                  << players[i].game.Stderr();
        }
    }
    std::string CheatOut() { return players[cheat.player].game.Stdout(); }
    // The modified program says it did this (waits while it runs: a host
    // sends its snapshots at least every 61 frames).
    void ExpectCheated(const std::string& line) {
        Player& p = players[cheat.player];
        EXPECT_TRUE(p.watch.WaitUntil(
            [&](const std::string&) {
                return CheatOut().find("cheat: " + line) != std::string::npos;
            },
            line))
            << p.watch.GaveUp() << "\n"
            << CheatOut();
    }
    // Two honest players played the whole match alike and were told nothing.
    void ExpectSameWholeMatch(int a, int b) {
        const std::string la = players[a].Log(), lb = players[b].Log();
        for (int i : {a, b}) {
            const std::string log = players[i].Log();
            EXPECT_EQ(kMatchEnd, MatchOverFrame(log)) << "player " << i << "\n" << log;
            EXPECT_FALSE(Told(log)) << "player " << i << "\n" << log;
        }
        EXPECT_FALSE(Presses(la, kMatchEnd).empty()) << la;
        EXPECT_EQ(Presses(la, kMatchEnd), Presses(lb, kMatchEnd))
            << "players " << a << " and " << b << " played other presses";
    }
};

// Whether the hiding host still sends its own digests. Without them the
// others are told once they miss its digests; with them, the member whose
// words the host does not alter finds the difference only by comparing with
// the other hidden member.
class DemoOnlineCheatHide : public testing::TestWithParam<bool> {};

TEST_P(DemoOnlineCheatHide, TwoMembersAHostHidesFromEachOtherAreToldWithin120FramesOfTheSplit) {
    DEMO_ONLINE_REQUIRE_MACHINE();
    CheatMatch m;
    m.Start({0, "hide", 2, 100, GetParam()});
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    const int bob = m.MatchOver(1), cid = m.MatchOver(2);
    m.ExpectCheated("leaves " + Account(2) + " out of the snapshots to " + Account(1));
    m.ExpectCheated("leaves " + Account(1) + " out of the snapshots to " + Account(2));
    m.ExpectCheated("relays the key words of " + Account(1) + " to " + Account(2));
    m.ExpectCheated("flips the key words of " + Account(1) + " to " + Account(2));
    m.ExpectCheated("hears every key digest agree with its own");
    m.EndAll();
    EXPECT_EQ(!GetParam(), m.CheatOut().find("cheat: sends no key digests") != std::string::npos)
        << m.CheatOut();
    // Its own check did not end its match: the others were told, if at all,
    // by what they found themselves.
    EXPECT_FALSE(Told(m.players[0].Log())) << m.players[0].Log();
    const std::string lb = m.players[1].Log(), lc = m.players[2].Log();
    EXPECT_FALSE(Presses(lb, kMatchEnd).empty()) << lb;
    const int split = FirstSplit(lb, lc, std::min(bob, cid));
    for (const auto& [frame, log] : {std::pair{bob, lb}, std::pair{cid, lc}}) {
        if (split >= 0) {
            EXPECT_TRUE(Told(log) && frame <= split + kToldWithin)
                << "the games split at frame " << split << "\n"
                << log;
        } else {
            EXPECT_TRUE(Told(log) || frame == kMatchEnd) << log;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Digests, DemoOnlineCheatHide, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("SendingItsOwnDigests")
                                            : std::string("SendingNoDigests");
                         });

TEST(DemoOnlineCheat, AMemberThatKeepsItsWordsBackFromAnotherIsTakenOut) {
    DEMO_ONLINE_REQUIRE_MACHINE();
    CheatMatch m;
    m.Start({2, "withhold", 1, 60});
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    m.MatchOver(0);
    m.MatchOver(1);
    m.ExpectCheated("keeps its key words back from " + Account(1));
    m.EndAll();
    std::smatch slot;
    const std::string out = m.CheatOut();
    ASSERT_TRUE(std::regex_search(out, slot, std::regex("this member is in slot ([0-3])\n")))
        << out;
    const std::string host = m.players[0].game.Stdout();
    const std::regex takenOut("online: the member in slot ([0-3]) keeps back its key words");
    std::set<std::string> taken;
    for (auto it = std::sregex_iterator(host.begin(), host.end(), takenOut);
         it != std::sregex_iterator(); ++it) {
        taken.insert((*it)[1].str());
    }
    EXPECT_EQ(std::set<std::string>{slot[1].str()}, taken) << "the withholder alone\n" << host;
    m.ExpectSameWholeMatch(0, 1);
}

TEST(DemoOnlineCheat, AMemberLeftOutOfItsOwnSnapshotsIsToldAndItsMatchEnds) {
    DEMO_ONLINE_REQUIRE_MACHINE();
    CheatMatch m;
    m.Start({0, "drop-own-slot", 1, 100});
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    // The other two play the whole match; the member left out has had as
    // long, and its match ends however long it is held.
    m.MatchOver(0);
    m.MatchOver(2);
    Player& bob = m.players[1];
    const int bound = LastProgramFrame(bob.Log()) + kEndAfterOthers;
    EXPECT_TRUE(bob.watch.WaitUntil(
        [&](const std::string& log) {
            return std::regex_search(log, kMatchOver) || LastProgramFrame(log) >= bound;
        },
        "the match's end"))
        << bob.watch.GaveUp() << "\n"
        << bob.Log();
    m.ExpectCheated("leaves " + Account(1) + " out of its own snapshots");
    m.EndAll();
    const std::string lb = bob.Log();
    const int over = MatchOverFrame(lb);
    EXPECT_TRUE(over >= 0 && over < kMatchEnd) << "its match ended early\n" << lb;
    EXPECT_TRUE(Told(lb)) << lb;
    m.ExpectSameWholeMatch(0, 2);
}

}  // namespace
