// The battle notice message: its bytes, what its parser refuses, and that
// the lobby layer of a member that does not know it drops it.
#include "proj/network/match/battle_notice.h"

#include <gtest/gtest.h>

#include "proj/network/lobby/lobby_messages.h"
#include "tests/proj/network/hex_bytes.h"

namespace Sample {
namespace {

TEST(BattleNotice, BuildsItsLittleEndianBytesAndParsesThemBack) {
    std::uint8_t out[16] = {};
    ASSERT_EQ(BuildBattleNotice({kNoticeHeld, 0x0234, 3}, out, sizeof out), kBattleNoticeLength);
    EXPECT_EQ(TestHex::Text({out, out + kBattleNoticeLength}),
              TestHex::Text(TestHex::Bytes("08 00 22 02 34 02 03 00")));
    BattleNotice m;
    ASSERT_TRUE(ParseBattleNotice(out, kBattleNoticeLength, m));
    EXPECT_EQ(m.sub, kNoticeHeld);
    EXPECT_EQ(m.frame, 0x0234);
    EXPECT_EQ(m.battler, 3);
    EXPECT_EQ(BuildBattleNotice({kNoticeLeaving, 1, 4}, out, sizeof out), 0u) << "battler 4";
    EXPECT_EQ(BuildBattleNotice({3, 1, 0}, out, sizeof out), 0u) << "sub-type 3";
    EXPECT_EQ(BuildBattleNotice({kNoticeLeaving, 1, 0}, out, 7), 0u) << "no room";
}

TEST(BattleNotice, RefusesAnyOtherBytes) {
    struct Row {
        const char* what;
        int at;  // byte changed, -1: none
        std::uint8_t value;
        std::size_t size;
    };
    const Row rows[] = {
        {"length field", 0, 9, 8}, {"category", 2, 19, 8}, {"sub-type 0", 3, 0, 8},
        {"sub-type 3", 3, 3, 8},   {"battler", 6, 4, 8},   {"last byte", 7, 1, 8},
        {"short", -1, 0, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::uint8_t bytes[8];
        ASSERT_EQ(BuildBattleNotice({kNoticeLeaving, 40, 1}, bytes, sizeof bytes),
                  kBattleNoticeLength);
        if (row.at >= 0) {
            bytes[row.at] = row.value;
        }
        BattleNotice m{kNoticeHeld, 7, 2};
        EXPECT_FALSE(ParseBattleNotice(bytes, row.size, m));
        EXPECT_EQ(m.frame, 7) << "left untouched";
    }
}

TEST(BattleNotice, IsNoLobbyMessage) {
    EXPECT_EQ(LobbyMessageSize(kBattleNoticeCategory), 0u);
}

}  // namespace
}  // namespace Sample
