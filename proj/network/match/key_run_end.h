// The key run end message (category 19, not a match category): a member
// that hands the host a departed battler's words says with it that it holds
// none past the frame field, so the host knows it has the member's whole
// store. Members that do not know it hand it to the lobby layer, which drops
// it. 8 bytes: the header (sub-type 0), u16 frame field, u8 battler, u8 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Sample {

constexpr std::uint8_t kKeyRunEndCategory = 19;
constexpr std::size_t kKeyRunEndLength = 8;

struct KeyRunEnd {
    // One past the newest word the sender holds for the battler, as the
    // frame field of the key message that carried its last words.
    std::uint16_t frame = 0;
    std::uint8_t battler = 0;
};

// kKeyRunEndLength, or 0 when the battler is not 0 to 3 or it does not fit.
std::size_t BuildKeyRunEnd(const KeyRunEnd& m, std::uint8_t* out, std::size_t capacity);
// False, out untouched, unless the message is exactly 8 bytes of category 19
// with sub-type 0, a battler 0 to 3 and a zero last byte.
bool ParseKeyRunEnd(const std::uint8_t* data, std::size_t size, KeyRunEnd& out);

}  // namespace Sample
