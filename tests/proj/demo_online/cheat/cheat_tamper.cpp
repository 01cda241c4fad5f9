#include "tests/proj/demo_online/cheat/cheat_tamper.h"

#include <algorithm>
#include <cstring>

#include "proj/network/match/game_message.h"
#include "proj/network/p2p/le_bytes.h"

namespace cheat {

namespace {

namespace C = Sample::GameMessageCategory;

constexpr std::size_t kHeader = Sample::kGameMessageHeader;
constexpr std::size_t kIdentities = kHeader + Sample::SGameSessionParam::kWireSize;
constexpr std::size_t kStates =
    kIdentities + Sample::kSessionMembers * Sample::MemberIdentityRecord::kWireSize;
constexpr std::size_t kMemberTableEnd =
    kStates + Sample::kSessionMembers * Sample::MemberStateRecord::kWireSize;
// Key input: u16 frame, u8 battler, u8 count, then the words.
constexpr std::size_t kKeyBattler = 6;
constexpr std::size_t kKeyCount = 7;
constexpr std::size_t kKeyWords = 8;
// Own windows kept: more than a digest message carries.
constexpr std::size_t kKeptOwnWindows = 16;

std::uint64_t u64_at(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}

}  // namespace

std::uint8_t category_of(const Message& message) {
    if (message.size() < kHeader || Sample::Net::LeU16At(message.data()) != message.size()) {
        return 0;
    }
    return message[2];
}

bool is_snapshot(const Message& message) {
    const std::uint8_t c = category_of(message);
    return c >= C::kRoomSessionInfo && c <= C::kBattleSessionInfo &&
           message.size() >= kMemberTableEnd;
}

bool is_key_input(const Message& message) {
    return category_of(message) == C::kKeyInput && message.size() >= kKeyWords &&
           message.size() >= kKeyWords + 2u * message[kKeyCount];
}

int snapshot_slot_of(const Message& message, std::uint64_t member) {
    if (!is_snapshot(message) || member == 0) {
        return -1;
    }
    for (int i = 0; i < Sample::kSessionMembers; ++i) {
        const std::size_t at = kIdentities + i * Sample::MemberIdentityRecord::kWireSize;
        if (u64_at(message.data() + at) == member) {
            return i;
        }
    }
    return -1;
}

bool leave_out_member(Message& message, std::uint64_t member) {
    const int slot = snapshot_slot_of(message, member);
    if (slot < 0) {
        return false;
    }
    std::memset(message.data() + kIdentities + slot * Sample::MemberIdentityRecord::kWireSize, 0,
                Sample::MemberIdentityRecord::kWireSize);
    std::uint8_t* state = message.data() + kStates + slot * Sample::MemberStateRecord::kWireSize;
    std::memset(state, 0, Sample::MemberStateRecord::kWireSize);
    // An empty slot's round-trip time reads "not measured", as the host's own.
    state[6] = 0xFF;
    state[7] = 0xFF;
    std::uint8_t& count = message[kHeader];
    count = static_cast<std::uint8_t>(std::max(0, count - 1));
    return true;
}

int key_battler(const Message& message) {
    return is_key_input(message) ? message[kKeyBattler] : -1;
}

void flip_key_words(Message& message, std::uint16_t bit) {
    if (!is_key_input(message)) {
        return;
    }
    for (int i = 0; i < message[kKeyCount]; ++i) {
        const std::size_t at = kKeyWords + 2u * i;
        message[at] = static_cast<std::uint8_t>(message[at] ^ (bit & 0xFF));
        message[at + 1] = static_cast<std::uint8_t>(message[at + 1] ^ (bit >> 8));
    }
}

void keep_own_windows(const Message& own, OwnWindows& kept) {
    Sample::KeyDigestMessage m;
    if (!Sample::ParseKeyDigestMessage(own.data(), own.size(), m)) {
        return;
    }
    for (int i = 0; i < m.count; ++i) {
        kept[m.windows[i].start] = m.windows[i];
    }
    while (kept.size() > kKeptOwnWindows) {
        kept.erase(kept.begin());
    }
}

bool agree_with_own(Message& reported, const OwnWindows& own) {
    Sample::KeyDigestMessage m;
    if (!Sample::ParseKeyDigestMessage(reported.data(), reported.size(), m)) {
        return false;
    }
    Sample::KeyDigestMessage agreed;
    agreed.sub = m.sub;
    for (int i = 0; i < m.count; ++i) {
        const auto it = own.find(m.windows[i].start);
        if (it != own.end()) {
            agreed.windows[agreed.count++] = it->second;
        }
    }
    if (agreed.count == 0) {
        return false;
    }
    std::uint8_t bytes[Sample::kMaxKeyDigestMessage];
    const std::size_t n = Sample::BuildKeyDigestMessage(agreed, bytes, sizeof bytes);
    reported.assign(bytes, bytes + n);
    return n != 0;
}

}  // namespace cheat
