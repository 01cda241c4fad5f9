// Who gets into a room and who holds it: the owner admits only into an open
// room and tells a refused joiner at once; a join that gave up at a stalled
// owner, or is not confirmed, leaves no member behind; an owner whose presence lived keeps its
// room after an outage whatever a member's keys claim; a successor follows
// a later member that holds the room already; a member whose own presence
// lapsed takes no room; a silent successor is passed over well inside the
// time the members wait for a silent host.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/online/online_ids.h"
#include "platform/online/redis/online_control.h"
#include "platform/online/redis/online_directory.h"
#include "platform/online/redis/online_redis.h"
#include "tests/platform/online/redis/hand_member.h"
#include "tests/platform/online/redis/redis_fixture.h"

namespace {

using namespace platform::online;
using redis_test::HandMember;
using redis_test::kWaitMs;
using redis_test::Member;
using redis_test::RedisServer;
using redis_test::RunUntil;
using Clock = std::chrono::steady_clock;

int ElapsedMs(Clock::time_point since) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Asks `joiner` to join, running `frame` until the answer; the response, and
// in *took_ms how long it took.
int JoinAnswer(NetworkedBackend& joiner, std::uint64_t lobby, const std::function<void()>& frame,
               int* took_ms = nullptr) {
    int response = 0;
    const auto start = Clock::now();
    joiner.callbacks().register_call_result(
        joiner.join_lobby(lobby), LobbyEnter::kId,
        [&](const void* r) { response = int(static_cast<const LobbyEnter*>(r)->response); });
    RunUntil(
        frame, [&] { return response != 0; }, kWaitMs);
    if (took_ms) {
        *took_ms = ElapsedMs(start);
    }
    return response;
}

std::vector<std::uint64_t> HeldMembers(Directory& directory, std::uint64_t owner) {
    LobbySnapshot room;
    return directory.read_room(owner, 0, 0, &room) == ReadOutcome::changed
               ? room.members
               : std::vector<std::uint64_t>{};
}

TEST(OnlineRedisRooms, TheOwnerAdmitsOnlyIntoAnOpenRoomAndTellsARefusedJoinerAtOnce) {
    RedisServer redis;
    REDIS_TEST_REQUIRE(redis);
    NetworkedBackend owner(Member(redis, 1)), joiner(Member(redis, 2));
    ASSERT_TRUE(owner.init());
    ASSERT_TRUE(joiner.init());
    HandMember hand(redis, 3);
    auto frame = [&] {
        owner.run_callbacks();
        joiner.run_callbacks();
    };
    const std::uint64_t lobby = redis_test::CreateRoom(owner, frame);
    ASSERT_NE(0u, lobby);
    std::uint32_t sequence = 1;
    struct Case {
        const char* what;
        const char* lock;  // the lock's value, nullptr: left as it is
        bool fill;         // the hand member takes the room's last places first
        int expected;
    } cases[] = {
        {"a room locked for its match", "1", false, kEnterNotAllowed},
        {"a full room", "0", true, kEnterFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fill) {
            // A room for two, with the hand member in it.
            owner.leave_lobby(lobby);
            std::uint64_t small = 0;
            owner.callbacks().register_call_result(
                owner.create_lobby(kLobbyTypePublic, 2), LobbyCreated::kId,
                [&](const void* r) { small = static_cast<const LobbyCreated*>(r)->lobby; });
            ASSERT_TRUE(RunUntil(
                frame, [&] { return small != 0; }, kWaitMs));
            ASSERT_EQ(ControlKind::offer, hand.Join(owner, small, sequence, frame).kind);
            sequence += 2;
            ASSERT_TRUE(RunUntil(
                frame, [&] { return owner.get_num_lobby_members(small) == 2; }, kWaitMs));
            int took = 0;
            EXPECT_EQ(c.expected, JoinAnswer(joiner, small, frame, &took));
            EXPECT_EQ(2, owner.get_num_lobby_members(small));
            continue;
        }
        ASSERT_TRUE(owner.set_lobby_data(lobby, kLockedLobbyKey, c.lock));
        // The joiner hears the refusal over the peer link, well before its
        // join would time out (4 s).
        int took = 0;
        EXPECT_EQ(c.expected, JoinAnswer(joiner, lobby, frame, &took));
        EXPECT_LT(took, 2000);
        const ControlMessage answer = hand.Join(owner, lobby, sequence, frame);
        sequence += 2;
        EXPECT_EQ(ControlKind::refuse, answer.kind);
        EXPECT_EQ(std::uint32_t(c.expected), answer.word);
        EXPECT_EQ(1, owner.get_num_lobby_members(lobby));
        // Opened again, the room takes the joiner.
        ASSERT_TRUE(owner.set_lobby_data(lobby, kLockedLobbyKey, "0"));
        EXPECT_EQ(kEnterSuccess, JoinAnswer(joiner, lobby, frame));
        EXPECT_TRUE(RunUntil(
            frame, [&] { return owner.get_num_lobby_members(lobby) == 2; }, kWaitMs));
        joiner.leave_lobby(lobby);
        EXPECT_TRUE(RunUntil(
            frame, [&] { return owner.get_num_lobby_members(lobby) == 1; }, kWaitMs));
    }
}

TEST(OnlineRedisRooms, AJoinThatGaveUpAtAStalledOwnerLeavesNoMemberBehind) {
    RedisServer redis;
    REDIS_TEST_REQUIRE(redis);
    NetworkedBackend owner(Member(redis, 1)), gave_up(Member(redis, 2)), later(Member(redis, 3));
    for (NetworkedBackend* p : {&owner, &gave_up, &later}) {
        ASSERT_TRUE(p->init());
    }
    const std::uint64_t lobby = redis_test::CreateRoom(owner, [&] { owner.run_callbacks(); });
    ASSERT_NE(0u, lobby);
    // The owner's program stalls (its frames stop; its directory worker goes
    // on) while the first joiner asks until it gives up.
    EXPECT_EQ(kEnterError, JoinAnswer(gave_up, lobby, [&] { gave_up.run_callbacks(); }));
    EXPECT_EQ(0, gave_up.get_num_lobby_members(lobby));
    // The owner comes back to every request that waited for it, and then a
    // second joiner's: only the second is a member.
    auto frame = [&] {
        owner.run_callbacks();
        gave_up.run_callbacks();
        later.run_callbacks();
    };
    EXPECT_EQ(kEnterSuccess, JoinAnswer(later, lobby, frame));
    ASSERT_TRUE(RunUntil(
        frame, [&] { return owner.get_num_lobby_members(lobby) >= 2; }, kWaitMs));
    std::unique_ptr<Directory> admin = redis.Client();
    EXPECT_EQ((std::vector<std::uint64_t>{owner.own_id(), later.own_id()}),
              HeldMembers(*admin, owner.own_id()));
    EXPECT_EQ(2, owner.get_num_lobby_members(lobby));
    // A request whose joiner no longer waits is never confirmed: its offer
    // alone, or a confirmation of another number, admits nobody (the next
    // offer shows the owner has read it).
    HandMember stale(redis, 4);
    const ControlMessage offer = stale.Ask(owner, lobby, 1, frame);
    ASSERT_EQ(ControlKind::offer, offer.kind);
    stale.Knock(owner, lobby, 2, ControlKind::confirm, offer.word + 1);
    EXPECT_EQ(ControlKind::offer, stale.Ask(owner, lobby, 3, frame).kind);
    EXPECT_EQ(2, owner.get_num_lobby_members(lobby));
    EXPECT_EQ((std::vector<std::uint64_t>{owner.own_id(), later.own_id()}),
              HeldMembers(*admin, owner.own_id()));
}

TEST(OnlineRedisRooms, AnOwnerWhosePresenceLivedKeepsItsRoomAfterAnOutage) {
    RedisServer redis;
    REDIS_TEST_REQUIRE(redis);
    NetworkConfig config = Member(redis, 1);
    config.directory_timeout_ms = 300;  // a stalled directory is an outage soon
    NetworkedBackend owner(config);
    ASSERT_TRUE(owner.init());
    int up = 0, down = 0;
    owner.callbacks().register_callback(ServersConnected::kId, [&](const void*) { ++up; });
    owner.callbacks().register_callback(ServersDisconnected::kId, [&](const void*) { ++down; });
    auto frame = [&] { owner.run_callbacks(); };
    const std::uint64_t lobby = redis_test::CreateRoom(owner, frame);
    ASSERT_NE(0u, lobby);
    HandMember member(redis, 2);
    ASSERT_EQ(ControlKind::offer, member.Join(owner, lobby, 1, frame).kind);
    std::unique_ptr<Directory> admin = redis.Client();
    ASSERT_TRUE(RunUntil(
        frame, [&] { return HeldMembers(*admin, owner.own_id()).size() == 2; }, kWaitMs));
    // The member writes a room of its own that claims the owner's lobby:
    // itself its owner, the owner gone from it.
    LobbySnapshot claim;
    claim.lobby = lobby;
    claim.owner = member.id;
    claim.max = 4;
    claim.version = 99;
    claim.members = {member.id};
    claim.data = {{"left", "1"}};
    ASSERT_TRUE(member.directory->write_room(claim, 10000));
    LobbySnapshot before;
    ASSERT_EQ(ReadOutcome::changed, admin->read_room(owner.own_id(), 0, 0, &before));
    // The owner loses the directory a moment (less than its presence lasts).
    redis.Pause(true);
    const bool lost = RunUntil(
        frame, [&] { return down > 0; }, kWaitMs);
    redis.Pause(false);
    ASSERT_TRUE(lost);
    ASSERT_TRUE(RunUntil(
        frame, [&] { return up >= 2; }, kWaitMs));
    LobbySnapshot after;
    ASSERT_TRUE(RunUntil(
        frame,
        [&] {
            return owner.get_lobby_owner(lobby) != owner.own_id() ||
                   (admin->read_room(owner.own_id(), 0, 0, &after) == ReadOutcome::changed &&
                    after.version > before.version);
        },
        kWaitMs));
    EXPECT_EQ(owner.own_id(), owner.get_lobby_owner(lobby));
    EXPECT_EQ(2, owner.get_num_lobby_members(lobby));
    EXPECT_EQ(std::string(""), owner.get_lobby_data(lobby, "left"));
    EXPECT_EQ(lobby, after.lobby);
    EXPECT_EQ((std::vector<std::uint64_t>{owner.own_id(), member.id}), after.members);
}

// A room at the hand owner's keys with `members` (join order), which the
// program `joiner` (among them) joins.
void JoinHandRoom(RedisServer& redis, HandMember& holder, NetworkedBackend& joiner,
                  const std::vector<std::uint64_t>& members, LobbySnapshot* room) {
    room->lobby = lobby_id(account_of(holder.id), 7);
    room->owner = holder.id;
    room->max = 4;
    room->version = 3;
    room->members = members;
    room->data = {{"game", "kept"}};
    ASSERT_TRUE(holder.directory->write_room(*room, 10000));
    EXPECT_EQ(kEnterSuccess, JoinAnswer(joiner, room->lobby, [&] { joiner.run_callbacks(); }));
}

std::string PresenceKey(std::uint64_t id) {
    return "'vk:{" + std::to_string(id) + "}:presence'";
}

TEST(OnlineRedisRooms, ASuccessorFollowsALaterMemberThatHoldsTheRoomAlready) {
    RedisServer redis;
    REDIS_TEST_REQUIRE(redis);
    NetworkedBackend first(Member(redis, 1));
    ASSERT_TRUE(first.init());
    HandMember owner(redis, 2), third(redis, 3);
    LobbySnapshot room;
    JoinHandRoom(redis, owner, first, {owner.id, first.own_id(), third.id}, &room);
    // The third member passed the first over while it was silent and holds
    // the room; then the owner's presence lapses.
    LobbySnapshot moved = room;
    moved.owner = third.id;
    moved.members = {third.id};
    moved.version = 4;
    ASSERT_TRUE(third.directory->write_room(moved, 10000));
    redis.Cli("DEL " + PresenceKey(owner.id));
    ASSERT_TRUE(RunUntil([&] { first.run_callbacks(); },
                         [&] { return first.get_lobby_owner(room.lobby) != owner.id; }, kWaitMs));
    EXPECT_EQ(third.id, first.get_lobby_owner(room.lobby));
    LobbySnapshot own;
    EXPECT_EQ(ReadOutcome::gone, redis.Client()->read_room(first.own_id(), 0, 0, &own))
        << "the first member took the room too";
}

TEST(OnlineRedisRooms, AMemberWhoseOwnPresenceLapsedTakesNoRoom) {
    RedisServer redis;
    REDIS_TEST_REQUIRE(redis);
    NetworkedBackend first(Member(redis, 1));
    ASSERT_TRUE(first.init());
    HandMember owner(redis, 2), third(redis, 3);
    LobbySnapshot room;
    JoinHandRoom(redis, owner, first, {owner.id, first.own_id(), third.id}, &room);
    // The first member's presence lapses (the directory lost it) and its
    // program registers it again.
    std::unique_ptr<Directory> admin = redis.Client();
    redis.Cli("DEL " + PresenceKey(first.own_id()));
    ASSERT_TRUE(RunUntil([&] { first.run_callbacks(); },
                         [&] {
                             const auto alive = admin->alive({first.own_id()});
                             return alive && alive->front();
                         },
                         kWaitMs));
    // Then the owner's lapses. The third member lives but never takes the
    // room: the first passes it over too and, out of the succession
    // itself, leaves the room rather than take it.
    redis.Cli("DEL " + PresenceKey(owner.id));
    ASSERT_TRUE(RunUntil([&] { first.run_callbacks(); },
                         [&] {
                             return first.get_lobby_owner(room.lobby) != owner.id ||
                                    first.get_num_lobby_members(room.lobby) == 0;
                         },
                         kWaitMs));
    EXPECT_NE(first.own_id(), first.get_lobby_owner(room.lobby));
    EXPECT_EQ(0, first.get_num_lobby_members(room.lobby));
    LobbySnapshot own;
    EXPECT_EQ(ReadOutcome::gone, admin->read_room(first.own_id(), 0, 0, &own));
}

TEST(OnlineRedisRooms, ASilentSuccessorIsPassedOverWellInsideTheWaitForASilentHost) {
    RedisServer redis;
    REDIS_TEST_REQUIRE(redis);
    NetworkedBackend third(Member(redis, 1));
    ASSERT_TRUE(third.init());
    // The owner's program is gone: its presence (of the default lifetime)
    // is not refreshed again. The successor's presence lives on, but it
    // never takes the room (its room writes refused, say).
    HandMember owner(redis, 2), silent(redis, 3);
    const std::uint32_t ttl = NetworkConfig{}.presence_ttl_ms;
    ASSERT_EQ(Directory::PresenceResult::registered,
              owner.directory->register_presence(owner.id, owner.home.local(), HandMember::kEpoch,
                                                 owner.keys.public_key, "Owner", ttl));
    const auto gone_at = Clock::now();
    LobbySnapshot room;
    JoinHandRoom(redis, owner, third, {owner.id, silent.id, third.own_id()}, &room);
    std::unique_ptr<Directory> admin = redis.Client();
    int lapsed_ms = -1;
    auto refreshed = Clock::now();
    ASSERT_TRUE(RunUntil(
        [&] {
            third.run_callbacks();
            if (lapsed_ms < 0) {
                const auto alive = admin->alive({owner.id});
                lapsed_ms = alive && !alive->front() ? ElapsedMs(gone_at) : -1;
            }
            if (ElapsedMs(refreshed) >= 1000) {
                refreshed = Clock::now();
                silent.directory->register_presence(silent.id, silent.home.local(),
                                                    HandMember::kEpoch, silent.keys.public_key,
                                                    "Silent", 10000);
            }
        },
        [&] { return third.get_lobby_owner(room.lobby) == third.own_id(); }, 3 * kWaitMs));
    const int took_ms = ElapsedMs(gone_at);
    ASSERT_GE(lapsed_ms, 0);
    // The members give a silent host up after 601 frames (10 s): the room
    // has moved well before.
    EXPECT_LT(took_ms, 9000) << "the owner's presence lapsed after " << lapsed_ms << " ms";
    EXPECT_LT(took_ms - lapsed_ms, 3000);
    // The room went on with the members that were there to take it.
    EXPECT_EQ(1, third.get_num_lobby_members(room.lobby));
}

}  // namespace
