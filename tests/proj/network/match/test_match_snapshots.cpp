// What a member takes from its host's session snapshots during a battle:
// a snapshot that leaves out the member's own slot stops its match at once
// (it plays no frame on words it has not received), its scripts hear the
// host lost for as long as its session lasts, and its wait for the others'
// last windows still ends.
#include <gtest/gtest.h>

#include "tests/support/match_departure.h"
#include "tests/support/match_harness.h"
#include "tests/support/test_seed.h"

namespace {

using match_test::Faults;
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

}  // namespace
