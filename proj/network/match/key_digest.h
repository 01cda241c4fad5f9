// Key digests: what a member consumed, window by window, in a form two
// members compare without sending each other the words. A window is 16
// frames from a multiple of 16; its digest for a battler is a 16-byte
// BLAKE2b hash (libsodium) of the window's first frame, the frames consumed
// in it and that battler's raw words at them (the delay-raise mark kept).
// The key digest message (category 18, not a match category) carries one to
// four windows; members that do not know it hand it to the lobby layer,
// which drops it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "proj/network/match/game_records.h"

namespace Sample {

constexpr std::uint8_t kKeyDigestCategory = 18;
constexpr int kDigestWindowFrames = 16;
constexpr int kDigestBytes = 16;
constexpr int kMaxDigestWindows = 4;
// Sub-type: the sender's battle has ended (the scripts ended it); 0 while
// it plays, or stopped on a difference.
constexpr std::uint8_t kDigestBattleEnded = 1;
// Per window: u16 first frame, u16 consumed frames (bit i: first + i), then
// the four battlers' digests.
constexpr std::size_t kDigestWindowBytes = 4 + kSessionMembers * kDigestBytes;
constexpr std::size_t kMaxKeyDigestMessage = 4 + kMaxDigestWindows * kDigestWindowBytes;

using BattlerDigest = std::array<std::uint8_t, kDigestBytes>;

struct KeyDigestWindow {
    std::uint16_t start = 0;
    std::uint16_t consumed = 0;
    BattlerDigest digests[kSessionMembers] = {};
};

struct KeyDigestMessage {
    std::uint8_t sub = 0;  // 0 or kDigestBattleEnded
    int count = 0;         // 1 to 4
    KeyDigestWindow windows[kMaxDigestWindows];
};

// The digest of one battler's words at the consumed frames of the window
// from `start`; words[i] is that battler's word at frame start + i.
BattlerDigest DigestWords(std::uint16_t start, std::uint16_t consumed, int battler,
                          const std::uint16_t* words);

// The message's length, or 0 when the count is not 1 to 4, the sub-type is
// unknown or it does not fit.
std::size_t BuildKeyDigestMessage(const KeyDigestMessage& m, std::uint8_t* out,
                                  std::size_t capacity);
// False, out untouched, unless the header's length is within `size`, the
// category is 18, the sub-type known, the length that of 1 to 4 windows,
// and every window starts at a multiple of 16 with a frame consumed.
bool ParseKeyDigestMessage(const std::uint8_t* data, std::size_t size, KeyDigestMessage& out);

}  // namespace Sample
