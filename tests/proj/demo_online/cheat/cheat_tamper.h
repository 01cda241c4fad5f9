// The modified program's edits of one outgoing match message, in place and
// byte for byte on its wire layout (the length never changes).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "proj/network/match/key_digest.h"

namespace cheat {

using Message = std::vector<std::uint8_t>;

// The category of a whole match message (its length field equals its
// size), else 0.
std::uint8_t category_of(const Message& message);
// Session snapshots, categories 2 to 5.
bool is_snapshot(const Message& message);
bool is_key_input(const Message& message);

// The snapshot's member slot held by `member`, or -1.
int snapshot_slot_of(const Message& message, std::uint64_t member);
// Empties that slot of the snapshot (identity and state records zero, so
// its flags say empty) and counts one member fewer. False when no slot
// holds the member.
bool leave_out_member(Message& message, std::uint64_t member);

// The battler whose words a key input message carries.
int key_battler(const Message& message);
// Flips `bit` in every key word of a key input message.
void flip_key_words(Message& message, std::uint16_t bit);

// This member's own digest windows, by first frame, as it would have sent
// them.
using OwnWindows = std::map<std::uint16_t, Sample::KeyDigestWindow>;
// Keeps the windows of an own key digest message (the newest few only).
void keep_own_windows(const Message& own, OwnWindows& kept);
// Turns a key digest message another member sent into one that agrees with
// this member: each window this member holds too becomes its own, the others
// are left out. False when none is left (or it is no digest message).
bool agree_with_own(Message& reported, const OwnWindows& own);

}  // namespace cheat
