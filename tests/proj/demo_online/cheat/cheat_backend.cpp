#include "tests/proj/demo_online/cheat/cheat_backend.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/online/online_ids.h"
#include "proj/network/match/game_network_ctrl.h"
#include "proj/network/match/game_network_database.h"
#include "proj/network/match/key_digest.h"

namespace cheat {

namespace {

// A low button the demo's players press, so the flip shows as presses.
constexpr std::uint16_t kFlippedBit = 0x0001;

std::string account(std::uint64_t id) {
    return std::to_string(platform::online::account_of(id));
}

const Sample::CGameMemberSlot* slot_of(std::uint64_t member) {
    for (const Sample::CGameMemberSlot& slot : Sample::GetNetworkDatabase().session.slots) {
        if (slot.IsConnect() && slot.MemberID() == member) {
            return &slot;
        }
    }
    return nullptr;
}

int battler_of(std::uint64_t member) {
    const Sample::CGameMemberSlot* slot = slot_of(member);
    return slot != nullptr ? slot->BattlerNo() : -1;
}

}  // namespace

CheatBackend::CheatBackend(platform::online::NetworkConfig config, Plan plan)
    : NetworkedBackend(std::move(config)), plan_(plan) {}

bool CheatBackend::send_p2p_packet(std::uint64_t to, const void* data, std::uint32_t size,
                                   int send_type, int channel) {
    if (data == nullptr) {
        return NetworkedBackend::send_p2p_packet(to, data, size, send_type, channel);
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    Message message(bytes, bytes + size);
    if (plan_.mode == Mode::hide) {
        keep_own_windows(message, own_windows_);
    }
    if (!tampering()) {
        return NetworkedBackend::send_p2p_packet(to, data, size, send_type, channel);
    }
    if (!tamper(to, message)) {
        return true;
    }
    return NetworkedBackend::send_p2p_packet(
        to, message.data(), static_cast<std::uint32_t>(message.size()), send_type, channel);
}

bool CheatBackend::read_p2p_packet(void* buffer, std::uint32_t capacity, std::uint32_t* bytes_read,
                                   std::uint64_t* sender, int channel) {
    if (!NetworkedBackend::read_p2p_packet(buffer, capacity, bytes_read, sender, channel)) {
        return false;
    }
    if (plan_.mode != Mode::hide || bytes_read == nullptr || sender == nullptr || !tampering()) {
        return true;
    }
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    Message message(bytes, bytes + *bytes_read);
    // Its own check would find what it did to the words and end its match:
    // every digest it hears agrees with its own (the windows it has not
    // closed yet are left out; later reports carry them again).
    if (category_of(message) == Sample::kKeyDigestCategory) {
        if (!agree_with_own(message, own_windows_) || message.size() > capacity) {
            return false;
        }
        say_once("cheat: hears every key digest agree with its own");
        std::copy(message.begin(), message.end(), bytes);
        *bytes_read = static_cast<std::uint32_t>(message.size());
        return true;
    }
    // The two hidden members hear each other's words only through this host.
    const std::uint64_t other = other_member();
    const std::uint64_t to = *sender == other ? plan_.member : *sender == plan_.member ? other : 0;
    if (to != 0 && is_key_input(message)) {
        say_once("cheat: relays the key words of " + account(*sender) + " to " + account(to));
        send_p2p_packet(to, message.data(), static_cast<std::uint32_t>(message.size()), 0, 0);
    }
    return true;
}

bool CheatBackend::tampering() {
    if (begun_ || plan_.mode == Mode::none) {
        return begun_;
    }
    const Sample::SGameNetworkDatabase& db = Sample::GetNetworkDatabase();
    const int frame = db.battleData.battleParam.currentFrame;
    if (!Sample::CGameNetworkCtrl::GetInstance().KeysArmed() || frame < plan_.from_frame) {
        return false;
    }
    begun_ = true;
    const Sample::SGameSessionRecord& s = db.session;
    std::printf("cheat: %s aimed at %s begins at game frame %d; this member is in slot %d\n",
                mode_name(plan_.mode), account(plan_.member).c_str(), frame, s.IndexOf(s.ownSlot));
    std::fflush(stdout);
    return true;
}

std::uint64_t CheatBackend::other_member() const {
    const Sample::SGameSessionRecord& s = Sample::GetNetworkDatabase().session;
    for (const Sample::CGameMemberSlot& slot : s.slots) {
        if (slot.IsConnect() && &slot != s.ownSlot && slot.MemberID() != plan_.member) {
            return slot.MemberID();
        }
    }
    return 0;
}

bool CheatBackend::tamper(std::uint64_t to, Message& message) {
    const int frame = Sample::GetNetworkDatabase().battleData.battleParam.currentFrame;
    const std::string at = " from game frame " + std::to_string(frame);
    switch (plan_.mode) {
        case Mode::hide: {
            if (category_of(message) == Sample::kKeyDigestCategory && !plan_.sends_digests) {
                say_once("cheat: sends no key digests" + at);
                return false;
            }
            const std::uint64_t other = other_member();
            const std::uint64_t hidden = to == plan_.member ? other
                                         : to == other      ? plan_.member
                                                            : 0;
            if (hidden != 0 && is_snapshot(message) && leave_out_member(message, hidden)) {
                say_once("cheat: leaves " + account(hidden) + " out of the snapshots to " +
                         account(to) + at);
            }
            if (to == plan_.member && other != 0 && key_battler(message) == battler_of(other)) {
                flip_key_words(message, kFlippedBit);
                say_once("cheat: flips the key words of " + account(other) + " to " + account(to) +
                         at);
            }
            return true;
        }
        case Mode::withhold:
            if (to == plan_.member && is_key_input(message)) {
                say_once("cheat: keeps its key words back from " + account(to) + at);
                return false;
            }
            return true;
        case Mode::drop_own_slot:
            if (to == plan_.member && is_snapshot(message) && leave_out_member(message, to)) {
                say_once("cheat: leaves " + account(to) + " out of its own snapshots" + at);
            }
            return true;
        case Mode::none:
            break;
    }
    return true;
}

void CheatBackend::say_once(const std::string& line) {
    // The frame in a line does not make it another line.
    const std::string kind = line.substr(0, line.find(" from game frame"));
    if (said_.insert(kind).second) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
}

}  // namespace cheat
