// The lobby directory of the networked backend: one Redis server (hiredis),
// used only by the backend's directory worker (online_worker.h), never by
// the game thread. Every account's keys share the hash tag of its id, under
// the configured prefix P:
//   P{<id>}:presence  hash endpoint, epoch, name, key (hex X25519 public key,
//                     never a secret), rooms (the lobby ids of the rooms the
//                     member is in); expires unless refreshed; held by one
//                     session (epoch) at a time
//   P{<id>}:room      the room this account hosts: hash lobby (its id, kept
//                     through owner changes), max, version, members (join
//                     order) and d:<key> per lobby data key; expires with
//                     the presence
//   P roster          sorted set of the accounts a search looks through
//                     (written by the administrator's set-up tool)
// A player's user may write only its own two keys, so a room is written by
// its owner's program alone: joins and leaves are asked of the owner over
// the peer link, and it admits them. Reads and writes go through the
// directory's function library (online_directory.lua), which bounds what
// one call reads and writes; each call names every key it touches. Every
// connection logs in with AUTH when a password is set, then checks the
// library's version and loads the library when it is missing or older and
// the login may (the default user; a player's user may not: the set-up tool
// prepares its directory). Calls block the calling thread for at most the
// configured timeout; a failed call leaves the connection unhealthy until
// connect().
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/online/redis/online_datagram.h"
#include "platform/online/redis/online_keys.h"

struct redisContext;
struct redisReply;

namespace platform::online {

// On a directory prepared for players (tools/directory_setup) each account
// is the ACL user "player-<account>", whose only writable presence is its
// own. The account a user name owns; nullopt for other names (the default
// user or an administrator's, which the directory's rules alone limit).
inline constexpr const char* kPlayerUserPrefix = "player-";
std::optional<std::uint32_t> account_of_user(const std::string& user);

// One lobby as the directory holds it.
struct LobbySnapshot {
    std::uint64_t lobby = 0;  // the lobby's id, the same under every owner
    std::uint64_t owner = 0;  // whose keys hold the room now
    int max = 0;
    std::uint64_t version = 0;
    std::vector<std::uint64_t> members;  // join order, at most max
    std::map<std::string, std::string> data;
};

// The lobby data key that marks a room locked (its match has begun, and the
// game's lobby layer says so there): its owner admits nobody into it.
inline constexpr const char* kLockedLobbyKey = "invalid_lobby";
inline bool is_locked(const LobbySnapshot& room) {
    auto it = room.data.find(kLockedLobbyKey);
    return it != room.data.end() && !it->second.empty() && it->second != "0";
}

struct LobbyFilter {
    std::string key, value;
    bool equal = true;
};

// A member looked up: `answered` false when the server was not reached;
// `malformed` when its record is there but unusable.
struct LookupAnswer {
    std::uint64_t id = 0;
    std::optional<Registration> registration;
    bool answered = false;
    bool malformed = false;
};

enum class ReadOutcome { changed, unchanged, gone, malformed, unreachable };

class Directory {
public:
    // Accounts a list request looks through at most (from where the last
    // one stopped), in slices of kRosterSlice, and lobbies it answers.
    static constexpr int kListExamined = 1024;
    static constexpr int kRosterSlice = 256;
    static constexpr int kListAnswered = 50;
    // Lobby data a room carries at most (the library refuses more).
    static constexpr std::size_t kMaxDataPairs = 256;
    static constexpr std::size_t kMaxDataKey = 255;
    static constexpr std::size_t kMaxDataValue = 8192;
    static constexpr std::size_t kMaxDataBytes = 16384;  // keys and values in all
    // Room reads sent at once: their answers (a room under 64 KiB each)
    // stay under the 4 MiB a client's answers may hold at the directory.
    static constexpr std::size_t kRoomReadBatch = 32;

    Directory(std::string host, std::uint16_t port, std::string prefix, std::uint32_t timeout_ms);
    ~Directory();
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    // The ACL user (empty: the default user) and password sent with AUTH on
    // every connection; no AUTH without a password.
    void set_login(std::string user, std::string password);
    bool connect(std::string* error);
    // Why the last connect failed: the network, the server refusing the
    // login (or wanting one), or a function library this login cannot use
    // (missing or of another version, and not its to load).
    enum class Failure { none, network, login, library };
    Failure failure() const { return failure_; }
    bool login_refused() const { return failure_ == Failure::login; }
    // Keys the library's functions found unreadable and replaced (a wrong
    // type, a counter at its limit) since the last call, one text each.
    std::vector<std::string> take_repairs();
    // The server's answer when it last refused a write for its memory
    // ceiling (maxmemory), taken once; "" when none since the last take.
    std::string take_memory_refusal();
    // This side's IPv4 address of the connection (port 0); nullopt when not
    // connected over IPv4.
    std::optional<Endpoint> local_address() const;
    // Whether the connection is up and the last call reached the server.
    bool healthy() const;
    // What the connection last failed with ("" while healthy).
    std::string connection_error() const;

    // [SECTION] Presence
    enum class PresenceResult { registered, taken, forbidden, failed };
    // Registers or refreshes this session's presence. `taken` when a live
    // presence of the same account belongs to another session (epoch and
    // key); `*taken_ms` then says how long it lasts unless refreshed.
    // `forbidden` when the login may not write this account's presence (its
    // user does not own the account); *why then holds the server's answer.
    // `rooms`, when given, are the lobbies the presence names as the ones
    // this member is in (at most kMaxNamedRooms are written).
    PresenceResult register_presence(std::uint64_t id, const Endpoint& endpoint,
                                     std::uint32_t epoch, const PresenceKey& key,
                                     const std::string& name, std::uint32_t ttl_ms,
                                     std::uint32_t* taken_ms = nullptr, std::string* why = nullptr,
                                     const std::vector<std::uint64_t>* rooms = nullptr);
    static constexpr std::size_t kMaxNamedRooms = 8;
    // Removes the presence only while it is still this session's.
    void remove_presence(std::uint64_t id, std::uint32_t epoch, const PresenceKey& key);
    // nullopt when the member has no usable presence (or none with a valid
    // key) or the server is unreachable.
    std::optional<Registration> lookup(std::uint64_t id);
    // Several members in one round trip.
    std::vector<LookupAnswer> lookup_many(const std::vector<std::uint64_t>& ids);

    // Whether each member has a live presence (nullopt: unreachable).
    std::optional<std::vector<bool>> alive(const std::vector<std::uint64_t>& ids);
    // What each member's presence says of the rooms it is in: `live` when it
    // has a presence; `rooms` the lobbies it names, nullopt when it names
    // none known (written without them, or unreadable). nullopt: unreachable.
    struct NamedRooms {
        bool live = false;
        std::optional<std::vector<std::uint64_t>> rooms;
    };
    std::optional<std::vector<NamedRooms>> rooms_named(const std::vector<std::uint64_t>& ids);
    // Puts the account in the roster searches look through (the default
    // user's directory only: a player's user may not write it).
    bool enroll(std::uint64_t id);

    // [SECTION] Rooms
    // Writes this account's room (the whole record); false when refused or
    // unreachable, with the server's answer in *why. At the memory ceiling
    // only a write that keeps a room alive goes through: new members or a
    // new version with no more lobby data, or a room another account made
    // (succession); a new room or more data is refused (*why "OOM ...").
    bool write_room(const LobbySnapshot& room, std::uint32_t ttl_ms, std::string* why = nullptr);
    // Removes this account's room while it still holds `lobby`.
    void drop_room(std::uint64_t owner, std::uint64_t lobby);
    // The room `owner` hosts, read unless it still holds `lobby` at
    // `known_version` (0: read it whatever it holds); *owner_live says
    // whether the owner's presence lives.
    ReadOutcome read_room(std::uint64_t owner, std::uint64_t lobby, std::uint64_t known_version,
                          LobbySnapshot* out, bool* owner_live = nullptr);
    // The rooms of several owners in one round trip (read whole).
    struct RoomAnswer {
        ReadOutcome outcome = ReadOutcome::unreachable;
        bool owner_live = false;
        LobbySnapshot room;
    };
    std::vector<RoomAnswer> read_rooms(const std::vector<std::uint64_t>& owners);
    // Up to `count` ids of roster accounts whose numbers come after `after`,
    // in number order, and in *last the last number answered (`after` when
    // none); nullopt when unreachable or the roster is malformed (*malformed
    // set then).
    std::optional<std::vector<std::uint64_t>> roster_after(std::uint32_t after, int count,
                                                           std::uint32_t* last,
                                                           bool* malformed = nullptr);

    // Key names.
    std::string presence_key(std::uint64_t id) const;
    std::string room_key(std::uint64_t id) const;
    std::string roster_key() const;

private:
    // A reply owned by the caller (freeReplyObject), or null on failure.
    redisReply* command(const char* format, ...);
    // FCALL (FCALL_RO when `read_only`) of a library function with `keys`
    // and `args`; its repairs are kept for take_repairs().
    redisReply* call(const char* function, const std::vector<std::string>& keys,
                     const std::vector<std::string>& args, bool read_only = false);
    // The same, appended to the pipeline (answers read with redisGetReply).
    void append_call(const char* function, const std::vector<std::string>& keys,
                     const std::vector<std::string>& args, bool read_only);
    void keep_repairs(const redisReply* reply);
    bool check_library(std::string* error);

    std::string host_;
    std::uint16_t port_;
    std::string prefix_;
    std::uint32_t timeout_ms_;
    redisContext* context_ = nullptr;
    std::string user_, password_;
    Failure failure_ = Failure::none;
    std::vector<std::string> repairs_;
    std::string memory_refusal_;
};

// Reads a room record (its fields and values, as HGETALL answers them) of
// `owner`; false when it is not one.
bool parse_room(const redisReply* reply, std::uint64_t owner, LobbySnapshot* out);

}  // namespace platform::online
