// The battle notice message (category 34, not a match category): what one
// member of a battle tells the others of its own play. Sub-type 1, leaving:
// the sender leaves the battle, so the others let its battler go and play
// its words as the host fixes them. Sub-type 2, held: the sender (a member)
// tells the host it is held waiting for a battler's word, so the host knows
// whom to take out when the sender's own words stop. Members that do not
// know it hand it to the lobby layer, which drops it. 8 bytes: the header,
// u16 frame, u8 battler, u8 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Sample {

constexpr std::uint8_t kBattleNoticeCategory = 34;
constexpr std::size_t kBattleNoticeLength = 8;
constexpr std::uint8_t kNoticeLeaving = 1;
constexpr std::uint8_t kNoticeHeld = 2;

struct BattleNotice {
    std::uint8_t sub = kNoticeLeaving;
    // Leaving: the frame the sender was playing. Held: the frame whose word
    // it waits for.
    std::uint16_t frame = 0;
    // Leaving: the sender's own battler. Held: the battler it waits for.
    std::uint8_t battler = 0;
};

// kBattleNoticeLength, or 0 when the sub-type is unknown, the battler not
// 0 to 3 or it does not fit.
std::size_t BuildBattleNotice(const BattleNotice& m, std::uint8_t* out, std::size_t capacity);
// False, out untouched, unless the message is exactly 8 bytes of category
// 34 with a known sub-type, a battler 0 to 3 and a zero last byte.
bool ParseBattleNotice(const std::uint8_t* data, std::size_t size, BattleNotice& out);

}  // namespace Sample
