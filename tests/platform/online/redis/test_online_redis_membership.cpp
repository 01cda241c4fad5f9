// One membership between a room's owner and its members: a join is reported
// only on admission that follows the joiner's last leave (leave, search and
// join again, or join the room one is in, with the owner's frames slow or
// fast); an owner drops a member whose leave datagrams were all lost, by what
// its presence names; while its match runs, a host takes game packets from
// the match's players only (one it took out of the room among them) and
// checks none of an outsider's, while the outsider's join requests are
// still answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/online/online_ids.h"
#include "platform/online/redis/online_control.h"
#include "platform/online/redis/online_directory.h"
#include "platform/online/redis/online_redis.h"
#include "qzware/depend/win/vho/vho_steam.h"
#include "tests/platform/online/redis/hand_member.h"
#include "tests/platform/online/redis/online_pair.h"
#include "tests/platform/online/redis/redis_fixture.h"

namespace {

using namespace platform::online;
using redis_test::HandMember;
using redis_test::kWaitMs;
using redis_test::Member;
using redis_test::RedisServer;
using redis_test::RunUntil;
using Clock = std::chrono::steady_clock;

bool Lists(const std::vector<std::uint64_t>& members, std::uint64_t id) {
    return std::find(members.begin(), members.end(), id) != members.end();
}

std::vector<std::uint64_t> Copy(NetworkedBackend& p, std::uint64_t lobby) {
    std::vector<std::uint64_t> out;
    for (int i = 0; i < p.get_num_lobby_members(lobby); ++i) {
        out.push_back(p.get_lobby_member_by_index(lobby, i));
    }
    return out;
}

std::vector<std::uint64_t> Record(Directory& directory, std::uint64_t owner) {
    LobbySnapshot room;
    return directory.read_room(owner, 0, 0, &room) == ReadOutcome::changed
               ? room.members
               : std::vector<std::uint64_t>{};
}

// Orders a join and runs `frame` until its answer; the enter response.
int Join(NetworkedBackend& joiner, std::uint64_t lobby, const std::function<void()>& frame) {
    int response = 0;
    joiner.callbacks().register_call_result(
        joiner.join_lobby(lobby), LobbyEnter::kId,
        [&](const void* r) { response = int(static_cast<const LobbyEnter*>(r)->response); });
    RunUntil(
        frame, [&] { return response != 0; }, kWaitMs);
    return response;
}

// A program's platform services over a networked backend, with the lobby
// events (4 list, 5 entered) it raised and whether it was in a lobby then.
struct Player : vho::Listener {
    NetworkedBackend platform;
    vho::Steam steam{platform, vho::Steam::Unregistered{}};
    int lists = 0, enters = 0;
    bool in_lobby_at_enter = false;

    explicit Player(const NetworkConfig& config) : platform(config) {}
    bool Start() {
        std::string message;
        steam.Start(message);
        EXPECT_EQ("", message);
        steam.GetSubject()->Attach(vho::kSteamLobbyMatchList, this, [this](void*) { ++lists; });
        steam.GetSubject()->Attach(vho::kSteamLobbyEnter, this, [this](void*) {
            ++enters;
            in_lobby_at_enter = steam.IsInLobby();
        });
        return message.empty();
    }
    // The list position of `lobby` after a search, run with `frame`; -1
    // when the search did not list it.
    int Search(std::uint64_t lobby, const std::function<void()>& frame) {
        const int before = lists;
        steam.RequestLobbyList();
        RunUntil(
            frame, [&] { return lists > before; }, kWaitMs);
        for (int i = 0; i < steam.GetLobbyCount(); ++i) {
            if (steam.GetLobbyId(std::uint32_t(i)).ConvertToUint64() == lobby) {
                return i;
            }
        }
        return -1;
    }
    // JoinLobby of list position `index`; whether event 5 said in-lobby 1.
    bool Join(std::uint32_t index, const std::function<void()>& frame) {
        const int before = enters;
        steam.JoinLobby(index);
        RunUntil(
            frame, [&] { return enters > before; }, kWaitMs);
        return enters > before && in_lobby_at_enter;
    }
    std::vector<std::uint64_t> Members() {
        std::vector<std::uint64_t> out;
        for (int i = 0; i < steam.GetNumLobbyMembers(0); ++i) {
            CSteamID id = steam.GetLobbyMemberByIndex(0, i);
            out.push_back(id.ConvertToUint64());
        }
        return out;
    }
};

// [SECTION] Joining again

TEST(OnlineRedisMembership, AJoinAfterALeaveIsReportedOnlyOnceTheOwnerAdmittedItAgain) {
    RedisServer redis;
    REDIS_TEST_REQUIRE(redis);
    std::unique_ptr<Directory> admin = redis.Client();
    struct Case {
        int owner_ms;
        bool search;  // leave, search and join the room found; else join the room it is in
    };
    const Case cases[] = {{16, true},  {50, true},  {250, true},
                          {16, false}, {50, false}, {250, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(
            "owner frames every " + std::to_string(c.owner_ms) + " ms, " +
            (c.search ? "ResetLobbies, a search and JoinLobby" : "JoinLobby of the room it is in"));
        NetworkedBackend owner(Member(redis, 1));
        Player joiner(Member(redis, 2));
        ASSERT_TRUE(owner.init());
        ASSERT_TRUE(joiner.Start());
        const std::uint64_t id = joiner.platform.own_id();
        // The owner's frames come every owner_ms, the joiner's every 5 ms.
        auto last = Clock::now() - std::chrono::hours(1);
        auto frame = [&] {
            if (Clock::now() - last >= std::chrono::milliseconds(c.owner_ms)) {
                last = Clock::now();
                owner.run_callbacks();
            }
            joiner.steam.Update();
        };
        const std::uint64_t lobby = redis_test::CreateRoom(owner, frame);
        ASSERT_NE(0u, lobby);
        const int found = joiner.Search(lobby, frame);
        ASSERT_LE(0, found);
        ASSERT_TRUE(joiner.Join(std::uint32_t(found), frame));
        ASSERT_TRUE(RunUntil(
            frame, [&] { return Lists(Copy(owner, lobby), id); }, kWaitMs));

        if (c.search) {
            joiner.steam.ResetLobbies();
            const int again = joiner.Search(lobby, frame);
            ASSERT_LE(0, again);
            EXPECT_TRUE(joiner.Join(std::uint32_t(again), frame));
        } else {
            EXPECT_TRUE(joiner.Join(0, frame));  // leaves it, and joins it again
        }
        // In-lobby 1: 3 s later the owner lists the joiner, and the joiner
        // sees the owner and itself.
        const auto until = Clock::now() + std::chrono::seconds(3);
        RunUntil(
            frame, [&] { return Clock::now() >= until; }, kWaitMs);
        EXPECT_TRUE(joiner.steam.IsInLobby());
        EXPECT_TRUE(Lists(Copy(owner, lobby), id));
        EXPECT_TRUE(Lists(Record(*admin, owner.own_id()), id));
        EXPECT_EQ((std::vector<std::uint64_t>{owner.own_id(), id}), joiner.Members());
    }
}

// [SECTION] A lost leave

TEST(OnlineRedisMembership, AMemberWhoseLeaveIsLostIsDroppedByWhatItsPresenceNames) {
    RedisServer redis;
    REDIS_TEST_REQUIRE(redis);
    std::unique_ptr<Directory> admin = redis.Client();
    enum Then { stays_in_no_room, hosts_a_room, joins_another_room };
    const struct Case {
        const char* what;
        Then then;
    } cases[] = {
        {"it stays silent in no room", stays_in_no_room},
        {"it hosts a room of its own", hosts_a_room},
        {"it is in another owner's room", joins_another_room},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetworkedBackend owner(Member(redis, 1)), member(Member(redis, 2)), other(Member(redis, 3));
        ASSERT_TRUE(owner.init());
        ASSERT_TRUE(member.init());
        ASSERT_TRUE(other.init());
        auto frame = [&] {
            owner.run_callbacks();
            member.run_callbacks();
            other.run_callbacks();
        };
        const std::uint64_t lobby = redis_test::CreateRoom(owner, frame);
        const std::uint64_t elsewhere = redis_test::CreateRoom(other, frame);
        ASSERT_NE(0u, lobby);
        ASSERT_NE(0u, elsewhere);
        ASSERT_EQ(kEnterSuccess, Join(member, lobby, frame));
        ASSERT_TRUE(RunUntil(
            frame, [&] { return Lists(Record(*admin, owner.own_id()), member.own_id()); },
            kWaitMs));

        member.lose_leaves(true);  // every leave datagram is lost
        member.leave_lobby(lobby);
        const auto left = Clock::now();
        if (c.then == hosts_a_room) {
            ASSERT_NE(0u, redis_test::CreateRoom(member, frame));
        } else if (c.then == joins_another_room) {
            ASSERT_EQ(kEnterSuccess, Join(member, elsewhere, frame));
        }
        // Well within the 600 frames (10 s) a host's session waits for a
        // silent member, and though its presence lives on.
        EXPECT_TRUE(RunUntil(
            frame, [&] { return !Lists(Record(*admin, owner.own_id()), member.own_id()); }, 10000));
        EXPECT_TRUE(RunUntil(
            frame, [&] { return !Lists(Copy(owner, lobby), member.own_id()); }, 10000));
        EXPECT_LT(Clock::now() - left, std::chrono::seconds(10));
        EXPECT_TRUE(Lists(Record(*admin, owner.own_id()), owner.own_id()));
    }
}

// [SECTION] A match's packets

TEST(OnlineRedisMembership, WhileItsMatchRunsAHostChecksNoGamePacketOfAPlayerInNoRoom) {
    RedisServer redis;
    REDIS_TEST_REQUIRE(redis);
    redis_test::OnlinePair pair(Member(redis, 1), Member(redis, 2));
    ASSERT_TRUE(pair.Meet());
    HandMember outsider(redis, 3);
    // The host locks its room as the game does when its match begins.
    ASSERT_TRUE(pair.host.set_lobby_data(pair.lobby, kLockedLobbyKey, "1"));
    pair.Frame();
    const std::uint64_t checks = pair.host.datagram_checks();
    const std::uint64_t shut_out = pair.host.datagram_drops().outsider;
    const std::uint64_t dropped = pair.host.datagram_drops().total();
    constexpr int kSent = 2000;
    std::uint32_t sequence = 1;
    for (int burst = 0; burst < kSent / 100; ++burst) {
        for (int i = 0; i < 100; ++i, ++sequence) {
            outsider.Send(pair.host, outsider.home, HandMember::kEpoch, sequence,
                          "signed game packet " + std::to_string(sequence));
        }
        pair.Frame();
    }
    RunUntil([&] { pair.Frame(); },
             [&] {
                 // Every datagram sent was dropped or checked.
                 return pair.host.datagram_drops().total() - dropped +
                            (pair.host.datagram_checks() - checks) >=
                        std::uint64_t(kSent);
             },
             kWaitMs);
    EXPECT_EQ(checks, pair.host.datagram_checks()) << "the host checked an outsider's packets";
    EXPECT_EQ(std::uint64_t(kSent), pair.host.datagram_drops().outsider - shut_out);
    EXPECT_EQ(0u, pair.at_host.size());
    // The room's members still play, and the outsider's join is answered.
    const std::size_t before = pair.at_host.size();
    ASSERT_TRUE(
        RunUntil([&] { pair.Trade(); }, [&] { return pair.at_host.size() > before; }, kWaitMs));
    const ControlMessage answer =
        outsider.Ask(pair.host, pair.lobby, sequence++, [&] { pair.Frame(); });
    EXPECT_EQ(ControlKind::refuse, answer.kind);
    EXPECT_EQ(std::uint32_t(kEnterNotAllowed), answer.word);
    // A player of the match the host takes out of the room is still heard:
    // its words and notices are the match's own to judge.
    ASSERT_TRUE(pair.host.remove_lobby_member(pair.lobby, pair.member.own_id()));
    ASSERT_TRUE(RunUntil([&] { pair.Frame(); },
                         [&] { return pair.host.get_num_lobby_members(pair.lobby) == 1; },
                         kWaitMs));
    const std::size_t heard = pair.at_host.size();
    ASSERT_TRUE(
        RunUntil([&] { pair.Trade(); }, [&] { return pair.at_host.size() > heard; }, kWaitMs));
}

}  // namespace
