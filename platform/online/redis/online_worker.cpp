#include "platform/online/redis/online_worker.h"

#include "platform/online/online_ids.h"

#include <algorithm>
#include <chrono>

namespace platform::online {

namespace {

// How long a re-created room's members are not pruned: long enough for
// every member to reconnect and register its presence again.
std::uint32_t grace_ms(const WorkerSettings& s) {
    return s.presence_ttl_ms + 2 * s.retry_ms;
}

// Malformed records reported once each; past this many, no more are told.
constexpr std::size_t kMaxMalformedRemembered = 1024;

}  // namespace

std::uint32_t DirectoryWorker::now_ms() {
    using namespace std::chrono;
    return std::uint32_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DirectoryWorker::DirectoryWorker(WorkerSettings settings)
    : settings_(std::move(settings)),
      directory_(settings_.host, settings_.port, settings_.prefix, settings_.timeout_ms),
      registered_(settings_.endpoint),
      retry_delay_ms_(settings_.retry_ms) {
    presence_ok_ms_ = now_ms();
    directory_.set_login(settings_.user, settings_.password);
    thread_ = std::thread([this] { run(); });
}

DirectoryWorker::~DirectoryWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::uint64_t DirectoryWorker::order(DirectoryOrder order, bool bounded) {
    std::uint64_t sequence = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (bounded && orders_.size() >= kMaxOrders) {
            return 0;
        }
        sequence = order.sequence = next_sequence_++;
        orders_.push_back(std::move(order));
    }
    wake_.notify_all();
    return sequence;
}

bool DirectoryWorker::request(std::uint64_t lobby, std::uint64_t member, bool admit) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (requests_.size() >= kMaxRequests && !requests_.count(member)) {
            return false;
        }
        requests_[member] = {lobby, admit};
    }
    wake_.notify_all();
    return true;
}

void DirectoryWorker::confirmed(std::uint64_t lobby, std::uint64_t call) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (confirmed_.size() < kMaxRequests) {
            confirmed_.emplace_back(lobby, call);
        }
    }
    wake_.notify_all();
}

std::vector<DirectoryEvent> DirectoryWorker::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<DirectoryEvent> out;
    out.swap(events_);
    return out;
}

Endpoint DirectoryWorker::registered_endpoint() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return registered_;
}

std::uint32_t DirectoryWorker::presence_age_ms() const {
    return now_ms() - presence_ok_ms_.load();
}

void DirectoryWorker::post(DirectoryEvent event) {
    event.orders_done = done_;
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
}

void DirectoryWorker::report_once(std::map<std::string, bool>& seen, DirectoryEvent::Kind kind,
                                  const std::string& what) {
    if (seen.count(what) || seen.size() >= kMaxMalformedRemembered) {
        return;
    }
    seen[what] = true;
    DirectoryEvent e;
    e.kind = kind;
    e.text = what;
    post(std::move(e));
}

void DirectoryWorker::report_repairs() {
    for (const std::string& what : directory_.take_repairs()) {
        report_once(repairs_seen_, DirectoryEvent::repaired, what);
    }
}

void DirectoryWorker::report_malformed(const std::string& what) {
    report_once(malformed_seen_, DirectoryEvent::malformed, what);
}

void DirectoryWorker::report_memory() {
    const std::string why = directory_.take_memory_refusal();
    if (!why.empty() && !memory_reported_) {
        memory_reported_ = true;
        DirectoryEvent e;
        e.kind = DirectoryEvent::refused_write;
        e.text = why;
        post(std::move(e));
    }
}

bool DirectoryWorker::in_grace(std::uint32_t now) const {
    return reconnected_ && now - reconnected_ms_ < grace_ms(settings_);
}

// [SECTION] The loop

void DirectoryWorker::run() {
    for (;;) {
        std::deque<DirectoryOrder> orders;
        std::map<std::uint64_t, Request> requests;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> confirmed;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(10), [this] {
                return stop_ || !orders_.empty() || !requests_.empty() || !confirmed_.empty();
            });
            if (stop_) {
                break;
            }
            orders.swap(orders_);
            requests.swap(requests_);
            confirmed.swap(confirmed_);
        }
        const std::uint32_t now = now_ms();
        if (!connected_ && !ended_ && (!attempted_ || now - last_attempt_ms_ >= retry_delay_ms_)) {
            attempted_ = true;
            last_attempt_ms_ = now;
            connect();
        }
        for (DirectoryOrder& order : orders) {
            refresh_presence();
            done_ = order.sequence;
            DirectoryEvent e;
            carry_out(order, e);
            if (e.kind != DirectoryEvent::up) {
                post(std::move(e));
            }
        }
        // After the orders: a confirmation may come with its join's order.
        for (const auto& [lobby, call] : confirmed) {
            auto join = joins_.find(lobby);
            if (join != joins_.end() && join->second.call == call) {
                join->second.confirmed = true;
            }
        }
        refresh_presence();
        apply_requests(requests);
        refresh_presence();
        if (connected_) {
            poll();
        }
        if (connected_ && !directory_.healthy()) {
            went_down();
        }
        report_repairs();
        report_memory();
    }
    // Leaving: only when the directory answers, so a dead one costs nothing.
    // The rooms this member is in drop it with its presence.
    if (connected_ && directory_.healthy()) {
        for (const auto& [lobby, room] : tracked_) {
            if (room.room.owner == settings_.id) {
                directory_.drop_room(settings_.id, lobby);
            }
        }
        directory_.remove_presence(settings_.id, settings_.epoch, settings_.key);
    }
}

void DirectoryWorker::connect() {
    attempt();
    std::lock_guard<std::mutex> lock(mutex_);
    attempted_once_ = true;
    first_up_ = first_up_ || connected_;
    settled_.notify_all();
}

bool DirectoryWorker::wait_first_attempt(std::uint32_t timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    settled_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                      [this] { return attempted_once_; });
    return first_up_;
}

void DirectoryWorker::attempt() {
    std::string error;
    if (!directory_.connect(&error)) {
        const std::string where =
            "QZ_ONLINE_DIRECTORY_PASSWORD" +
            std::string(settings_.user.empty() ? "" : ", QZ_ONLINE_DIRECTORY_USER");
        switch (directory_.failure()) {
            case Directory::Failure::login:
                refused(DirectoryEvent::login_refused, error,
                        "the lobby directory refused the login (" + where + "): " + error +
                            "; online play does not start");
                return;
            case Directory::Failure::library:
                refused(DirectoryEvent::library_unusable, error,
                        "the lobby directory cannot be used: " + error +
                            "; online play does not start");
                return;
            default:
                outage(DirectoryEvent::unreachable, error);
                return;
        }
    }
    Endpoint endpoint = settings_.endpoint;
    if (endpoint.address == 0) {
        if (const auto local = directory_.local_address()) {
            endpoint.address = local->address;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        registered_ = endpoint;
    }
    std::uint32_t taken_ms = 0;
    std::string why;
    const std::uint32_t sent = now_ms();
    named_rooms_ = rooms_in();
    const Directory::PresenceResult presence = directory_.register_presence(
        settings_.id, endpoint, settings_.epoch, settings_.key, settings_.name,
        settings_.presence_ttl_ms, &taken_ms, &why, &named_rooms_);
    const std::string account = "account " + std::to_string(account_of(settings_.id));
    if (presence == Directory::PresenceResult::taken) {
        end(account +
            (ever_connected_ ? " is now online from another program; "
                               "online play ends"
                             : " is already online from another program "
                               "(its presence lasts another ") +
            (ever_connected_ ? ""
                             : std::to_string((taken_ms + 999) / 1000) +
                                   " s unless refreshed; QZ_ONLINE_ACCOUNT picks another); "
                                   "online play does not start"));
        return;
    }
    if (presence == Directory::PresenceResult::forbidden) {
        const std::string user =
            "directory user " + (settings_.user.empty() ? std::string("default") : settings_.user);
        refused(DirectoryEvent::presence_refused, user + " may not write " + account + ": " + why,
                user + " does not own " + account + " (" + why +
                    "); QZ_ONLINE_DIRECTORY_USER and QZ_ONLINE_ACCOUNT must name the same "
                    "player; online play does not start");
        return;
    }
    if (presence != Directory::PresenceResult::registered) {
        outage(DirectoryEvent::unreachable, directory_.healthy()
                                                ? "the directory refused this member's presence"
                                                : directory_.connection_error());
        return;
    }
    // A program on the default user's (a developer's own) directory puts
    // its account in the roster itself; a player's user may not, and its
    // account is there from the set-up tool.
    if (!account_of_user(settings_.user)) {
        directory_.enroll(settings_.id);
    }
    // Back after an outage longer than a presence lasts: this member may
    // have been passed over meanwhile.
    if (ever_connected_ && !presence_fresh(sent)) {
        leave_succession();
    }
    presence_sent_ms_ = sent;
    connected_ = true;
    down_reported_ = false;
    retry_delay_ms_ = settings_.retry_ms;
    last_presence_ms_ = last_poll_ms_ = now_ms();
    presence_ok_ms_ = last_presence_ms_;
    DirectoryEvent e;
    e.kind = DirectoryEvent::up;
    e.response = ever_connected_ ? 1 : 0;
    post(std::move(e));
    if (ever_connected_) {
        reconnected_ = true;
        reconnected_ms_ = now_ms();
        restore_rooms();
        // Versions seen before the outage say nothing about a directory
        // that restarted: every tracked lobby is read afresh.
        for (auto& [lobby, room] : tracked_) {
            if (room.room.owner != settings_.id) {
                room.room.version = 0;
            }
        }
    }
    ever_connected_ = true;
}

void DirectoryWorker::refused(DirectoryEvent::Outage kind, const std::string& why,
                              const std::string& at_start) {
    if (!ever_connected_) {
        end(at_start);
        return;
    }
    // Once online play runs, a refusal (a changed password, a removed user,
    // a library taken away) is the directory being away: the match goes on
    // over its peer links, and the login is tried again less and less often.
    outage(kind, why);
    retry_delay_ms_ = std::min(settings_.retry_max_ms, 2 * retry_delay_ms_);
}

void DirectoryWorker::outage(DirectoryEvent::Outage kind, const std::string& why) {
    connected_ = false;
    // Joins waiting for their owner's word fail with the directory.
    for (const auto& [lobby, join] : joins_) {
        DirectoryEvent e;
        e.kind = DirectoryEvent::entered;
        e.call = join.call;
        e.lobby = lobby;
        e.response = 5;
        post(std::move(e));
    }
    joins_.clear();
    if (kind == DirectoryEvent::unreachable) {
        retry_delay_ms_ = settings_.retry_ms;
    }
    // Said once per outage, and again only when its cause changes.
    if (!down_reported_ || down_kind_ != kind) {
        down_reported_ = true;
        down_kind_ = kind;
        DirectoryEvent e;
        e.kind = DirectoryEvent::down;
        e.outage = kind;
        e.text = why;
        post(std::move(e));
    }
}

void DirectoryWorker::end(const std::string& why) {
    // The account (or the login) is not ours: nothing more is done in its
    // name, not even leaving lobbies or removing the presence.
    ended_ = true;
    connected_ = false;
    tracked_.clear();
    joins_.clear();
    DirectoryEvent e;
    e.kind = DirectoryEvent::ended;
    e.text = why;
    e.response = ever_connected_ ? 1 : 0;
    post(std::move(e));
}

void DirectoryWorker::went_down() {
    last_attempt_ms_ = now_ms();
    // The server's own words (a connection it closed, a timeout).
    const std::string error = directory_.connection_error();
    outage(DirectoryEvent::unreachable,
           "the connection was lost" + (error.empty() ? std::string() : " (" + error + ")"));
}

// [SECTION] Orders

void DirectoryWorker::carry_out(DirectoryOrder& order, DirectoryEvent& e) {
    const bool up = connected_ && directory_.healthy();
    e.call = order.call;
    e.lobby = order.lobby;
    switch (order.kind) {
        case DirectoryOrder::create:
            create(order, e);
            return;
        case DirectoryOrder::list:
            list(order, e);
            return;
        case DirectoryOrder::join:
            if (!up) {
                e.kind = DirectoryEvent::entered;
                e.response = 5;
                return;
            }
            {
                PendingJoin join{order.call, order.holder, now_ms()};
                // Without a leave of that room before, any room that lists
                // this member admitted it (one written by a successor, say).
                join.seen_without = !left_rooms_.count(order.lobby);
                if (!settle_join(order.lobby, join, e)) {
                    joins_[order.lobby] = join;
                    e.kind = DirectoryEvent::up;  // nothing to tell yet
                }
            }
            return;
        case DirectoryOrder::leave:
            joins_.erase(order.lobby);
            if (left_rooms_.size() >= kMaxOrders) {
                left_rooms_.erase(left_rooms_.begin());
            }
            left_rooms_.insert(order.lobby);
            if (Tracked* room = owned(order.lobby); room && up) {
                directory_.drop_room(settings_.id, order.lobby);
            }
            tracked_.erase(order.lobby);
            e.kind = DirectoryEvent::up;
            return;
        case DirectoryOrder::set_data:
            if (Tracked* room = owned(order.lobby)) {
                // Kept in the worker's copy too, so a re-created room has it.
                room->room.data[order.key] = order.value;
                ++room->room.version;
                write(*room);
            }
            e.kind = DirectoryEvent::up;
            return;
        case DirectoryOrder::lookup:
            e.kind = DirectoryEvent::looked_up;
            e.answers = up ? directory_.lookup_many(order.ids) : std::vector<LookupAnswer>{};
            if (!up) {
                for (std::uint64_t id : order.ids) {
                    e.answers.push_back(LookupAnswer{id, std::nullopt, false, false});
                }
            }
            for (const LookupAnswer& a : e.answers) {
                if (a.malformed) {
                    report_malformed("member " + std::to_string(a.id));
                }
            }
            return;
    }
}

// [SECTION] Upkeep

void DirectoryWorker::leave_succession() {
    for (auto& [lobby, room] : tracked_) {
        room.out = true;
        room.out_version = room.room.version;
    }
}

bool DirectoryWorker::presence_fresh(std::uint32_t now) const {
    // The margin covers the time a refresh takes to reach the directory
    // and the two clocks running apart a little.
    const std::uint32_t ttl = settings_.presence_ttl_ms;
    return now - presence_sent_ms_ < ttl - ttl / 6;
}

std::vector<std::uint64_t> DirectoryWorker::rooms_in() const {
    std::vector<std::uint64_t> rooms;
    for (const auto& [lobby, room] : tracked_) {
        if (!room.room.members.empty()) {
            rooms.push_back(lobby);
        }
    }
    return rooms;
}

void DirectoryWorker::refresh_presence() {
    const std::uint32_t now = now_ms();
    if (!connected_) {
        return;
    }
    // The rooms it names change at once: an owner drops a member whose
    // presence names other rooms, so a lost leave costs nothing.
    std::vector<std::uint64_t> rooms = rooms_in();
    if (now - last_presence_ms_ < settings_.presence_ttl_ms / 3 && rooms == named_rooms_) {
        return;
    }
    last_presence_ms_ = now;
    named_rooms_ = rooms;
    // Later than a presence lasts (the program stalled, or the directory
    // did), or the presence is gone (the directory lost it): the others may
    // have passed this member over. It takes no room by succession until it
    // joins again.
    const auto held = directory_.alive({settings_.id});
    const bool lapsed = !presence_fresh(now) || (held && !held->front());
    const Endpoint endpoint = registered_endpoint();
    std::string why;
    const Directory::PresenceResult result = directory_.register_presence(
        settings_.id, endpoint, settings_.epoch, settings_.key, settings_.name,
        settings_.presence_ttl_ms, nullptr, &why, &rooms);
    if (result == Directory::PresenceResult::taken) {
        end("this account is now online from another program; online play ends");
        return;
    }
    if (result == Directory::PresenceResult::forbidden) {
        // The user's rights changed under it: away until a login works again.
        last_attempt_ms_ = now;
        refused(DirectoryEvent::presence_refused,
                "directory user " +
                    (settings_.user.empty() ? std::string("default") : settings_.user) +
                    " may no longer write this member's presence: " + why,
                "");
        return;
    }
    const bool ok = result == Directory::PresenceResult::registered;
    if (ok) {
        if (lapsed) {
            leave_succession();
        }
        presence_ok_ms_ = now;
        presence_sent_ms_ = now;
    }
    if (!ok && directory_.healthy() && !presence_logged_) {
        presence_logged_ = true;
        report_malformed("presence of this member (the refresh was refused)");
    }
}

void DirectoryWorker::poll() {
    const std::uint32_t now = now_ms();
    if (now - last_poll_ms_ < settings_.poll_ms) {
        return;
    }
    last_poll_ms_ = now;
    poll_joins(now);
    for (auto it = tracked_.begin(); it != tracked_.end() && directory_.healthy();) {
        refresh_presence();
        if (!connected_) {
            return;  // refused or ended meanwhile
        }
        Tracked& room = it->second;
        if (room.room.owner == settings_.id) {
            keep_owned(room, now);
        } else {
            follow(room, now);
        }
        // A room whose every member is gone is dropped by follow().
        it = room.room.members.empty() ? tracked_.erase(it) : std::next(it);
    }
}

}  // namespace platform::online
