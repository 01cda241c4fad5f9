// The directory worker's rooms: the one this account hosts (created,
// written whole on every change, kept against lapsed members and a lost
// record) and the ones it follows at their owners' keys, with the owner
// succession every member computes alike. Runs on the worker thread only.
#include "platform/online/redis/online_worker.h"

#include <algorithm>
#include <optional>
#include <random>
#include <set>

#include "platform/online/online.h"
#include "platform/online/online_ids.h"

namespace platform::online {

namespace {

bool has(const std::vector<std::uint64_t>& list, std::uint64_t id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

std::vector<std::uint64_t> others_than(const std::vector<std::uint64_t>& members,
                                       std::uint64_t self) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t m : members) {
        if (m != self) {
            out.push_back(m);
        }
    }
    return out;
}

bool passes(const LobbySnapshot& room, const std::vector<LobbyFilter>& filters) {
    for (const LobbyFilter& f : filters) {
        auto it = room.data.find(f.key);
        const bool equal = it != room.data.end() ? it->second == f.value : f.value.empty();
        if (equal != f.equal) {
            return false;
        }
    }
    return true;
}

}  // namespace

DirectoryWorker::Tracked* DirectoryWorker::owned(std::uint64_t lobby) {
    auto it = tracked_.find(lobby);
    return it != tracked_.end() && it->second.room.owner == settings_.id ? &it->second : nullptr;
}

void DirectoryWorker::post_changed(const LobbySnapshot& room, int response) {
    DirectoryEvent e;
    e.kind = DirectoryEvent::changed;
    e.lobby = room.lobby;
    e.snapshot = room;
    e.response = response;
    post(std::move(e));
}

std::optional<std::vector<std::uint64_t>> DirectoryWorker::live_members(
    const std::vector<std::uint64_t>& members) {
    const std::vector<std::uint64_t> others = others_than(members, settings_.id);
    const auto alive = directory_.alive(others);
    if (!alive) {
        return std::nullopt;
    }
    std::vector<std::uint64_t> out;
    for (std::uint64_t m : members) {
        const auto at = std::find(others.begin(), others.end(), m);
        if (at == others.end() || (*alive)[std::size_t(at - others.begin())]) {
            out.push_back(m);
        }
    }
    return out;
}

bool DirectoryWorker::write(Tracked& room) {
    std::string why;
    if (directory_.write_room(room.room, settings_.presence_ttl_ms, &why)) {
        return true;
    }
    // A refusal for memory is said by report_memory(); the copy here stays
    // the room's, and keep_owned() writes it again.
    if (directory_.healthy() && why.compare(0, 3, "OOM") != 0) {
        report_malformed("room " + std::to_string(account_of(room.room.lobby)) +
                         " of this member (the directory refused it: " + why + ")");
    }
    return false;
}

// [SECTION] Orders

void DirectoryWorker::create(DirectoryOrder& order, DirectoryEvent& e) {
    e.kind = DirectoryEvent::created;
    e.lobby = 0;
    e.reachable = connected_ && directory_.healthy();
    if (!e.reachable || order.max_members < 1 || order.max_members > 250) {
        return;
    }
    // An account hosts one room at a time: one it hosted before goes.
    for (auto it = tracked_.begin(); it != tracked_.end();) {
        if (it->second.room.owner == settings_.id) {
            directory_.drop_room(settings_.id, it->first);
            it = tracked_.erase(it);
        } else {
            ++it;
        }
    }
    if (serial_ == 0) {
        std::random_device random;
        serial_ = random();
    }
    Tracked room;
    do {
        room.room.lobby = lobby_id(account_of(settings_.id), ++serial_);
    } while (tracked_.count(room.room.lobby));
    room.room.owner = settings_.id;
    room.room.max = order.max_members;
    room.room.version = 1;
    room.room.members = {settings_.id};
    if (!write(room)) {
        return;
    }
    e.lobby = room.room.lobby;
    e.snapshot = room.room;
    tracked_[e.lobby] = std::move(room);
}

void DirectoryWorker::list(DirectoryOrder& order, DirectoryEvent& e) {
    e.kind = DirectoryEvent::listed;
    e.reachable = false;
    if (!connected_ || !directory_.healthy()) {
        return;
    }
    // Each request goes on through the roster from where the last one
    // stopped, so repeated searches see every room however many there are.
    const std::uint32_t start = roster_cursor_;
    std::uint32_t cursor = start;
    bool wrapped = false;
    int examined = 0;
    std::set<std::uint64_t> seen;
    while (examined < Directory::kListExamined &&
           e.lobbies.size() < std::size_t(Directory::kListAnswered)) {
        const int asked = std::min(Directory::kRosterSlice, Directory::kListExamined - examined);
        std::uint32_t last = cursor;
        bool malformed = false;
        const auto slice = directory_.roster_after(cursor, asked, &last, &malformed);
        if (!slice) {
            if (malformed) {
                report_malformed("roster " + directory_.roster_key());
            }
            return;
        }
        if (last == cursor) {
            // The end of the roster (or a slice that does not move on):
            // once round from the start at most.
            if (wrapped || start == 0) {
                cursor = 0;
                break;
            }
            wrapped = true;
            cursor = 0;
            continue;
        }
        std::vector<std::uint64_t> owners;
        for (std::uint64_t id : *slice) {
            if (id != settings_.id && !(wrapped && account_of(id) > start)) {
                owners.push_back(id);
            }
        }
        refresh_presence();
        const std::vector<Directory::RoomAnswer> rooms = directory_.read_rooms(owners);
        if (!directory_.healthy()) {
            return;
        }
        cursor = wrapped ? std::min(last, start) : last;
        for (std::size_t i = 0; i < rooms.size(); ++i) {
            ++examined;
            const Directory::RoomAnswer& a = rooms[i];
            if (a.outcome == ReadOutcome::malformed) {
                report_malformed("room of member " + std::to_string(owners[i]));
            }
            if (a.outcome != ReadOutcome::changed || !a.owner_live ||
                a.room.members.size() >= std::size_t(a.room.max) ||
                !passes(a.room, order.filters) || !seen.insert(a.room.lobby).second) {
                continue;
            }
            e.lobbies.push_back(a.room);
            if (e.lobbies.size() >= std::size_t(Directory::kListAnswered)) {
                cursor = account_of(owners[i]);  // the next request starts past it
                break;
            }
        }
        if (wrapped && last >= start) {
            break;  // round once
        }
    }
    roster_cursor_ = cursor;
    e.reachable = true;
}

bool DirectoryWorker::settle_join(std::uint64_t lobby, PendingJoin& join, DirectoryEvent& e) {
    e.kind = DirectoryEvent::entered;
    e.lobby = lobby;
    const std::uint64_t holder = join.holder;
    if (holder == settings_.id || !is_valid_id(holder) || type_of(holder) != kTypeIndividual) {
        e.response = 2;
        return true;
    }
    LobbySnapshot s;
    bool live = false;
    const ReadOutcome read = directory_.read_room(holder, lobby, 0, &s, &live);
    switch (read) {
        case ReadOutcome::unreachable:
            e.response = 5;  // orders fail while the directory is away
            return true;
        case ReadOutcome::malformed:
            report_malformed("room of member " + std::to_string(holder));
            e.response = 5;
            return true;
        case ReadOutcome::changed:
            break;
        default:
            e.response = 2;
            return true;
    }
    if (!live || s.lobby != lobby) {
        e.response = 2;
        return true;
    }
    if (has(s.members, settings_.id)) {
        // A room that still lists this member from before its last leave
        // (the owner has not applied it yet) is no admission.
        if (!join.seen_without && !join.confirmed) {
            return false;
        }
        e.response = 1;
        e.snapshot = s;
        Tracked joined;
        joined.room = s;
        tracked_[lobby] = std::move(joined);
        return true;
    }
    join.seen_without = true;
    if (s.members.size() >= std::size_t(s.max)) {
        e.response = 4;
        return true;
    }
    return false;  // the owner has not admitted this member yet
}

void DirectoryWorker::poll_joins(std::uint32_t now) {
    for (auto it = joins_.begin(); it != joins_.end();) {
        DirectoryEvent e;
        e.call = it->second.call;
        const bool settled = settle_join(it->first, it->second, e);
        if (!settled && now - it->second.since < settings_.join_timeout_ms) {
            ++it;
            continue;
        }
        if (!settled) {
            e.response = 5;  // the owner never admitted it
        }
        post(std::move(e));
        it = joins_.erase(it);
    }
}

int DirectoryWorker::refusal(const LobbySnapshot& room) const {
    if (is_locked(room)) {
        return kEnterNotAllowed;
    }
    return room.members.size() >= std::size_t(room.max) ? kEnterFull : 0;
}

void DirectoryWorker::refuse_join(std::uint64_t lobby, std::uint64_t member, int response) {
    DirectoryEvent e;
    e.kind = DirectoryEvent::refused_join;
    e.lobby = lobby;
    e.member = member;
    e.response = response;
    post(std::move(e));
}

void DirectoryWorker::apply_requests(const std::map<std::uint64_t, Request>& requests) {
    std::set<std::uint64_t> changed;
    for (const auto& [member, r] : requests) {
        Tracked* room = owned(r.lobby);
        if (member == settings_.id || !is_valid_id(member) || type_of(member) != kTypeIndividual) {
            continue;
        }
        if (room == nullptr) {
            if (r.admit) {
                refuse_join(r.lobby, member, kEnterDoesNotExist);
            }
            continue;
        }
        std::vector<std::uint64_t>& members = room->room.members;
        if (r.admit == has(members, member)) {
            continue;
        }
        if (r.admit) {
            // Only into an open room: not locked for a match, not full.
            if (const int why = refusal(room->room)) {
                refuse_join(r.lobby, member, why);
                continue;
            }
            members.push_back(member);
            room->admitted_ms[member] = now_ms();
        } else {
            members.erase(std::find(members.begin(), members.end(), member));
            room->admitted_ms.erase(member);
        }
        ++room->room.version;
        changed.insert(r.lobby);
    }
    // However many requests came, each room is written once a pass.
    for (std::uint64_t lobby : changed) {
        refresh_presence();  // may end online play, and with it the rooms
        if (Tracked* room = owned(lobby)) {
            write(*room);
            post_changed(room->room);
        }
    }
}

// [SECTION] Upkeep

bool DirectoryWorker::yield_to_later(Tracked& room, std::uint32_t now) {
    if (room.contested_ms == 0) {
        return false;
    }
    // By then every member has named its successor and that one has taken
    // the room or been passed over.
    if (now - room.contested_ms >= settings_.presence_ttl_ms + settings_.pass_over_ms ||
        room.later.empty()) {
        room.contested_ms = 0;
        room.later.clear();
        return false;
    }
    const std::vector<Directory::RoomAnswer> rooms = directory_.read_rooms(room.later);
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        const Directory::RoomAnswer& a = rooms[i];
        if (a.outcome != ReadOutcome::changed || !a.owner_live || a.room.lobby != room.room.lobby ||
            a.room.owner != room.later[i]) {
            continue;
        }
        // The others went on without this member: it follows them there,
        // out of the succession, and its own copy of the room goes.
        directory_.drop_room(settings_.id, room.room.lobby);
        room.room = a.room;
        room.out = true;
        room.out_version = a.room.version;
        room.contested_ms = 0;
        room.later.clear();
        room.waiting_since = 0;
        ++lobby_reads_;
        post_changed(room.room);
        return true;
    }
    return false;
}

void DirectoryWorker::keep_owned(Tracked& room, std::uint32_t now) {
    if (room.out) {
        // Back after its presence may have lapsed: the members may have
        // passed this owner over. Until they have surely settled, a later
        // member holding the room is followed; otherwise the room is this
        // owner's still (a directory that lost every presence at once).
        room.out = false;
        room.contested_ms = now | 1;
        const auto self =
            std::find(room.room.members.begin(), room.room.members.end(), settings_.id);
        room.later.assign(self == room.room.members.end() ? self : std::next(self),
                          room.room.members.end());
    }
    if (yield_to_later(room, now)) {
        return;
    }
    LobbySnapshot held;
    const ReadOutcome read =
        directory_.read_room(settings_.id, room.room.lobby, room.room.version, &held);
    if (read == ReadOutcome::unreachable) {
        return;
    }
    if (read != ReadOutcome::unchanged && write(room) && read == ReadOutcome::gone) {
        // The directory lost it (a restart, an expiry while away).
        DirectoryEvent e;
        e.kind = DirectoryEvent::restored;
        e.lobby = room.room.lobby;
        post(std::move(e));
    }
    if (in_grace(now)) {
        return;  // members are registering again after an outage
    }
    // Members whose presence lapsed, or names other rooms than this one
    // (they left it, and their leave was lost), leave the room.
    std::vector<std::uint64_t> stay;
    if (!members_staying(room, now, &stay) || stay.size() == room.room.members.size()) {
        return;
    }
    room.room.members = std::move(stay);
    ++room.room.version;
    write(room);
    post_changed(room.room);
}

bool DirectoryWorker::members_staying(Tracked& room, std::uint32_t now,
                                      std::vector<std::uint64_t>* stay) {
    const std::vector<std::uint64_t> others = others_than(room.room.members, settings_.id);
    const auto named = directory_.rooms_named(others);
    if (!named) {
        return false;
    }
    for (auto it = room.admitted_ms.begin(); it != room.admitted_ms.end();) {
        const bool past = std::int32_t(now - it->second) >= std::int32_t(kAdmitGraceMs);
        it = past ? room.admitted_ms.erase(it) : std::next(it);
    }
    for (std::uint64_t m : room.room.members) {
        const auto at = std::find(others.begin(), others.end(), m);
        if (at == others.end()) {
            stay->push_back(m);  // this member
            continue;
        }
        const Directory::NamedRooms& n = (*named)[std::size_t(at - others.begin())];
        const bool elsewhere =
            n.rooms && !has(*n.rooms, room.room.lobby) && !room.admitted_ms.count(m);
        if (n.live && !elsewhere) {
            stay->push_back(m);
        }
    }
    return true;
}

void DirectoryWorker::follow(Tracked& room, std::uint32_t now) {
    const std::uint64_t holder = room.room.owner;
    if (has(room.gone, holder)) {
        succeed(room, now);  // waiting for the successor
        return;
    }
    LobbySnapshot s;
    bool live = false;
    const ReadOutcome read =
        directory_.read_room(holder, room.room.lobby, room.room.version, &s, &live);
    if (read == ReadOutcome::unreachable) {
        return;
    }
    const bool holds = read == ReadOutcome::unchanged ||
                       (read == ReadOutcome::changed && s.lobby == room.room.lobby);
    if (holds && live) {
        const bool left_out =
            !has(read == ReadOutcome::changed ? s.members : room.room.members, settings_.id);
        // Left out of a room written again after an outage: asked back in.
        const bool rejoin = left_out && in_grace(now) && now - room.last_rejoin_ms >= 500;
        if (read == ReadOutcome::changed || rejoin) {
            if (read == ReadOutcome::changed) {
                ++lobby_reads_;
                // Its owner, live, wrote it into the room since (admitted
                // again, or the room written again after the directory lost
                // it): it takes part in the succession once more.
                if (room.out && s.version > room.out_version && has(s.members, settings_.id)) {
                    room.out = false;
                }
                room.room = s;
            }
            if (rejoin) {
                room.last_rejoin_ms = now;
            }
            post_changed(room.room, rejoin ? 1 : 0);
        }
        return;
    }
    if (read == ReadOutcome::malformed) {
        report_malformed("room of member " + std::to_string(holder));
        if (live) {
            return;  // its owner writes its own again
        }
    }
    if (in_grace(now)) {
        return;  // the owner may not have written its room again yet
    }
    room.gone.push_back(holder);
    succeed(room, now);
}

void DirectoryWorker::succeed(Tracked& room, std::uint32_t now) {
    const std::uint64_t lobby = room.room.lobby;
    const std::uint64_t self = settings_.id;
    if (!room.out && !presence_fresh(now)) {
        return;  // not sure of its own presence: it names nobody until it is
    }
    std::vector<std::uint64_t> candidates;
    for (std::uint64_t m : room.room.members) {
        if (!has(room.gone, m) && !(m == self && room.out)) {
            candidates.push_back(m);
        }
    }
    auto gone = [&] {
        room.room.members.clear();  // poll() drops it
        DirectoryEvent e;
        e.kind = DirectoryEvent::gone;
        e.lobby = lobby;
        post(std::move(e));
    };
    if (candidates.empty() || (!room.out && !has(candidates, self))) {
        gone();
        return;
    }
    const auto alive = live_members(candidates);
    if (!alive) {
        return;
    }
    if (alive->empty()) {
        gone();
        return;
    }
    // The first member in join order whose presence lives, as every member
    // reckons it from the same list (this member among them unless it is
    // out of the succession).
    const std::uint64_t successor = alive->front();
    auto adopt = [&](const LobbySnapshot& s) {
        room.room = s;
        room.waiting_since = 0;
        ++lobby_reads_;
        post_changed(s);
    };
    if (successor == self) {
        // A later member may hold the room already, having passed this one
        // over while it was silent: then it is followed, never taken.
        const std::vector<std::uint64_t> later(alive->begin() + 1, alive->end());
        const std::vector<Directory::RoomAnswer> rooms =
            later.empty() ? std::vector<Directory::RoomAnswer>{} : directory_.read_rooms(later);
        if (!directory_.healthy()) {
            return;
        }
        for (std::size_t i = 0; i < rooms.size(); ++i) {
            const Directory::RoomAnswer& a = rooms[i];
            if (a.outcome == ReadOutcome::changed && a.owner_live && a.room.lobby == lobby &&
                a.room.owner == later[i]) {
                room.out = true;
                room.out_version = a.room.version;
                adopt(a.room);
                return;
            }
        }
        // This member's turn: the room moves under its own account, and
        // any other it hosted goes (one room an account).
        Tracked next = room;
        next.room.owner = self;
        next.room.members = *alive;
        ++next.room.version;
        for (auto& [other, tracked] : tracked_) {
            if (other != lobby && tracked.room.owner == self) {
                directory_.drop_room(self, other);
                tracked.room.members.clear();
            }
        }
        if (write(next)) {
            adopt(next.room);
            // Until the others have surely settled, one that passed this
            // member over meanwhile wins (keep_owned).
            room.contested_ms = now | 1;
            room.later = later;
        }
        return;
    }
    LobbySnapshot s;
    bool live = false;
    if (directory_.read_room(successor, lobby, 0, &s, &live) == ReadOutcome::changed &&
        s.lobby == lobby && live) {
        adopt(s);
        return;
    }
    // Its turn: a live successor takes the room within a poll; one that has
    // not within pass_over_ms is passed over too.
    if (room.waiting_since == 0) {
        room.waiting_since = now | 1;
    } else if (now - room.waiting_since >= settings_.pass_over_ms) {
        room.gone.push_back(successor);
        room.waiting_since = 0;
    }
}

void DirectoryWorker::restore_rooms() {
    for (auto& [lobby, room] : tracked_) {
        // An owner whose presence lived through the outage keeps its room
        // and writes it again, whatever other accounts' keys claim; one
        // whose presence may have lapsed looks for a successor first
        // (keep_owned).
        if (room.room.owner != settings_.id || room.out) {
            continue;
        }
        DirectoryEvent e;
        e.lobby = lobby;
        ++room.room.version;
        if (write(room)) {
            e.kind = DirectoryEvent::restored;
        } else {
            e.kind = DirectoryEvent::not_restored;
            e.text =
                directory_.healthy() ? "the directory refused it" : "the directory was lost again";
        }
        post(std::move(e));
    }
}

}  // namespace platform::online
