// What a member takes from its host's session snapshots during a battle:
// a snapshot that leaves out the member's own slot stops its match at once
// (it plays no frame on words it has not received), its scripts hear the
// host lost for as long as its session lasts, and its wait for the others'
// last windows still ends. A snapshot that leaves out another battler lets
// nobody go: a host that hides two members from each other and relays
// altered words between them splits nothing unnoticed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/support/match_departure.h"
#include "tests/support/match_harness.h"
#include "tests/support/test_seed.h"

namespace {

using match_test::Faults;
using match_test::FirstSplit;
using match_test::LastConsumed;
using match_test::MatchHarness;
using Sample::CGameNetworkCtrl;
using Sample::GetNetworkDatabase;

bool HostLost(MatchHarness& h, int i) {
    return h.With(
        i, [](CGameNetworkCtrl& c) { return (c.resultLow & Sample::NetResult::kHostLost) != 0; });
}

// From frame 100 the host leaves member 1's own slot out of the snapshots
// it sends member 1. Whether the lobby completes member 1's leave at once or
// never (its directory is out of reach), member 1 consumes nothing from the
// frame that snapshot arrives, hears the host lost on every frame its
// session lasts, and once its scripts end the battle it waits at most 601
// frames for the others' last windows.
TEST(MatchSnapshots, AMemberLeftOutOfItsOwnSnapshotIsHeldToldAndItsMatchEnds) {
    const std::uint32_t seed = qz_test::TestSeed("left out");
    for (int leaveAfter : {0, 1 << 20}) {
        SCOPED_TRACE(testing::Message()
                     << "the leave takes " << leaveAfter << " polls, seed " << seed);
        MatchHarness h(3, seed, Faults{});
        h.StartBattle(3);
        h.Frames(100);
        h.member(1).playsOnAfterHostLost = true;  // the scripts go on calling the key exchange
        h.member(1).server.leaveAfter = leaveAfter;
        h.member(0).hideInSnapshots[1] = 0b010;
        ASSERT_TRUE(h.RunUntil([&] { return h.member(1).hostLostAt >= 0; }, 200))
            << "member 1's scripts never heard of it";
        const int toldAt = h.member(1).hostLostAt;
        EXPECT_EQ(nullptr, h.With(1, [](CGameNetworkCtrl&) {
            return GetNetworkDatabase().session.ownSlot;
        })) << "the snapshot was applied";
        const int last = LastConsumed(h, 1);
        for (int frame = 0; frame < 120; ++frame) {
            const bool inSession = h.With(1, [](CGameNetworkCtrl&) {
                return GetNetworkDatabase().session.state != Sample::SGameSessionRecord::kNone;
            });
            h.Frame();
            if (inSession) {
                ASSERT_TRUE(HostLost(h, 1)) << "told while in its session, frame " << frame;
            }
        }
        EXPECT_EQ(last, LastConsumed(h, 1)) << "member 1 played on";
        EXPECT_LT(h.member(1).consumedAt.at(last), toldAt)
            << "member 1 consumed a frame in the step that left it out";
        EXPECT_GE(h.member(1).server.disconnectOrders, 1) << "member 1 leaves the room";
        h.EndBattleOf(1);
        h.member(1).endAt = 600;  // as the demo: over once the last windows were compared
        ASSERT_TRUE(h.RunUntil([&] { return h.member(1).overAt >= 0; },
                               CGameNetworkCtrl::kLastDigestWait + 2))
            << "member 1 still waits for the last windows";
    }
}

Faults Lossy() {
    Faults f;
    f.link.loss = 0.05;
    f.link.duplicate = 0.02;
    f.link.delay_max = 3;
    return f;
}

struct HidingHost {
    int members;
    bool silentDigests;  // the host also says nothing of what it played
};

// From frame 100 the host sends member 1 snapshots without member 2 and
// member 2 snapshots without member 1, sends each of them the other's key
// words as its own (those to member 2 with a bit flipped in every word),
// and, in some rows, no digests. Members 1 and 2 go on playing with each
// other: their games never split, or, if they do, each is told within 120
// frames of it; a host that sends no digests is itself a difference each
// of them finds within 120 frames.
TEST(MatchSnapshots, AHostThatHidesTwoMembersFromEachOtherSplitsNothingUnnoticed) {
    constexpr int kFoundWithin = 120;
    const std::uint32_t seed = qz_test::TestSeed("hiding host");
    const HidingHost table[] = {{3, true}, {3, false}, {4, true}, {4, false}};
    for (const HidingHost& c : table) {
        SCOPED_TRACE(testing::Message()
                     << c.members << " members, the host sends " << (c.silentDigests ? "no" : "its")
                     << " digests, seed " << seed);
        MatchHarness h(c.members, seed + c.members, Lossy());
        h.StartBattle(3);
        for (int i = 0; i < c.members; ++i) {
            h.member(i).endAt = 600;
        }
        h.Frames(100);
        ASSERT_EQ("", h.DifferenceReports());
        MatchHarness::Member& host = h.member(0);
        host.hideInSnapshots[1] = 0b100;
        host.hideInSnapshots[2] = 0b010;
        host.relayKeys[1] = 2;
        host.relayKeys[2] = 1;
        host.relayFlipTo = 0b100;
        if (c.silentDigests) {
            host.equivocateFrom = match_test::LastConsumed(h, 0) + 1;
            host.silentDigests = true;
        }
        const int cheatAt = h.frames();
        ASSERT_TRUE(h.RunUntil(
            [&] {
                return (h.member(1).differReportedAt >= 0 && h.member(2).differReportedAt >= 0) ||
                       (h.member(1).overAt >= 0 && h.member(2).overAt >= 0);
            },
            3000));
        const std::pair<int, int> split = FirstSplit(h, {1, 2});
        for (int i : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "member " << i);
            const int told = h.member(i).differReportedAt;
            if (split.first >= 0) {
                ASSERT_GE(told, 0) << "the games split at frame " << split.first << " untold";
                EXPECT_LE(told - split.second, kFoundWithin);
            }
            if (c.silentDigests) {
                ASSERT_GE(told, 0) << "the host sent no digests";
                EXPECT_LE(told - cheatAt, kFoundWithin);
                EXPECT_EQ(1, h.With(i, [](CGameNetworkCtrl& ctrl) {
                    return int(ctrl.KeyDifference().battlers);
                })) << "the host's battler is named";
                std::printf("member %d was told %d frames after the host went quiet\n", i,
                            told - cheatAt);
            } else {
                EXPECT_EQ(-1, told) << h.DifferenceReports();
                EXPECT_EQ(599, LastConsumed(h, i)) << "played to its end";
            }
            EXPECT_FALSE(h.With(i, [&](CGameNetworkCtrl& ctrl) { return ctrl.IsDeparted(3 - i); }))
                << "the member hidden from it is still in its battle";
        }
        EXPECT_EQ(-1, split.first) << "members 1 and 2 played the same words";
    }
}

}  // namespace
