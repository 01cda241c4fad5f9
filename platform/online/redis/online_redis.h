// The networked backend, the one a player uses: lobbies in one Redis server,
// the lobby directory (hiredis, online_directory.h), packets over UDP
// straight between the members' endpoints (online_udp.h), and all directory
// traffic on a worker thread (online_worker.h), so a frame never waits on it.
// Configured by environment (NetworkConfig::from_environment); the settings
// are tabled in the README ("Online play").
// Differs from the platform it stands in for:
//   - no NAT traversal: the members must reach each other's UDP endpoints
//   - a join is admitted by the room's owner over the peer link
//     (online_control.h), into an open room only (not locked for a match,
//     not full), and only while the joiner still waits; a gone owner's
//     successor is found by a rule every member computes alike
//   - requests to a room's owner cost their sender: each sender may make
//     a few a second (kControlBurst, kControlPerSecond), the rest dropped
//   - sessions only from members of a joined lobby, ids sent to or found
//     hosting, and (while hosting an open room) searchers; a refused
//     stranger's packets are held 2 s in case a lobby copy names it, then
//     dropped. While this member hosts a room locked for its match, game
//     packets of anyone the room did not have as a member since it was
//     locked are dropped before their code is checked, and counted (said
//     at shutdown); their join and leave requests are still answered
//   - an owner may take a member out of its room (remove_lobby_member), as
//     the game's session does with one it stopped hearing
//   - achievements are kept in memory only, not across runs
//   - no directory configured: offline, logged on as the local user; lobby
//     orders deliver their failure results and sends fail
//   - an account taken by another program ends online play (event 1,
//     failure()), for a program in a room once it leaves the room
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/online/online_common.h"
#include "platform/online/online_inbox.h"
#include "platform/online/redis/online_control.h"
#include "platform/online/redis/online_datagram.h"
#include "platform/online/redis/online_registry.h"

namespace platform::online {

struct NetworkConfig {
    std::string directory_host;  // empty: offline
    std::uint16_t directory_port = 6379;
    std::string directory_user;      // empty: the default user
    std::string directory_password;  // empty: no AUTH
    std::uint32_t account = 1;       // 0: a random one, picked at construction
    std::string name = "Player";
    std::string bind_host;  // empty: the local address of the directory connection
    std::uint16_t bind_port = 0;
    std::string language = "english";
    std::vector<std::string> achievements;
    // A member whose program is gone leaves its lobbies (the owner moves on)
    // within this, well inside the 601 frames (10 s) that the others wait for
    // a silent host before they give it up; refreshed every third of it.
    std::uint32_t presence_ttl_ms = 6000;
    std::uint32_t directory_timeout_ms = 2000;
    // The UDP socket's receive buffer asked for: a frame's worth of a flood
    // (thousands of small datagrams) fits while the game draws. A system
    // that grants less is named once on stdout.
    std::size_t receive_buffer_bytes = 4u << 20;
    // Keys are prefixed so that tests (or two games) can share one server.
    std::string key_prefix = "vk:";

    static NetworkConfig from_environment();
};

class DirectoryWorker;
struct DirectoryEvent;
class UdpLink;

// Not final: the tests' modified program derives from it to alter what one
// member sends (tests/proj/demo_online/cheat); the program itself never does.
class NetworkedBackend : public CommonBackend {
public:
    explicit NetworkedBackend(NetworkConfig config);
    ~NetworkedBackend() override;

    bool offline() const { return config_.directory_host.empty(); }
    const NetworkConfig& config() const { return config_; }

    // Binds the UDP endpoint and starts the directory worker, which
    // connects and registers this member's presence; waits for that first
    // attempt (the start only). False (with the reason printed and kept in
    // failure()) when the endpoint cannot be bound, or the directory cannot
    // be reached or refuses the login or this account.
    bool init() override;
    void shutdown() override;
    bool logged_on() override { return started_; }
    std::uint64_t own_id() override { return id_; }
    const char* persona_name() override { return config_.name.c_str(); }
    const char* game_language() override { return config_.language.c_str(); }
    std::uint32_t presence_age_ms() override;
    std::uint32_t presence_ttl_ms() override { return config_.presence_ttl_ms; }
    void run_callbacks() override;

    bool send_p2p_packet(std::uint64_t to, const void* data, std::uint32_t size, int send_type,
                         int channel) override;
    bool is_p2p_packet_available(std::uint32_t* size, int channel) override;
    bool read_p2p_packet(void* buffer, std::uint32_t capacity, std::uint32_t* bytes_read,
                         std::uint64_t* sender, int channel) override;
    bool accept_p2p_session(std::uint64_t remote) override;
    bool close_p2p_session(std::uint64_t remote) override;

    CallHandle create_lobby(int lobby_type, int max_members) override;
    void add_lobby_list_string_filter(const char* key, const char* value,
                                      LobbyComparison comparison) override;
    CallHandle request_lobby_list() override;
    std::uint64_t get_lobby_by_index(int index) override;
    CallHandle join_lobby(std::uint64_t lobby) override;
    void leave_lobby(std::uint64_t lobby) override;
    int get_num_lobby_members(std::uint64_t lobby) override;
    std::uint64_t get_lobby_member_by_index(std::uint64_t lobby, int member) override;
    std::uint64_t get_lobby_owner(std::uint64_t lobby) override;
    bool set_lobby_data(std::uint64_t lobby, const char* key, const char* value) override;
    const char* get_lobby_data(std::uint64_t lobby, const char* key) override;
    bool remove_lobby_member(std::uint64_t lobby, std::uint64_t member) override;

    // Datagrams refused by the size, code, source, session and sequence checks.
    std::uint64_t dropped_datagrams() const { return dropped_datagrams_ + receiver_.dropped(); }
    const DatagramDrops& datagram_drops() const { return receiver_.drops(); }
    // The UDP endpoint registered for this member (after init), and its session.
    Endpoint endpoint() const;
    std::uint32_t epoch() const { return epoch_; }
    // Why the last init failed or online play ended ("" when it did not).
    const std::string& failure() const { return failure_; }
    // For tests that play an attacker on the path: sends bytes as they are
    // from this member's own UDP socket (so with its source address).
    bool send_raw_datagram(const Endpoint& to, const void* bytes, std::size_t size);
    // Ids handed to the directory worker for lookup so far.
    std::uint64_t lookups_asked() const { return lookups_asked_; }
    // Lobby reads that found a change, so far.
    std::uint64_t lobby_reads() const;
    // Other members' registrations held (bounded).
    std::size_t cached_registrations() const { return peers_.size(); }
    // The receive buffer the system granted the UDP socket (0 before init).
    std::size_t receive_buffer() const;
    // This session's public key, as its presence publishes it.
    const PresenceKey& public_key() const { return keys_.public_key; }
    // Pair keys derived so far this session (each peer session once).
    std::uint64_t pair_key_derivations() { return receiver_.pair_keys().derivations(); }
    // Session requests refused so far (from no lobby member and no one expected).
    std::uint64_t refused_sessions() const { return refused_sessions_; }
    // Requests to a room's owner dropped so far for their sender's rate.
    std::uint64_t dropped_requests() const { return dropped_requests_; }
    // Code checks of datagrams made so far (each costs a cryptographic check).
    std::uint64_t datagram_checks() const { return receiver_.checks(); }
    // For tests that lose a member's leave on the way: its leave notices to
    // room owners are not sent.
    void lose_leaves(bool lose) { lose_leaves_ = lose; }

    // Requests to a room's owner a sender may make at once, and a second
    // after that: a joiner asks twice a second and confirms as often, a
    // leaver says so three times.
    static constexpr double kControlBurst = 8;
    static constexpr double kControlPerSecond = 4;

private:
    bool active() override { return started_; }
    // Peer links are up (also while a taken account's room plays out).
    bool online() const { return started_ && udp_ != nullptr; }
    // Directory orders are carried out (not once the account is taken).
    bool ordering() const { return online() && worker_ != nullptr; }
    void receive_datagrams(std::uint32_t now);
    void handle(DirectoryEvent& event, std::uint32_t now);
    void answered(std::uint64_t id, std::uint32_t now);
    void store(const LobbySnapshot& snapshot, std::uint64_t orders_done);
    void report_new_owner(std::uint64_t lobby, std::uint64_t owner);
    void repin();
    bool transmit(std::uint64_t to, const Registration& peer, const std::uint8_t* data,
                  std::uint32_t size, bool control = false);
    // A request to a room's owner (online_control.h); dropped while its
    // key is not known yet (the lookup is asked for).
    void send_control(std::uint64_t to, ControlKind kind, std::uint64_t lobby,
                      std::uint32_t word = 0);
    void knock(std::uint32_t now);
    void on_control(std::uint64_t sender, const std::uint8_t* payload, std::uint32_t size);
    // Whether `sender` may make another request now (and counts it).
    bool allow_request(std::uint64_t sender, std::uint32_t now);
    // The owner's side of a join: an offer, or a refusal, for `sender`.
    void answer_join(std::uint64_t sender, std::uint64_t lobby, std::uint32_t now);
    // Offers to the joiners of `lobby` deferred while it still listed them
    // (its copy just changed).
    void answer_deferred(std::uint64_t lobby, std::uint32_t now);
    // The joiner's side: a refusal from the owner it asked.
    void refused_by(std::uint64_t sender, std::uint64_t lobby, std::uint32_t response);
    // A join that failed is withdrawn at its owner (who may admit it later).
    void withdraw(std::uint64_t lobby);
    // Tells a room's owner that this member left it (a few times: datagrams
    // may be lost; the owner also drops members whose presence lapses or
    // names other rooms).
    void tell_left(std::uint64_t owner, std::uint64_t lobby);
    void fail_to(std::uint64_t to);
    std::optional<Registration> known(std::uint64_t id);
    void ask_for_held(std::uint32_t now);
    bool expected(std::uint64_t id, std::uint32_t now);
    bool hosting() const;
    // Whether a game packet of `sender` is looked at: not while this member
    // hosts a room locked for its match and `sender` is none of its players.
    bool takes_packets_of(std::uint64_t sender) const {
        return !match_hosted_ || match_members_.count(sender) != 0;
    }
    // Works out match_hosted_ and match_members_ from the lobby copies.
    void update_gate();
    void settle_refused(std::uint32_t now);
    void end_online(const std::string& why, bool keep_room);
    void close_links();
    void report_outage(const DirectoryEvent& event);
    bool fail(const std::string& why);

    struct Filter {
        std::string key, value;
        LobbyComparison comparison;
    };
    struct PendingWrite {
        std::uint64_t order = 0;
        std::uint64_t lobby = 0;
        std::string key, value;
    };
    NetworkConfig config_;
    std::uint64_t id_ = 0;
    bool started_ = false;
    bool offline_logged_ = false;
    bool buffer_logged_ = false;
    std::unique_ptr<DirectoryWorker> worker_;
    std::unique_ptr<UdpLink> udp_;
    Endpoint endpoint_;
    PacketInbox inbox_;
    DatagramReceiver receiver_;
    PeerRegistry peers_;
    std::vector<Filter> filters_;
    std::vector<std::uint64_t> last_list_;
    // Local copies of lobbies: the joined ones and the last list's.
    std::map<std::uint64_t, LobbySnapshot> lobbies_;
    std::set<std::uint64_t> joined_;
    std::map<std::uint64_t, std::uint64_t> left_at_;  // lobby -> order number of its leave
    std::deque<PendingWrite> pending_writes_;
    // Joins waiting for their owner's word: whom to ask, and when last.
    struct Knock {
        std::uint64_t holder = 0;
        std::uint32_t sent_ms = 0;
        CallHandle call = 0;
    };
    std::map<std::uint64_t, Knock> knocks_;
    // Join calls answered here (refused by their owner) whose worker answer
    // is dropped when it comes.
    std::set<CallHandle> answered_calls_;
    // The owner's offers (member -> which room, its number, when), each
    // good for kOfferMs.
    struct Offer {
        std::uint64_t lobby = 0;
        std::uint32_t number = 0;
        std::uint32_t sent_ms = 0;
    };
    std::map<std::uint64_t, Offer> offers_;
    // Joins from members the room still listed (sender -> room, when asked).
    std::map<std::uint64_t, Offer> deferred_joins_;
    // This member hosts a room locked for its match; the members its locked
    // rooms had since they were locked.
    bool match_hosted_ = false;
    std::set<std::uint64_t> match_members_;
    bool lose_leaves_ = false;
    // What each sender of requests may still send (a token bucket each).
    struct Allowance {
        double tokens = 0;
        std::uint32_t at_ms = 0;
    };
    std::map<std::uint64_t, Allowance> allowances_;
    std::uint64_t dropped_requests_ = 0;
    // Packets waiting for their destination's lookup (bounded); datagrams
    // waiting for their sender's are held by the receiver.
    std::map<std::uint64_t, std::deque<std::vector<std::uint8_t>>> outgoing_;
    std::map<std::uint64_t, bool> failed_to_;
    std::string data_answer_;
    std::uint32_t epoch_ = 0;
    // The secret half stays here; only the public half goes to the worker.
    KeyPair keys_;
    // Strangers refused a session (since when): their packets are kept a
    // while, in case the lobby copy that names them a member comes next.
    std::map<std::uint64_t, std::uint32_t> refused_;
    std::uint64_t refused_sessions_ = 0;
    // One frame's datagrams as read, before any is checked.
    std::vector<std::uint8_t> arena_;
    std::vector<DatagramReceiver::Arrival> arrivals_;
    std::string failure_;
    std::uint32_t next_sequence_ = 1;
    int servers_ = -1;  // what events 0/1 last said: 1 connected, 0 not, -1 nothing yet
    bool directory_was_up_ = false;
    bool directory_down_logged_ = false;
    int down_logged_ = 0;  // the DirectoryEvent::Outage last reported
    std::uint64_t dropped_datagrams_ = 0;
    std::uint64_t lookups_asked_ = 0;
};

}  // namespace platform::online
