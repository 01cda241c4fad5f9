// The key check over lossy links: a member that sends some members 0 for its
// battler's words and the others its real ones (as host or not, with three
// and four members, saying nothing of its own game or telling the truth
// about it) is found by every other member within 120 frames of the first
// frame two of them consumed differently, and each of them ends its match
// there and then.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "proj/network/match/key_digest.h"
#include "tests/support/match_departure.h"
#include "tests/support/match_harness.h"
#include "tests/support/test_seed.h"

namespace {

using match_test::Faults;
using match_test::FirstSplit;
using match_test::LastConsumed;
using match_test::MatchHarness;
using Sample::CGameNetworkCtrl;

constexpr int kFoundWithin = 120;

Faults Lossy() {
    Faults f;
    f.link.loss = 0.05;
    f.link.duplicate = 0.02;
    f.link.delay_max = 3;
    return f;
}

// Where each member got to: its last frame, when it was told of a
// difference and when it declared its match over.
std::string Progress(MatchHarness& h) {
    std::string out;
    for (int i = 0; i < h.size(); ++i) {
        out += "member " + std::to_string(i) + ": last frame " +
               std::to_string(LastConsumed(h, i)) + ", told at " +
               std::to_string(h.member(i).differReportedAt) + ", over at " +
               std::to_string(h.member(i).overAt) + "\n";
    }
    return out;
}

Faults Heavy() {
    Faults f;
    f.link.loss = 0.20;
    f.link.duplicate = 0.05;
    f.link.delay_max = 10;
    return f;
}

struct Equivocation {
    int members;
    int cheat;            // member (and battler) index; 0 is the host
    std::uint8_t fooled;  // bit i: member i gets 0 for the cheat's words
    bool silentDigests;   // the cheat says nothing of what it played
    Faults (*faults)();
};

TEST(MatchCheck, EveryOtherMemberFindsAMemberSendingDifferentWordsToDifferentMembers) {
    const std::uint32_t seed = qz_test::TestSeed("equivocation");
    const Equivocation table[] = {
        {3, 0, 0b100, true, Lossy},  {3, 1, 0b100, true, Lossy},  {3, 2, 0b001, false, Lossy},
        {4, 0, 0b0010, true, Lossy}, {4, 2, 0b1010, true, Lossy}, {4, 3, 0b0001, false, Lossy},
        {3, 0, 0b010, true, Heavy},  {4, 1, 0b0101, true, Heavy},
    };
    for (const Equivocation& c : table) {
        SCOPED_TRACE(testing::Message()
                     << c.members << " members, member " << c.cheat << " cheats on members "
                     << int(c.fooled) << ", seed " << seed);
        MatchHarness h(c.members, seed + c.cheat, c.faults());
        h.StartBattle(3);
        h.Frames(100);
        std::vector<int> honest;
        for (int i = 0; i < c.members; ++i) {
            if (i != c.cheat) {
                honest.push_back(i);
            }
        }
        ASSERT_EQ("", h.DifferenceReports()) << "before the cheat starts";
        // From the first frame of a window: the whole window passes before
        // anyone can tell.
        const int from = LastConsumed(h, c.cheat) + 20;
        h.member(c.cheat).equivocateFrom =
            (from / Sample::kDigestWindowFrames + 1) * Sample::kDigestWindowFrames;
        h.member(c.cheat).equivocateTo = c.fooled;
        h.member(c.cheat).silentDigests = c.silentDigests;
        ASSERT_TRUE(h.RunUntil(
            [&] {
                return std::all_of(honest.begin(), honest.end(),
                                   [&](int i) { return h.member(i).differReportedAt >= 0; });
            },
            1000))
            << h.DifferenceReports() << Progress(h);
        const std::pair<int, int> first = FirstSplit(h, honest);
        const int split = first.first;
        const int splitAt = first.second;
        ASSERT_GE(split, 0) << "the honest members' games split";
        EXPECT_EQ(split, h.member(c.cheat).equivocateFrom) << "where the cheat started";
        for (int i : honest) {
            SCOPED_TRACE(testing::Message() << "member " << i);
            const int after = h.member(i).differReportedAt - splitAt;
            EXPECT_LE(after, kFoundWithin) << "harness frames from the split to the report";
            std::printf("member %d found it %d frames after the split at frame %d\n", i, after,
                        split);
            h.With(i, [&](CGameNetworkCtrl& ctrl) {
                const auto& d = ctrl.KeyDifference();
                EXPECT_EQ(d.battlers, 1u << c.cheat) << "the cheat's battler is named";
                EXPECT_LE(d.frame, split);
                // A silent cheat may be found by its silence first: then the
                // frame named is the first window whose report did not come,
                // and over lossy links the last reports before the silence
                // may be lost too.
                const int span = d.silent ? 3 : 1;
                EXPECT_GT(d.frame + span * Sample::kDigestWindowFrames, split);
            });
        }
        // The match is over for each of them: it plays no further frame
        // however long it runs, and the scripts see it every frame.
        std::vector<int> last;
        for (int i : honest) {
            last.push_back(LastConsumed(h, i));
        }
        for (int frame = 0; frame < 60; ++frame) {
            h.Frame();
            for (int i : honest) {
                EXPECT_TRUE(h.With(i,
                                   [](CGameNetworkCtrl& ctrl) {
                                       return (ctrl.resultHigh & Sample::NetResult::kGamesDiffer) !=
                                              0;
                                   }))
                    << "member " << i;
            }
        }
        for (std::size_t k = 0; k < honest.size(); ++k) {
            EXPECT_EQ(last[k], LastConsumed(h, honest[k]))
                << "member " << honest[k] << " played on";
        }
    }
}

// A new battle starts the check afresh: the members play on, and find
// nothing.
TEST(MatchCheck, ADifferenceEndsOnlyItsBattle) {
    MatchHarness h(3, 9, Faults{});
    h.StartBattle(3);
    h.Frames(60);
    h.member(1).equivocateFrom = LastConsumed(h, 1) + 10;
    h.member(1).equivocateTo = 0b001;
    ASSERT_TRUE(h.RunUntil([&] { return h.member(0).differReportedAt >= 0; }, 300));
    h.member(1).equivocateFrom = -1;
    h.EndBattle();
    h.Frames(5);
    h.StartBattle(3);
    ASSERT_TRUE(h.RunUntil([&] { return match_test::AllReach(h, {0, 1, 2}, 300); }, 1000));
    EXPECT_EQ("", match_test::FirstDifference(h, {0, 1, 2}, 3, -1, 0));
}

// Every member ends its match at frame 600, as the demo does; the cheat
// starts in the last window (frames 592 to 599), or never. Each honest
// member learns of a difference there before it declares its match over,
// and without one every member declares it over soon after its end, on the
// others' last windows rather than at the end of the wait for them.
TEST(MatchCheck, ADifferenceInTheLastFramesIsFoundBeforeTheMatchIsOver) {
    const std::uint32_t seed = qz_test::TestSeed("last window");
    constexpr int kEnd = 600;
    const Equivocation table[] = {
        {2, 1, 0b01, false, Lossy},  {3, 0, 0b100, true, Lossy}, {3, 2, 0b001, false, Lossy},
        {4, 1, 0b0101, true, Heavy}, {3, -1, 0, false, Lossy},   {4, -1, 0, false, Heavy},
    };
    for (const Equivocation& c : table) {
        SCOPED_TRACE(testing::Message()
                     << c.members << " members, member " << c.cheat << " cheats on members "
                     << int(c.fooled) << ", seed " << seed);
        MatchHarness h(c.members, seed + c.members + c.cheat, c.faults());
        h.StartBattle(3);
        for (int i = 0; i < c.members; ++i) {
            h.member(i).endAt = kEnd;
        }
        if (c.cheat >= 0) {
            h.member(c.cheat).equivocateFrom = kEnd - 8;
            h.member(c.cheat).equivocateTo = c.fooled;
            h.member(c.cheat).silentDigests = c.silentDigests;
        }
        ASSERT_TRUE(h.RunUntil(
            [&] {
                for (int i = 0; i < c.members; ++i) {
                    if (h.member(i).overAt < 0) {
                        return false;
                    }
                }
                return true;
            },
            3000))
            << h.DifferenceReports() << Progress(h);
        for (int i = 0; i < c.members; ++i) {
            SCOPED_TRACE(testing::Message() << "member " << i);
            // One told while it still played its last window ends there.
            if (c.cheat < 0 || h.member(i).differReportedAt < 0) {
                EXPECT_EQ(LastConsumed(h, i), kEnd - 1);
            } else {
                EXPECT_GE(LastConsumed(h, i), kEnd - 8);
            }
            if (c.cheat < 0) {
                EXPECT_EQ(h.member(i).differReportedAt, -1);
                EXPECT_LT(h.member(i).overAt - h.member(i).consumedAt.at(kEnd - 1),
                          CGameNetworkCtrl::kLastDigestWait / 2)
                    << "over on the others' last windows";
                continue;
            }
            if (i == c.cheat) {
                continue;
            }
            ASSERT_GE(h.member(i).differReportedAt, 0) << h.DifferenceReports();
            EXPECT_LE(h.member(i).differReportedAt, h.member(i).overAt);
            EXPECT_EQ(
                h.With(i, [](CGameNetworkCtrl& ctrl) { return int(ctrl.KeyDifference().frame); }),
                kEnd - 8);
        }
    }
}

}  // namespace
