// The networked backend's requests between a room's owner and the players
// that join or leave it (the handshake is in online_control.h): the joiner
// asks until it is admitted, refused or gives up (and then withdraws); the
// owner answers an open room with an offer and admits on its confirmation,
// through the worker's coalescing requests (one state a member). Every
// sender is held to a few requests a second; the rest cost it nothing here.
#include <algorithm>
#include <random>

#include "platform/clock/clock.h"
#include "platform/online/online_ids.h"
#include "platform/online/redis/online_control.h"
#include "platform/online/redis/online_redis.h"
#include "platform/online/redis/online_worker.h"

namespace platform::online {

namespace {

// A join request goes to the room's owner again this often until the owner
// admits this member or the join fails; a leave notice is sent this many
// times (datagrams may be lost; the owner also drops members whose presence
// lapses or names other rooms).
constexpr std::uint32_t kKnockMs = 500;
constexpr int kLeaveNotices = 3;
// An offer is good this long: a confirmation later than that (it waited
// somewhere) admits nobody, and the joiner that still waits asks again.
constexpr std::uint32_t kOfferMs = 1000;
// Offers and senders' allowances held at most.
constexpr std::size_t kMaxOffers = 256;
constexpr std::size_t kMaxAllowances = 1024;

}  // namespace

void NetworkedBackend::send_control(std::uint64_t to, ControlKind kind, std::uint64_t lobby,
                                    std::uint32_t word) {
    if (!online() || to == id_) {
        return;
    }
    const std::uint32_t now = platform::clock::now_ms();
    const std::optional<Registration> peer = peers_.find(to, now);
    if (!peer) {
        // Sent on a later try once the owner's key is known.
        peers_.want(to, now);
        if (peers_.state(to) == PeerRegistry::State::unknown) {
            peers_.ask(to, now);
        }
        return;
    }
    const auto message = encode_control({kind, lobby, word});
    transmit(to, *peer, message.data(), std::uint32_t(message.size()), true);
}

void NetworkedBackend::knock(std::uint32_t now) {
    for (auto& [lobby, k] : knocks_) {
        if (k.sent_ms == 0 || now - k.sent_ms >= kKnockMs) {
            k.sent_ms = now | 1;
            send_control(k.holder, ControlKind::join, lobby);
        }
    }
}

void NetworkedBackend::tell_left(std::uint64_t owner, std::uint64_t lobby) {
    if (lose_leaves_) {
        return;
    }
    for (int i = 0; i < kLeaveNotices; ++i) {
        send_control(owner, ControlKind::leave, lobby);
    }
}

void NetworkedBackend::withdraw(std::uint64_t lobby) {
    auto knock = knocks_.find(lobby);
    if (knock != knocks_.end()) {
        tell_left(knock->second.holder, lobby);
        knocks_.erase(knock);
    }
}

bool NetworkedBackend::allow_request(std::uint64_t sender, std::uint32_t now) {
    auto it = allowances_.find(sender);
    if (it == allowances_.end()) {
        if (allowances_.size() >= kMaxAllowances) {
            // Senders idle long enough to have their whole allowance back
            // are forgotten; while all are busy, no new one is heard.
            for (auto a = allowances_.begin(); a != allowances_.end();) {
                const bool idle =
                    double(now - a->second.at_ms) * kControlPerSecond / 1000 >= kControlBurst;
                a = idle ? allowances_.erase(a) : std::next(a);
            }
            if (allowances_.size() >= kMaxAllowances) {
                return false;
            }
        }
        it = allowances_.emplace(sender, Allowance{kControlBurst, now}).first;
    }
    Allowance& a = it->second;
    a.tokens = std::min(kControlBurst, a.tokens + double(now - a.at_ms) * kControlPerSecond / 1000);
    a.at_ms = now;
    if (a.tokens < 1) {
        return false;
    }
    a.tokens -= 1;
    return true;
}

void NetworkedBackend::answer_join(std::uint64_t sender, std::uint64_t lobby, std::uint32_t now) {
    auto room = lobbies_.find(lobby);
    if (room == lobbies_.end() || !joined_.count(lobby) || room->second.owner != id_) {
        send_control(sender, ControlKind::refuse, lobby, kEnterDoesNotExist);
        return;
    }
    const LobbySnapshot& r = room->second;
    if (std::find(r.members.begin(), r.members.end(), sender) != r.members.end()) {
        // Listed still: in already (its worker reads that), or it left and
        // its leave is not applied yet (the leave, or its presence naming
        // no room, takes it out first). Offered once it is out.
        if (deferred_joins_.size() < kMaxOffers || deferred_joins_.count(sender)) {
            deferred_joins_[sender] = {lobby, 0, now};
        }
        return;
    }
    deferred_joins_.erase(sender);
    // Only an open room takes anyone: not locked for a match, not full.
    // The worker checks again when it admits.
    if (is_locked(r) || r.members.size() >= std::size_t(r.max)) {
        send_control(sender, ControlKind::refuse, lobby,
                     std::uint32_t(is_locked(r) ? kEnterNotAllowed : kEnterFull));
        return;
    }
    if (!offers_.count(sender) && offers_.size() >= kMaxOffers) {
        for (auto o = offers_.begin(); o != offers_.end();) {
            o = now - o->second.sent_ms > kOfferMs ? offers_.erase(o) : std::next(o);
        }
        if (offers_.size() >= kMaxOffers) {
            return;
        }
    }
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uint32_t number = 0;
    while (number == 0) {
        number = random();
    }
    offers_[sender] = {lobby, number, now};
    send_control(sender, ControlKind::offer, lobby, number);
}

void NetworkedBackend::answer_deferred(std::uint64_t lobby, std::uint32_t now) {
    auto room = lobbies_.find(lobby);
    if (room == lobbies_.end()) {
        return;
    }
    const std::vector<std::uint64_t>& members = room->second.members;
    for (auto it = deferred_joins_.begin(); it != deferred_joins_.end();) {
        const Offer& d = it->second;
        const std::uint64_t sender = it->first;
        if (now - d.sent_ms > kOfferMs) {
            it = deferred_joins_.erase(it);
        } else if (d.lobby == lobby &&
                   std::find(members.begin(), members.end(), sender) == members.end()) {
            it = deferred_joins_.erase(it);
            answer_join(sender, lobby, now);
        } else {
            ++it;
        }
    }
}

void NetworkedBackend::refused_by(std::uint64_t sender, std::uint64_t lobby,
                                  std::uint32_t response) {
    auto knock = knocks_.find(lobby);
    if (knock == knocks_.end() || knock->second.holder != sender) {
        return;
    }
    // Told at once: the worker's own answer for this call is dropped.
    LobbyEnter result;
    result.lobby = lobby;
    result.response = response >= kEnterDoesNotExist && response <= kEnterError
                          ? response
                          : std::uint32_t(kEnterError);
    const CallHandle call = knock->second.call;
    knocks_.erase(knock);
    if (answered_calls_.size() >= 64) {
        answered_calls_.erase(answered_calls_.begin());
    }
    answered_calls_.insert(call);
    router_.post_result(call, result);
    if (ordering()) {
        DirectoryOrder order;
        order.kind = DirectoryOrder::leave;
        order.lobby = lobby;
        worker_->order(std::move(order), false);
    }
}

void NetworkedBackend::on_control(std::uint64_t sender, const std::uint8_t* payload,
                                  std::uint32_t size) {
    const std::optional<ControlMessage> message = decode_control(payload, size);
    const std::uint32_t now = platform::clock::now_ms();
    if (!message || !ordering()) {
        return;
    }
    if (!allow_request(sender, now)) {
        ++dropped_requests_;
        return;
    }
    const std::uint64_t lobby = message->lobby;
    auto room = lobbies_.find(lobby);
    const bool hosted = room != lobbies_.end() && joined_.count(lobby) && room->second.owner == id_;
    switch (message->kind) {
        case ControlKind::join:
            answer_join(sender, lobby, now);
            return;
        case ControlKind::confirm: {
            auto offer = offers_.find(sender);
            if (offer == offers_.end() || offer->second.lobby != lobby ||
                offer->second.number != message->word || now - offer->second.sent_ms > kOfferMs) {
                return;
            }
            offers_.erase(offer);
            if (hosted && !worker_->request(lobby, sender, true)) {
                send_control(sender, ControlKind::refuse, lobby, kEnterError);
            }
            return;
        }
        case ControlKind::leave:
            if (auto offer = offers_.find(sender);
                offer != offers_.end() && offer->second.lobby == lobby) {
                offers_.erase(offer);
            }
            if (hosted) {
                worker_->request(lobby, sender, false);
            }
            return;
        case ControlKind::offer: {
            // Confirmed only while this member still waits for that room
            // from that owner (a join, or asking back in after an outage).
            auto knock = knocks_.find(lobby);
            const bool waiting = knock != knocks_.end() && knock->second.holder == sender;
            const bool left_out =
                room != lobbies_.end() && joined_.count(lobby) && room->second.owner == sender &&
                std::find(room->second.members.begin(), room->second.members.end(), id_) ==
                    room->second.members.end();
            if (waiting || left_out) {
                send_control(sender, ControlKind::confirm, lobby, message->word);
            }
            if (waiting) {
                // The room lists this member from now on only by admission.
                worker_->confirmed(lobby, knock->second.call);
            }
            return;
        }
        case ControlKind::refuse:
            refused_by(sender, lobby, message->word);
            return;
    }
}

}  // namespace platform::online
