// The key check of one member: another member's report is compared over the
// frames both consumed, waits while it is ahead, is dropped when its member
// left the slot, and never judges the own battler.
#include "proj/network/match/key_digest_check.h"

#include <gtest/gtest.h>

namespace Sample {
namespace {

// The word battler b plays at frame f in the game every member shares.
std::uint16_t Word(int b, int f) {
    return static_cast<std::uint16_t>(0x0100 * (b + 1) + f);
}

constexpr std::uint64_t kIds[kSessionMembers] = {0, 11, 12, 13};

// A member that consumed frames [from, to) of the shared game, battler
// `bent`'s words from `bentFrom` on replaced with 0.
void Play(KeyDigestCheck& c, int from, int to, int bent = -1, int bentFrom = 0) {
    for (int f = from; f < to; ++f) {
        std::uint16_t words[kSessionMembers];
        for (int b = 0; b < kSessionMembers; ++b) {
            words[b] = (b == bent && f >= bentFrom) ? 0 : Word(b, f);
        }
        c.Consume(static_cast<std::uint16_t>(f), words);
    }
}

KeyDigestCheck Member(int ownBattler) {
    KeyDigestCheck c;
    c.SetMembers(kIds, ownBattler);
    return c;
}

// What `c` would send: its newest closed window.
KeyDigestWindow Report(KeyDigestCheck& c) {
    KeyDigestWindow w[1];
    EXPECT_EQ(c.Latest(w, 1), 1);
    return w[0];
}

TEST(KeyDigestCheck, FindsTheWindowAndBattlerWhoseWordsDiffer) {
    struct Case {
        int bent;
        int bentFrom;
        bool differs;
    };
    const Case cases[] = {{-1, 0, false}, {2, 37, true}, {3, 47, true}, {2, 48, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "battler " << c.bent << " bent from " << c.bentFrom);
        KeyDigestCheck self = Member(0);
        KeyDigestCheck other = Member(1);
        Play(self, 0, 48);
        Play(other, 0, 48, c.bent, c.bentFrom);
        KeyDigestWindow sent[4];
        const int n = other.Latest(sent, 4);
        ASSERT_EQ(n, 3);
        EXPECT_EQ(sent[0].start, 32) << "newest first";
        for (int i = 0; i < n; ++i) {
            self.Receive(1, sent[i]);
        }
        EXPECT_EQ(self.difference().found, c.differs);
        if (c.differs) {
            EXPECT_EQ(self.difference().frame, 32);
            EXPECT_EQ(self.difference().battlers, 1u << c.bent);
            EXPECT_EQ(self.difference().slot, 1);
        }
    }
}

// A member that ended its battle mid-window reports the frames it consumed;
// a frame only one of them consumed is no difference.
TEST(KeyDigestCheck, ComparesOnlyTheFramesBothConsumed) {
    KeyDigestCheck self = Member(0);
    KeyDigestCheck ended = Member(1);
    Play(self, 0, 16, 2, 10);  // differs at frames 10 to 15 only
    Play(ended, 0, 10);
    ended.CloseOpen();
    const KeyDigestWindow partial = Report(ended);
    EXPECT_EQ(partial.consumed, 0x03FF);
    self.Receive(1, partial);
    EXPECT_FALSE(self.difference().found);
    // The other way round: the longer report cannot be judged by the
    // shorter one, which waits for nothing it will ever consume.
    ended.Receive(1, Report(self));
    EXPECT_FALSE(ended.difference().found);
}

TEST(KeyDigestCheck, AReportAheadWaitsUntilItsFramesAreConsumed) {
    KeyDigestCheck self = Member(0);
    KeyDigestCheck ahead = Member(1);
    Play(ahead, 0, 16, 3, 5);
    Play(self, 0, 3);
    self.Receive(1, Report(ahead));
    EXPECT_FALSE(self.difference().found);
    Play(self, 3, 15);
    EXPECT_FALSE(self.difference().found) << "frame 15 is not consumed yet";
    Play(self, 15, 16);
    EXPECT_TRUE(self.difference().found);
    EXPECT_EQ(self.difference().battlers, 1u << 3);
}

TEST(KeyDigestCheck, AWaitingReportIsDroppedWhenItsMemberLeftTheSlot) {
    KeyDigestCheck self = Member(0);
    KeyDigestCheck gone = Member(1);
    Play(gone, 0, 16, 2, 0);
    Play(self, 0, 8);
    self.Receive(2, Report(gone));
    std::uint64_t after[kSessionMembers] = {0, 11, 0, 13};
    self.SetMembers(after, 0);
    Play(self, 8, 16);
    EXPECT_FALSE(self.difference().found);
}

// Another member that took this one out plays its words as the host fixed
// them: no report on the own battler's words counts.
TEST(KeyDigestCheck, NeverJudgesTheOwnBattler) {
    KeyDigestCheck self = Member(2);
    KeyDigestCheck other = Member(1);
    Play(self, 0, 16);
    Play(other, 0, 16, 2, 4);
    self.Receive(1, Report(other));
    EXPECT_FALSE(self.difference().found);
}

}  // namespace
}  // namespace Sample
