// The networked backend's directory worker: one thread that owns the
// directory connection and does all of its traffic, so the game thread
// never waits on the directory, whatever it does (down, stalled, slow).
// The game thread hands orders over (order(), a bounded queue) and
// membership requests (request(), one pending state per requester, so
// repeats coalesce) and takes events back (take()) once a frame; all only
// lock a queue. The worker connects and reconnects (every second while
// unreachable; a refusal once online play has started, of the login, the
// library or the presence, is an outage too, retried less and less often
// up to retry_max_ms), keeps this member's presence fresh (checked between
// any two directory calls, so it never waits behind orders or room
// writes), keeps the room this account hosts (admitting members into an
// open room only, all requests of a pass in one write; dropping members
// whose presence lapsed or names other rooms than this one; writing it
// again when the directory lost it), and polls the rooms it was told to
// track at their owners' keys. This member's presence names the rooms it is
// in, written again as soon as they change, so an owner drops a member that
// left even when every leave datagram was lost. A join of a room this
// member left counts only on admission that follows the leave: a room that
// lists it is taken as admission once it confirmed an offer for this
// request, or once it read the room without it since the request.
// When a room's owner is gone (its presence lapsed, or it no longer holds
// the room), every member names the same successor: the first member in
// join order, past the owners already gone, whose presence lives. The
// successor first reads the later members' keys (one of them may hold the
// room already, having passed it over) and then writes the room under its
// own account (same id, data and members); the others follow it there. A
// successor that has not taken the room within pass_over_ms is passed
// over. A member whose own presence may have lapsed (its refresh came
// later than a presence lasts, less a margin) is out of the succession of
// the rooms it was in until it joins again: it follows whoever holds them,
// and an owner in that state first looks for a successor holding its room.
// An owner whose presence lived keeps its own room, whatever other
// accounts' keys claim.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/online/redis/online_directory.h"

namespace platform::online {

struct DirectoryOrder {
    enum Kind { create, list, join, leave, set_data, lookup } kind = lookup;
    std::uint64_t sequence = 0;  // set by order()
    std::uint64_t call = 0;
    std::uint64_t lobby = 0;
    std::uint64_t holder = 0;  // join: whose keys hold the room
    int max_members = 0;
    std::vector<LobbyFilter> filters;
    std::string key, value;
    std::vector<std::uint64_t> ids;
};

struct DirectoryEvent {
    enum Kind {
        up,             // connected (first time or again)
        down,           // the directory was lost or refuses us: outage says how, text why
        created,        // call, lobby (0: failed), snapshot
        listed,         // call, lobbies (reachable false: the list failed)
        entered,        // call, lobby, response, snapshot
        changed,        // snapshot of a tracked lobby; response 1: ask its owner to admit
                        // this member again (left out after an outage)
        gone,           // lobby no longer exists
        looked_up,      // answers
        malformed,      // text names the record
        repaired,       // text names a key the directory's functions replaced
        restored,       // lobby re-created after the directory came back
        not_restored,   // lobby could not be re-created (text says why)
        refused_write,  // the directory refused a write for its memory ceiling: text
        refused_join,   // lobby, member: not admitted; response the enter response to tell it
        ended           // online play cannot go on (refused at the start, account taken):
                        // text says why; response 1 once online play had started
    } kind = up;
    // How the directory is away (down events).
    enum Outage { unreachable, login_refused, library_unusable, presence_refused };
    Outage outage = unreachable;
    std::uint64_t call = 0;
    std::uint64_t lobby = 0;
    std::uint64_t member = 0;
    int response = 0;
    bool reachable = true;
    std::uint64_t orders_done = 0;  // the last order carried out before this event
    LobbySnapshot snapshot;
    std::vector<LobbySnapshot> lobbies;
    std::vector<LookupAnswer> answers;
    std::string text;
};

struct WorkerSettings {
    std::string host;
    std::uint16_t port = 6379;
    std::string prefix;
    std::uint32_t timeout_ms = 2000;
    std::uint64_t id = 0;
    std::string name;
    std::string user, password;  // the directory's login (no AUTH without a password)
    PresenceKey key{};
    Endpoint endpoint;  // address 0: the local address of the directory connection
    std::uint32_t epoch = 0;
    // A member whose program is gone leaves its lobbies (the owner moves on)
    // within this, well inside the 601 frames (10 s) that the others wait for
    // a silent host before they give it up; refreshed every third of it.
    std::uint32_t presence_ttl_ms = 6000;
    std::uint32_t poll_ms = 100;
    std::uint32_t retry_ms = 1000;
    // A refusal is tried again after retry_ms, then twice as long each
    // time, up to this.
    std::uint32_t retry_max_ms = 8000;
    // A join not admitted by the room's owner in this time fails.
    std::uint32_t join_timeout_ms = 4000;
    // A successor whose presence lives but that has not taken the room in
    // this time is passed over. A host's presence lapses at most
    // presence_ttl_ms after its program went, so the room has moved within
    // that, a poll and this, well inside the 601 frames (10 s) the members
    // wait for a silent host.
    std::uint32_t pass_over_ms = 2000;
};

class DirectoryWorker {
public:
    explicit DirectoryWorker(WorkerSettings settings);
    // Leaves the tracked lobbies and removes the presence when the
    // directory is reachable, then joins the thread.
    ~DirectoryWorker();
    DirectoryWorker(const DirectoryWorker&) = delete;
    DirectoryWorker& operator=(const DirectoryWorker&) = delete;

    // Waits (at start only, never in a frame) for the outcome of the first
    // connection attempt, at most `timeout_ms`; true when it connected.
    bool wait_first_attempt(std::uint32_t timeout_ms);
    // Orders waiting at most; past this an order is refused.
    static constexpr std::size_t kMaxOrders = 1024;
    // Requesters with a membership request pending at most.
    static constexpr std::size_t kMaxRequests = 256;
    // Returns the order's sequence number; 0 when the queue is full and the
    // order was refused (an order that is not `bounded`, a leave, is always
    // taken: the game makes one a room).
    std::uint64_t order(DirectoryOrder order, bool bounded = true);
    // Asks the owner's worker to admit `member` into (or dismiss it from)
    // `lobby`: one pending state per member, the latest request replacing
    // an earlier one; false when too many members have requests pending.
    bool request(std::uint64_t lobby, std::uint64_t member, bool admit);
    // This member confirmed its owner's offer for the join ordered with
    // `call`: a room that lists it from now on is its admission.
    void confirmed(std::uint64_t lobby, std::uint64_t call);
    std::vector<DirectoryEvent> take();
    // A member admitted this recently is not dropped for its presence
    // naming other rooms: it names this one once it has read its admission.
    static constexpr std::uint32_t kAdmitGraceMs = 3000;
    // Lobby reads that found a change (a member list read), so far.
    std::uint64_t lobby_reads() const { return lobby_reads_.load(); }
    // The endpoint registered (address filled in once connected).
    Endpoint registered_endpoint() const;
    // Milliseconds since the presence was last registered or refreshed with
    // success (since the worker started, before the first time). Any thread.
    std::uint32_t presence_age_ms() const;

private:
    // The worker's own clock (real time, whatever the game's clock is).
    static std::uint32_t now_ms();
    void run();
    void connect();
    void attempt();
    void went_down();
    // A refusal: the end of online play at the start, an outage after it.
    void refused(DirectoryEvent::Outage outage, const std::string& why,
                 const std::string& at_start);
    void outage(DirectoryEvent::Outage outage, const std::string& why);
    void end(const std::string& why);
    void carry_out(DirectoryOrder& order, DirectoryEvent& e);
    // Refreshes the presence when it is due or the rooms it names changed
    // (cheap when neither); called between directory calls.
    void refresh_presence();
    // The rooms this member is in, as its presence names them.
    std::vector<std::uint64_t> rooms_in() const;
    // Whether this member's presence surely lived all along: its last
    // successful refresh was sent less than a presence lasts ago, less a
    // margin. Otherwise it may have lapsed.
    bool presence_fresh(std::uint32_t now) const;
    // This member's presence may have lapsed: it is out of the succession
    // of every room it is in.
    void leave_succession();
    void poll();
    void post(DirectoryEvent event);
    // Each text once (a bounded number of them).
    void report_once(std::map<std::string, bool>& seen, DirectoryEvent::Kind kind,
                     const std::string& what);
    void report_malformed(const std::string& what);
    void report_repairs();
    void report_memory();
    bool in_grace(std::uint32_t now) const;

    // Rooms (online_worker_rooms.cpp).
    struct Tracked;
    // The room this account hosts with this id, or null.
    Tracked* owned(std::uint64_t lobby);
    void create(DirectoryOrder& order, DirectoryEvent& e);
    void list(DirectoryOrder& order, DirectoryEvent& e);
    struct PendingJoin;
    // False while the join waits for the owner's word.
    bool settle_join(std::uint64_t lobby, PendingJoin& join, DirectoryEvent& e);
    void post_changed(const LobbySnapshot& room, int response = 0);
    // The members whose presence lives, in their order (this member counts
    // as live); nullopt when the directory did not answer.
    std::optional<std::vector<std::uint64_t>> live_members(
        const std::vector<std::uint64_t>& members);
    // Writes the room this account hosts; false when refused or unreachable.
    bool write(Tracked& room);
    struct Request {
        std::uint64_t lobby = 0;
        bool admit = false;
    };
    // A pass's membership requests, each room written once.
    void apply_requests(const std::map<std::uint64_t, Request>& requests);
    // Has the backend tell `member` at once, over the peer link, that its
    // join of `lobby` is refused (with an enter response).
    void refuse_join(std::uint64_t lobby, std::uint64_t member, int response);
    // Why a member may not be admitted to `room` now (an enter response),
    // or 0 when it may.
    int refusal(const LobbySnapshot& room) const;
    // While an owner's hold is contested (it took the room by succession,
    // or came back after its presence may have lapsed), a later member
    // holding the room wins: this member follows it. True when it did.
    bool yield_to_later(Tracked& room, std::uint32_t now);
    void keep_owned(Tracked& room, std::uint32_t now);
    // The owned room's members that stay: those whose presence lives and
    // names this room (or none known, or that were admitted lately); false
    // when the directory did not answer.
    bool members_staying(Tracked& room, std::uint32_t now, std::vector<std::uint64_t>* stay);
    void follow(Tracked& room, std::uint32_t now);
    void succeed(Tracked& room, std::uint32_t now);
    void poll_joins(std::uint32_t now);
    void restore_rooms();

    WorkerSettings settings_;
    Directory directory_;
    // The queues, shared with the game thread.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable settled_;
    bool attempted_once_ = false;
    bool first_up_ = false;
    std::deque<DirectoryOrder> orders_;
    std::map<std::uint64_t, Request> requests_;  // member -> its latest request
    std::vector<std::pair<std::uint64_t, std::uint64_t>> confirmed_;  // lobby, call
    std::vector<DirectoryEvent> events_;
    bool stop_ = false;
    bool ended_ = false;  // the worker stops trying (login refused, account taken)
    std::uint64_t next_sequence_ = 1;
    Endpoint registered_;
    // The worker's own state.
    bool connected_ = false;
    bool ever_connected_ = false;
    bool down_reported_ = false;
    DirectoryEvent::Outage down_kind_ = DirectoryEvent::unreachable;
    std::uint32_t retry_delay_ms_ = 0;
    std::uint64_t done_ = 0;
    std::uint32_t last_attempt_ms_ = 0;
    std::uint32_t last_presence_ms_ = 0;
    // When the last successful registration or refresh was sent.
    std::uint32_t presence_sent_ms_ = 0;
    std::uint32_t last_poll_ms_ = 0;
    std::uint32_t reconnected_ms_ = 0;
    bool reconnected_ = false;
    bool attempted_ = false;
    bool presence_logged_ = false;
    // The rooms the presence named when it was last written.
    std::vector<std::uint64_t> named_rooms_;
    bool memory_reported_ = false;
    // The rooms this member is in (the one it hosts among them).
    struct Tracked {
        LobbySnapshot room;
        // Owners found gone, in the order they went; never followed again.
        std::vector<std::uint64_t> gone;
        // Since when the successor named has not held the room (0: not waiting).
        std::uint32_t waiting_since = 0;
        std::uint32_t last_rejoin_ms = 0;
        // This member's presence may have lapsed since it joined: it takes
        // no part in the succession (names itself nobody's successor).
        // Back in once its owner, live, writes it into the room again.
        bool out = false;
        std::uint64_t out_version = 0;
        // Since when this owner's hold is contested (0: it is not), and the
        // members after it in the order it took the room with.
        std::uint32_t contested_ms = 0;
        std::vector<std::uint64_t> later;
        // The owner's: when each member was admitted lately.
        std::map<std::uint64_t, std::uint32_t> admitted_ms;
    };
    std::map<std::uint64_t, Tracked> tracked_;
    struct PendingJoin {
        std::uint64_t call = 0;
        std::uint64_t holder = 0;
        std::uint32_t since = 0;
        // A room read since the request left this member out (its last
        // leave was applied), or this member confirmed an offer for it.
        bool seen_without = false;
        bool confirmed = false;
    };
    std::map<std::uint64_t, PendingJoin> joins_;
    // Rooms this member left (bounded): a join of one again counts only on
    // admission that follows the leave.
    std::set<std::uint64_t> left_rooms_;
    // Where the next list request goes on through the roster.
    std::uint32_t roster_cursor_ = 0;
    std::uint32_t serial_ = 0;
    std::map<std::string, bool> malformed_seen_;
    std::map<std::string, bool> repairs_seen_;
    std::atomic<std::uint64_t> lobby_reads_{0};
    std::atomic<std::uint32_t> presence_ok_ms_{0};
    std::thread thread_;
};

}  // namespace platform::online
