#include "platform/online/redis/online_directory.h"

#include <arpa/inet.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/online/online_ids.h"
#include "platform/online/redis/online_directory_library.h"
#include "platform/online/redis/online_udp.h"

namespace platform::online {

namespace {

struct Reply {
    redisReply* r;
    explicit Reply(redisReply* reply) : r(reply) {}
    ~Reply() {
        if (r) {
            freeReplyObject(r);
        }
    }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    bool ok() const { return r && r->type != REDIS_REPLY_ERROR; }
};

// A decimal number and nothing else; nullopt otherwise.
std::optional<std::uint64_t> parse_u64(const char* text, std::size_t length) {
    if (text == nullptr || length == 0 || length > 20) {
        return std::nullopt;
    }
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        const std::uint64_t digit = std::uint64_t(text[i] - '0');
        if (v > (UINT64_MAX - digit) / 10) {
            return std::nullopt;
        }
        v = v * 10 + digit;
    }
    return v;
}

std::optional<std::uint64_t> number_of(const redisReply* e) {
    return e && e->type == REDIS_REPLY_STRING ? parse_u64(e->str, e->len) : std::nullopt;
}

std::string text_of(const redisReply* e) {
    return e && e->type == REDIS_REPLY_STRING ? std::string(e->str, e->len) : std::string();
}

bool is_error(const redisReply* r) {
    return r && r->type == REDIS_REPLY_ERROR;
}

std::string error_of(const redisReply* r) {
    return is_error(r) ? std::string(r->str, r->len) : std::string();
}

// A library function's result: the first of its {result, repairs}, or the
// error it answered; null when the reply is neither.
const redisReply* result_of(const Reply& reply) {
    const redisReply* r = reply.r;
    if (is_error(r)) {
        return r;
    }
    return r && r->type == REDIS_REPLY_ARRAY && r->elements == 2 ? r->element[0] : nullptr;
}

// An answer refusing the command or a key for the login's rights (ACL), from
// the server itself or from inside a function.
bool refused_for_rights(const redisReply* r) {
    return is_error(r) && (std::strncmp(r->str, "NOPERM", 6) == 0 ||
                           std::strstr(r->str, "The user executing the script") != nullptr);
}

long long integer_of(const redisReply* r, long long fallback) {
    return r && r->type == REDIS_REPLY_INTEGER ? r->integer : fallback;
}

}  // namespace

std::optional<std::uint32_t> account_of_user(const std::string& user) {
    const std::string prefix = kPlayerUserPrefix;
    if (user.compare(0, prefix.size(), prefix) != 0 || user.size() == prefix.size() ||
        user[prefix.size()] == '0') {
        return std::nullopt;
    }
    const auto number = parse_u64(user.data() + prefix.size(), user.size() - prefix.size());
    if (!number || *number == 0 || *number > 0xffffffffull) {
        return std::nullopt;
    }
    return std::uint32_t(*number);
}

namespace {

// "1 2 3": ids in order; nullopt when an entry is not a non-zero id.
std::optional<std::vector<std::uint64_t>> parse_members(const std::string& text, std::size_t max) {
    std::vector<std::uint64_t> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const auto id = parse_u64(text.data() + start, end - start);
        if (!id || *id == 0 || out.size() >= max) {
            return std::nullopt;
        }
        out.push_back(*id);
        start = end + 1;
    }
    return out;
}

std::string members_text(const std::vector<std::uint64_t>& members) {
    std::string out;
    for (std::uint64_t m : members) {
        out += (out.empty() ? "" : " ") + std::to_string(m);
    }
    return out;
}

}  // namespace

bool parse_room(const redisReply* r, std::uint64_t owner, LobbySnapshot* out) {
    if (r == nullptr || r->type != REDIS_REPLY_ARRAY || r->elements % 2 != 0) {
        return false;
    }
    LobbySnapshot s;
    s.owner = owner;
    std::optional<std::uint64_t> lobby, max, version;
    std::string members;
    for (std::size_t i = 0; i + 1 < r->elements; i += 2) {
        const std::string field = text_of(r->element[i]);
        const redisReply* value = r->element[i + 1];
        if (field == "lobby") {
            lobby = number_of(value);
        } else if (field == "max") {
            max = number_of(value);
        } else if (field == "version") {
            version = number_of(value);
        } else if (field == "members") {
            members = text_of(value);
        } else if (field.compare(0, 2, "d:") == 0) {
            s.data[field.substr(2)] = text_of(value);
        }
    }
    if (!lobby || !is_lobby_id(*lobby) || !max || *max == 0 || *max > 250 || !version) {
        return false;
    }
    const auto listed = parse_members(members, std::size_t(*max));
    if (!listed) {
        return false;
    }
    s.lobby = *lobby;
    s.max = int(*max);
    s.version = *version;
    s.members = *listed;
    *out = std::move(s);
    return true;
}

// [SECTION] Connection

Directory::Directory(std::string host, std::uint16_t port, std::string prefix,
                     std::uint32_t timeout_ms)
    : host_(std::move(host)), port_(port), prefix_(std::move(prefix)), timeout_ms_(timeout_ms) {}

void Directory::set_login(std::string user, std::string password) {
    user_ = std::move(user);
    password_ = std::move(password);
}

Directory::~Directory() {
    if (context_) {
        redisFree(context_);
    }
}

bool Directory::connect(std::string* error) {
    if (context_) {
        redisFree(context_);
        context_ = nullptr;
    }
    failure_ = Failure::network;
    const timeval timeout{time_t(timeout_ms_ / 1000), suseconds_t((timeout_ms_ % 1000) * 1000)};
    context_ = redisConnectWithTimeout(host_.c_str(), port_, timeout);
    if (context_ == nullptr || context_->err) {
        *error = context_ ? context_->errstr : "out of memory";
        if (context_) {
            redisFree(context_);
            context_ = nullptr;
        }
        return false;
    }
    redisSetTimeout(context_, timeout);
    auto give_up = [&](Failure why, const Reply& reply, const char* fallback) {
        failure_ = reply.r != nullptr ? why : Failure::network;
        *error = reply.r ? std::string(reply.r->str, reply.r->len)
                         : std::string(context_->err ? context_->errstr : fallback);
        redisFree(context_);
        context_ = nullptr;
        return false;
    };
    if (!password_.empty()) {
        Reply auth(static_cast<redisReply*>(
            user_.empty() ? redisCommand(context_, "AUTH %b", password_.data(), password_.size())
                          : redisCommand(context_, "AUTH %b %b", user_.data(), user_.size(),
                                         password_.data(), password_.size())));
        if (!auth.ok()) {
            return give_up(Failure::login, auth, "no answer to AUTH");
        }
    }
    Reply pong(static_cast<redisReply*>(redisCommand(context_, "PING")));
    if (!pong.ok()) {
        // NOAUTH: the server wants a password and none was given.
        return give_up(Failure::login, pong, "no answer to PING");
    }
    if (!check_library(error)) {
        if (context_) {
            redisFree(context_);
            context_ = nullptr;
        }
        return false;
    }
    failure_ = Failure::none;
    return true;
}

bool Directory::check_library(std::string* error) {
    Reply version(static_cast<redisReply*>(redisCommand(context_, "FCALL_RO vk_version 0")));
    if (version.r == nullptr) {
        failure_ = Failure::network;
        *error = context_->err ? context_->errstr : "no answer to FCALL_RO";
        return false;
    }
    const long long have = integer_of(version.r, -1);
    if (have == library::kVersion) {
        return true;
    }
    const bool missing = is_error(version.r) && std::strstr(version.r->str, "not found");
    failure_ = Failure::library;
    const std::string ours = std::to_string(library::kVersion);
    if (!missing && have < 0) {
        *error =
            "its function library cannot be asked for its version (" + error_of(version.r) + ")";
        return false;
    }
    if (have > library::kVersion) {
        *error = "its function library is version " + std::to_string(have) +
                 ", newer than this program's " + ours + "; update the program";
        return false;
    }
    // Missing or older: loaded here when this login may (the default user).
    Reply load(static_cast<redisReply*>(redisCommand(context_, "FUNCTION LOAD REPLACE %b",
                                                     library::kText, std::strlen(library::kText))));
    if (load.ok()) {
        return true;
    }
    if (load.r == nullptr) {
        failure_ = Failure::network;
        *error = context_->err ? context_->errstr : "no answer to FUNCTION LOAD";
        return false;
    }
    *error = (missing ? std::string("it has no function library")
                      : "its function library is version " + std::to_string(have) +
                            ", older than this program's " + ours) +
             " and this login may not load it (" + error_of(load.r) +
             "); prepare the directory with tools/directory_setup";
    return false;
}

std::vector<std::string> Directory::take_repairs() {
    std::vector<std::string> out;
    out.swap(repairs_);
    return out;
}

std::optional<Endpoint> Directory::local_address() const {
    if (context_ == nullptr || context_->fd < 0) {
        return std::nullopt;
    }
    sockaddr_in sa{};
    socklen_t length = sizeof sa;
    if (::getsockname(context_->fd, reinterpret_cast<sockaddr*>(&sa), &length) != 0 ||
        sa.sin_family != AF_INET) {
        return std::nullopt;
    }
    return Endpoint{ntohl(sa.sin_addr.s_addr), 0};
}

bool Directory::healthy() const {
    return context_ != nullptr && context_->err == 0;
}

std::string Directory::connection_error() const {
    if (context_ == nullptr) {
        return "not connected";
    }
    return context_->err ? std::string(context_->errstr) : std::string();
}

redisReply* Directory::command(const char* format, ...) {
    if (!healthy()) {
        return nullptr;
    }
    va_list args;
    va_start(args, format);
    void* reply = redisvCommand(context_, format, args);
    va_end(args);
    return static_cast<redisReply*>(reply);
}

std::string Directory::presence_key(std::uint64_t id) const {
    return prefix_ + "{" + std::to_string(id) + "}:presence";
}

std::string Directory::room_key(std::uint64_t id) const {
    return prefix_ + "{" + std::to_string(id) + "}:room";
}

std::string Directory::roster_key() const {
    return prefix_ + "roster";
}

std::string Directory::take_memory_refusal() {
    std::string out;
    out.swap(memory_refusal_);
    return out;
}

void Directory::append_call(const char* function, const std::vector<std::string>& keys,
                            const std::vector<std::string>& args, bool read_only) {
    const std::string count = std::to_string(keys.size());
    std::vector<const char*> argv{read_only ? "FCALL_RO" : "FCALL", function, count.c_str()};
    std::vector<std::size_t> lengths{std::strlen(argv[0]), std::strlen(function), count.size()};
    for (const auto* list : {&keys, &args}) {
        for (const std::string& a : *list) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
    }
    redisAppendCommandArgv(context_, int(argv.size()), argv.data(), lengths.data());
}

void Directory::keep_repairs(const redisReply* reply) {
    if (is_error(reply) && std::strncmp(reply->str, "OOM", 3) == 0) {
        memory_refusal_ = error_of(reply);
    }
    if (reply && reply->type == REDIS_REPLY_ARRAY && reply->elements == 2 &&
        reply->element[1]->type == REDIS_REPLY_ARRAY) {
        const redisReply* repairs = reply->element[1];
        for (std::size_t i = 0; i < repairs->elements; ++i) {
            repairs_.push_back(text_of(repairs->element[i]));
        }
    }
}

redisReply* Directory::call(const char* function, const std::vector<std::string>& keys,
                            const std::vector<std::string>& args, bool read_only) {
    if (!healthy()) {
        return nullptr;
    }
    append_call(function, keys, args, read_only);
    void* raw = nullptr;
    if (redisGetReply(context_, &raw) != REDIS_OK) {
        return nullptr;
    }
    auto* reply = static_cast<redisReply*>(raw);
    keep_repairs(reply);
    return reply;
}

// [SECTION] Presence

Directory::PresenceResult Directory::register_presence(std::uint64_t id, const Endpoint& endpoint,
                                                       std::uint32_t epoch, const PresenceKey& key,
                                                       const std::string& name,
                                                       std::uint32_t ttl_ms,
                                                       std::uint32_t* taken_ms, std::string* why,
                                                       const std::vector<std::uint64_t>* rooms) {
    std::vector<std::string> args = {endpoint_text(endpoint), std::to_string(epoch), name,
                                     key_text(key), std::to_string(ttl_ms)};
    if (rooms) {
        std::string named;
        for (std::size_t i = 0; i < rooms->size() && i < kMaxNamedRooms; ++i) {
            named += (i ? " " : "") + std::to_string((*rooms)[i]);
        }
        args.push_back(named);
    }
    Reply reply(call("vk_register", {presence_key(id), room_key(id)}, args));
    const redisReply* r = result_of(reply);
    if (refused_for_rights(r)) {
        if (why) {
            *why = error_of(r);
        }
        return PresenceResult::forbidden;
    }
    const long long result = integer_of(r, 0);
    if (result < 0) {
        if (taken_ms) {
            *taken_ms = std::uint32_t(std::min<long long>(-result, 0xffffffffll));
        }
        return PresenceResult::taken;
    }
    return result == 1 ? PresenceResult::registered : PresenceResult::failed;
}

void Directory::remove_presence(std::uint64_t id, std::uint32_t epoch, const PresenceKey& key) {
    Reply reply(
        call("vk_remove_presence", {presence_key(id)}, {std::to_string(epoch), key_text(key)}));
}

std::optional<Registration> Directory::lookup(std::uint64_t id) {
    return lookup_many({id}).front().registration;
}

std::vector<LookupAnswer> Directory::lookup_many(const std::vector<std::uint64_t>& ids) {
    std::vector<LookupAnswer> out(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        out[i].id = ids[i];
    }
    if (!healthy() || ids.empty()) {
        return out;
    }
    // Pipelined: every read is written first, then the answers are read.
    for (std::uint64_t id : ids) {
        append_call("vk_presence", {presence_key(id)}, {}, true);
    }
    for (LookupAnswer& answer : out) {
        void* raw = nullptr;
        if (redisGetReply(context_, &raw) != REDIS_OK) {
            break;
        }
        Reply reply(static_cast<redisReply*>(raw));
        answer.answered = reply.r != nullptr;
        const redisReply* r = result_of(reply);
        if (r == nullptr || is_error(r) || r->type != REDIS_REPLY_ARRAY ||
            (r->elements != 0 && r->elements != 4)) {
            // A record of another type or past its bounds: malformed.
            answer.malformed = answer.answered;
            continue;
        }
        if (r->elements == 0) {
            continue;  // no presence
        }
        const redisReply* endpoint = r->element[0];
        const redisReply* epoch = r->element[1];
        const redisReply* code_key = r->element[2];
        if (endpoint->type == REDIS_REPLY_NIL && epoch->type == REDIS_REPLY_NIL &&
            code_key->type == REDIS_REPLY_NIL) {
            continue;
        }
        const auto where = parse_endpoint_text(text_of(endpoint));
        const auto session = number_of(epoch);
        const auto parsed_key = parse_key_text(text_of(code_key));
        if (!where || !session || *session == 0 || *session > 0xffffffffull || !parsed_key) {
            answer.malformed = true;
            continue;
        }
        answer.registration = Registration{*where, std::uint32_t(*session), *parsed_key};
    }
    return out;
}

std::optional<std::vector<bool>> Directory::alive(const std::vector<std::uint64_t>& ids) {
    if (!healthy()) {
        return std::nullopt;
    }
    // One key a command, so every command stays within one account's keys.
    for (std::uint64_t id : ids) {
        const std::string key = presence_key(id);
        redisAppendCommand(context_, "EXISTS %b", key.data(), key.size());
    }
    std::vector<bool> out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        void* raw = nullptr;
        if (redisGetReply(context_, &raw) != REDIS_OK) {
            return std::nullopt;
        }
        Reply reply(static_cast<redisReply*>(raw));
        if (!reply.ok()) {
            return std::nullopt;
        }
        out.push_back(integer_of(reply.r, 0) == 1);
    }
    return out;
}

std::optional<std::vector<Directory::NamedRooms>> Directory::rooms_named(
    const std::vector<std::uint64_t>& ids) {
    if (!healthy()) {
        return std::nullopt;
    }
    for (std::uint64_t id : ids) {
        append_call("vk_presence", {presence_key(id)}, {}, true);
    }
    std::vector<NamedRooms> out(ids.size());
    for (NamedRooms& named : out) {
        void* raw = nullptr;
        if (redisGetReply(context_, &raw) != REDIS_OK) {
            return std::nullopt;
        }
        Reply reply(static_cast<redisReply*>(raw));
        const redisReply* r = result_of(reply);
        if (reply.r == nullptr) {
            return std::nullopt;
        }
        if (r == nullptr || is_error(r) || r->type != REDIS_REPLY_ARRAY) {
            named.live = true;  // there, but unreadable: nothing known of its rooms
            continue;
        }
        if (r->elements != 4) {
            continue;  // no presence
        }
        named.live = true;
        if (r->element[3]->type != REDIS_REPLY_STRING) {
            continue;  // written without its rooms
        }
        std::vector<std::uint64_t> rooms;
        const std::string text = text_of(r->element[3]);
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = std::min(text.find(' ', at), text.size());
            if (const auto lobby = parse_u64(text.data() + at, end - at)) {
                rooms.push_back(*lobby);
            }
            at = end + 1;
        }
        named.rooms = std::move(rooms);
    }
    return out;
}

bool Directory::enroll(std::uint64_t id) {
    Reply reply(
        call("vk_enroll", {roster_key()}, {std::to_string(id), std::to_string(account_of(id))}));
    return integer_of(result_of(reply), 0) == 1;
}

// [SECTION] Rooms

bool Directory::write_room(const LobbySnapshot& room, std::uint32_t ttl_ms, std::string* why) {
    std::vector<std::string> args{std::to_string(ttl_ms), std::to_string(room.lobby),
                                  std::to_string(room.max), std::to_string(room.version),
                                  members_text(room.members)};
    for (const auto& [key, value] : room.data) {
        args.insert(args.end(), {key, value});
    }
    const std::vector<std::string> keys{room_key(room.owner), presence_key(room.owner)};
    const std::string refused_before = memory_refusal_;
    Reply reply(call("vk_room_write", keys, args));
    const redisReply* r = result_of(reply);
    if (why) {
        *why = r == nullptr  ? connection_error()
               : is_error(r) ? error_of(r)
                             : "this member has no live presence";
    }
    if (is_error(r) && std::strncmp(r->str, "OOM", 3) == 0) {
        // At the memory ceiling a write that keeps the room alive (its
        // members, a successor taking it over) still goes through; more
        // data or a new room stays refused, with the ceiling's answer.
        Reply kept(call("vk_room_keep", keys, args));
        if (integer_of(result_of(kept), 0) == 1) {
            memory_refusal_ = refused_before;
            return true;
        }
        return false;
    }
    return integer_of(r, 0) == 1;
}

void Directory::drop_room(std::uint64_t owner, std::uint64_t lobby) {
    Reply reply(call("vk_room_drop", {room_key(owner)}, {std::to_string(lobby)}));
}

namespace {

// A vk_room_read answer {live, room} as an outcome.
ReadOutcome room_outcome(const redisReply* r, std::uint64_t owner, LobbySnapshot* out,
                         bool* owner_live) {
    if (r == nullptr || r->type != REDIS_REPLY_ARRAY || r->elements != 2) {
        return ReadOutcome::malformed;
    }
    if (owner_live) {
        *owner_live = integer_of(r->element[0], 0) == 1;
    }
    const redisReply* room = r->element[1];
    if (room->type == REDIS_REPLY_INTEGER) {
        return room->integer == 0    ? ReadOutcome::unchanged
               : room->integer == -1 ? ReadOutcome::gone
                                     : ReadOutcome::malformed;
    }
    return parse_room(room, owner, out) ? ReadOutcome::changed : ReadOutcome::malformed;
}

}  // namespace

ReadOutcome Directory::read_room(std::uint64_t owner, std::uint64_t lobby,
                                 std::uint64_t known_version, LobbySnapshot* out,
                                 bool* owner_live) {
    Reply reply(call("vk_room_read", {room_key(owner), presence_key(owner)},
                     {std::to_string(lobby), std::to_string(known_version)}, true));
    if (reply.r == nullptr) {
        return ReadOutcome::unreachable;
    }
    const redisReply* r = result_of(reply);
    if (r == nullptr || is_error(r)) {
        return healthy() ? ReadOutcome::malformed : ReadOutcome::unreachable;
    }
    return room_outcome(r, owner, out, owner_live);
}

std::vector<Directory::RoomAnswer> Directory::read_rooms(const std::vector<std::uint64_t>& owners) {
    std::vector<RoomAnswer> out(owners.size());
    if (!healthy()) {
        return out;
    }
    // Pipelined a batch at a time: the answers waiting at the server for
    // one connection stay well below what the directory lets a client hold
    // (tools/directory_setup: client-output-buffer-limit).
    for (std::size_t first = 0; first < owners.size(); first += kRoomReadBatch) {
        const std::size_t end = std::min(owners.size(), first + kRoomReadBatch);
        for (std::size_t i = first; i < end; ++i) {
            append_call("vk_room_read", {room_key(owners[i]), presence_key(owners[i])}, {"0", "0"},
                        true);
        }
        for (std::size_t i = first; i < end; ++i) {
            void* raw = nullptr;
            if (redisGetReply(context_, &raw) != REDIS_OK) {
                return out;
            }
            Reply reply(static_cast<redisReply*>(raw));
            const redisReply* r = result_of(reply);
            out[i].outcome = r == nullptr || is_error(r)
                                 ? ReadOutcome::malformed
                                 : room_outcome(r, owners[i], &out[i].room, &out[i].owner_live);
        }
    }
    return out;
}

std::optional<std::vector<std::uint64_t>> Directory::roster_after(std::uint32_t after, int count,
                                                                  std::uint32_t* last,
                                                                  bool* malformed) {
    Reply reply(
        call("vk_roster", {roster_key()}, {std::to_string(after), std::to_string(count)}, true));
    const redisReply* r = result_of(reply);
    if (r == nullptr || r->type != REDIS_REPLY_ARRAY || r->elements % 2 != 0) {
        if (malformed) {
            *malformed = r != nullptr;
        }
        return std::nullopt;
    }
    std::vector<std::uint64_t> out;
    *last = after;
    for (std::size_t i = 0; i + 1 < r->elements; i += 2) {
        // Scores are account numbers; the next slice starts past the last.
        const auto score = number_of(r->element[i + 1]);
        if (score && *score > *last && *score <= 0xffffffffull) {
            *last = std::uint32_t(*score);
        }
        // An entry that is not an account's id (the set-up tool writes only
        // those) is passed over.
        const auto id = number_of(r->element[i]);
        if (id && is_valid_id(*id) && type_of(*id) == kTypeIndividual) {
            out.push_back(*id);
        }
    }
    return out;
}

}  // namespace platform::online
