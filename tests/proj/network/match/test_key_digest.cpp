// Key digests: the message's bytes and refusals, and the hash over exactly
// the consumed frames of one battler's window.
#include "proj/network/match/key_digest.h"

#include <gtest/gtest.h>

#include <vector>

#include "proj/network/lobby/lobby_messages.h"

namespace Sample {
namespace {

KeyDigestMessage TwoWindows() {
    KeyDigestMessage m;
    m.sub = kDigestBattleEnded;
    m.count = 2;
    for (int i = 0; i < 2; ++i) {
        m.windows[i].start = static_cast<std::uint16_t>(32 + 16 * i);
        m.windows[i].consumed = static_cast<std::uint16_t>(0xFFFF >> i);
        for (int b = 0; b < kSessionMembers; ++b) {
            m.windows[i].digests[b].fill(static_cast<std::uint8_t>(0x10 * i + b));
        }
    }
    return m;
}

TEST(KeyDigestMessage, BuildsLittleEndianWindowsAndParsesThemBack) {
    std::uint8_t bytes[kMaxKeyDigestMessage];
    const std::size_t n = BuildKeyDigestMessage(TwoWindows(), bytes, sizeof bytes);
    ASSERT_EQ(n, 4 + 2 * 68u);
    EXPECT_EQ(bytes[0], n & 0xFF);
    EXPECT_EQ(bytes[1], n >> 8);
    EXPECT_EQ(bytes[2], 18);
    EXPECT_EQ(bytes[3], 1);
    // Window 1: first frame 48, consumed 0x7FFF, battler 3's digest last.
    EXPECT_EQ(bytes[72], 48);
    EXPECT_EQ(bytes[73], 0);
    EXPECT_EQ(bytes[74], 0xFF);
    EXPECT_EQ(bytes[75], 0x7F);
    EXPECT_EQ(bytes[n - 1], 0x13);
    KeyDigestMessage back;
    ASSERT_TRUE(ParseKeyDigestMessage(bytes, n, back));
    EXPECT_EQ(back.sub, kDigestBattleEnded);
    ASSERT_EQ(back.count, 2);
    EXPECT_EQ(back.windows[1].start, 48);
    EXPECT_EQ(back.windows[1].consumed, 0x7FFF);
    EXPECT_EQ(back.windows[0].digests[2], TwoWindows().windows[0].digests[2]);
}

TEST(KeyDigestMessage, RefusesWhatItCannotTrust) {
    std::uint8_t good[kMaxKeyDigestMessage];
    const std::size_t n = BuildKeyDigestMessage(TwoWindows(), good, sizeof good);
    ASSERT_NE(n, 0u);
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
        std::size_t size;
    };
    const Case cases[] = {
        {"length field past the bytes received", 0, static_cast<std::uint8_t>(n + 1), n},
        {"length not a whole number of windows", 0, static_cast<std::uint8_t>(n - 1), n},
        {"length of no window", 0, 4, n},
        {"another category", 2, 14, n},
        {"an unknown sub-type", 3, 2, n},
        {"a window that starts mid-window", 4, 33, n},
        {"a window with no frame consumed", 6, 0, n},
        {"fewer bytes than the header", 0, good[0], 3},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(good, good + n);
        bytes[c.offset] = c.value;
        if (c.offset == 6) {
            bytes[7] = 0;
        }
        KeyDigestMessage out;
        out.count = 99;
        EXPECT_FALSE(ParseKeyDigestMessage(bytes.data(), c.size, out)) << c.what;
        EXPECT_EQ(out.count, 99) << c.what << ": untouched";
    }
    // Five windows are one too many, however well formed.
    std::vector<std::uint8_t> five(4 + 5 * kDigestWindowBytes, 0);
    five[0] = static_cast<std::uint8_t>(five.size());
    five[2] = kKeyDigestCategory;
    for (int i = 0; i < 5; ++i) {
        five[4 + i * kDigestWindowBytes + 2] = 1;
    }
    KeyDigestMessage out;
    EXPECT_FALSE(ParseKeyDigestMessage(five.data(), five.size(), out));
    KeyDigestMessage none;
    EXPECT_EQ(BuildKeyDigestMessage(none, good, sizeof good), 0u) << "no window";
}

// A build that does not know the check hands the message to its lobby
// layer, which takes only its own categories.
TEST(KeyDigestMessage, IsNoLobbyMessage) {
    std::uint8_t bytes[kMaxKeyDigestMessage];
    const std::size_t n = BuildKeyDigestMessage(TwoWindows(), bytes, sizeof bytes);
    EXPECT_EQ(LobbyMessageSize(kKeyDigestCategory), 0u);
    EXPECT_FALSE(IsWellFormedLobbyMessage(bytes, n));
}

TEST(KeyDigest, CoversExactlyTheConsumedFramesOfItsBattlerAndWindow) {
    std::uint16_t words[kDigestWindowFrames];
    for (int i = 0; i < kDigestWindowFrames; ++i) {
        words[i] = static_cast<std::uint16_t>(0x100 + i);
    }
    const BattlerDigest base = DigestWords(64, 0x00FF, 1, words);
    std::uint16_t outside[kDigestWindowFrames];
    std::copy(words, words + kDigestWindowFrames, outside);
    outside[9] = 0;  // frame 73 was not consumed
    EXPECT_EQ(base, DigestWords(64, 0x00FF, 1, outside));
    std::uint16_t inside[kDigestWindowFrames];
    std::copy(words, words + kDigestWindowFrames, inside);
    inside[3] ^= 0x0001;
    EXPECT_NE(base, DigestWords(64, 0x00FF, 1, inside)) << "one bit of a consumed word";
    EXPECT_NE(base, DigestWords(64, 0x00FF, 2, words)) << "another battler";
    EXPECT_NE(base, DigestWords(80, 0x00FF, 1, words)) << "another window";
    EXPECT_NE(base, DigestWords(64, 0x01FE, 1, words)) << "other frames consumed";
}

}  // namespace
}  // namespace Sample
