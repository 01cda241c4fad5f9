// The key run end message: its bytes, what its parser refuses, and that the
// lobby layer of a member that does not know it drops it.
#include "proj/network/match/key_run_end.h"

#include <gtest/gtest.h>

#include <vector>

#include "proj/network/lobby/lobby_messages.h"
#include "tests/proj/network/hex_bytes.h"

namespace Sample {
namespace {

TEST(KeyRunEnd, BuildsItsLittleEndianBytesAndParsesThemBack) {
    std::uint8_t out[16] = {};
    ASSERT_EQ(BuildKeyRunEnd({0x0234, 3}, out, sizeof out), kKeyRunEndLength);
    EXPECT_EQ(TestHex::Text({out, out + kKeyRunEndLength}),
              TestHex::Text(TestHex::Bytes("08 00 13 00 34 02 03 00")));
    KeyRunEnd m;
    ASSERT_TRUE(ParseKeyRunEnd(out, kKeyRunEndLength, m));
    EXPECT_EQ(m.frame, 0x0234);
    EXPECT_EQ(m.battler, 3);
    EXPECT_EQ(BuildKeyRunEnd({1, 4}, out, sizeof out), 0u) << "battler 4";
    EXPECT_EQ(BuildKeyRunEnd({1, 0}, out, 7), 0u) << "no room";
}

TEST(KeyRunEnd, RefusesAnyOtherBytes) {
    struct Row {
        const char* what;
        int at;  // byte changed, -1: none
        std::uint8_t value;
        std::size_t size;
    };
    const Row rows[] = {
        {"length field", 0, 9, 8}, {"category", 2, 18, 8}, {"sub-type", 3, 1, 8},
        {"battler", 6, 4, 8},      {"last byte", 7, 1, 8}, {"short", -1, 0, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::uint8_t bytes[8];
        ASSERT_EQ(BuildKeyRunEnd({40, 1}, bytes, sizeof bytes), kKeyRunEndLength);
        if (row.at >= 0) {
            bytes[row.at] = row.value;
        }
        KeyRunEnd m{7, 2};
        EXPECT_FALSE(ParseKeyRunEnd(bytes, row.size, m));
        EXPECT_EQ(m.frame, 7) << "left untouched";
    }
}

TEST(KeyRunEnd, IsNoLobbyMessage) {
    EXPECT_EQ(LobbyMessageSize(kKeyRunEndCategory), 0u);
}

}  // namespace
}  // namespace Sample
