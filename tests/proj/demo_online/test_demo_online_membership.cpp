// The demo online with a player of a program of its own (player 2303, a
// directory user of its own, signed datagrams as a program's): while Alice
// hosts a match with Bob, it sends Alice signed game packets from no room by
// the ten thousand; the host drops every one before its code is checked and
// says how many at its end, and the two play their match to frame 600 with
// the same presses. And it joins Alice's room before any match and leaves
// it with its leave lost: as long as its presence names the room it stays,
// and once its presence names no room, or another one, Alice's room drops
// it well within the 10 s her session gives a silent member.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/online/online.h"
#include "platform/online/online_ids.h"
#include "platform/online/redis/online_control.h"
#include "platform/online/redis/online_datagram.h"
#include "platform/online/redis/online_directory.h"
#include "platform/online/redis/online_keys.h"
#include "platform/online/redis/online_udp.h"
#include "tests/platform/online/redis/control_answers.h"
#include "tests/platform/online/redis/redis_fixture.h"
#include "tests/proj/demo_online/demo_online_require.h"
#include "tests/proj/demo_online/hand_player.h"
#include "tests/support/demo_match_log.h"
#include "tests/support/demo_online_player.h"
#include "tests/support/demo_run.h"
#include "tests/support/process_runner.h"
#include "tests/support/script_log_watch.h"

namespace {

namespace po = platform::online;

using qz_test::PlayerPassword;

// An autoplaying demo logged in as the player user of its account.
struct Player : qz_test::DemoOnlinePlayer {
    bool Start(const redis_test::RedisServer& redis, int account, bool guest) {
        return DemoOnlinePlayer::Start(redis.address(), qz_test::PlayerUserLogin(account), guest);
    }
};

using qz_test::MatchOverFrame;
using qz_test::Presses;

// Player 2303 with a program of its own making.
struct HandPlayer : demo_online_test::HandPlayer {
    HandPlayer() : demo_online_test::HandPlayer(2303) {}
};

// The members of the room at `owner`'s keys (none when it has none).
std::vector<std::uint64_t> RoomMembers(po::Directory& directory, std::uint64_t owner) {
    po::LobbySnapshot room;
    return directory.read_room(owner, 0, 0, &room) == po::ReadOutcome::changed
               ? room.members
               : std::vector<std::uint64_t>{};
}

bool Lists(const std::vector<std::uint64_t>& members, std::uint64_t id) {
    return std::find(members.begin(), members.end(), id) != members.end();
}

// The count of the host's end line on outsiders' packets (-1: no line).
long long DroppedUnchecked(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m,
                             std::regex("online: ([0-9]+) game packets of players outside the "
                                        "match were dropped unchecked\n"))
               ? std::stoll(m[1].str())
               : -1;
}

TEST(DemoOnlineMembership, AHostChecksNoGamePacketOfAPlayerInNoRoomAndItsMatchGoesOn) {
    redis_test::RedisServer redis;
    DEMO_ONLINE_REQUIRE(redis);
    ASSERT_TRUE(redis.Prepare());
    for (int account : {2301, 2302, 2303}) {
        ASSERT_TRUE(redis.AddPlayer(std::uint32_t(account), PlayerPassword(account)));
    }
    Player host, guest;
    ASSERT_TRUE(host.Start(redis, 2301, false));
    ASSERT_TRUE(
        host.watch.WaitForAnywhere("online: hosting a room for 4\n", qz_test::kFirstFrameWaitMs))
        << host.Shown();
    ASSERT_TRUE(guest.Start(redis, 2302, true));
    ASSERT_TRUE(host.watch.WaitForAnywhere("online: match starts with 2 players\n"))
        << host.Shown();

    // Player 2303, in no room, sends 100 game packets every 10 ms, 20,000
    // in all, mid-match.
    HandPlayer mallory;
    ASSERT_TRUE(mallory.Start(redis, po::individual_id(2301)));
    constexpr int kPackets = 20000;
    constexpr int kBurst = 100;
    const std::string payload(48, 'g');
    auto tick = std::chrono::steady_clock::now();
    for (int sent = 0; sent < kPackets;) {
        for (int k = 0; k < kBurst; ++k, ++sent) {
            mallory.Send(payload.data(), payload.size(), false);
        }
        tick += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(tick);
    }
    const bool midMatch = host.Log().find("online: match over") == std::string::npos;

    EXPECT_TRUE(host.watch.WaitForAnywhere("online: match over at frame")) << host.Shown();
    EXPECT_TRUE(guest.watch.WaitForAnywhere("online: match over at frame")) << guest.Shown();
    guest.EndCleanly();
    host.EndCleanly();
    const std::string a = host.Log(), b = guest.Log(), out = host.game.Stdout();
    EXPECT_TRUE(midMatch) << "the packets came after the match: " << a;
    // The host dropped them unchecked (those it read: on a loaded machine
    // some are lost in its socket's buffer, or go past the sender's share of
    // a frame's reads, unchecked too).
    const long long dropped = DroppedUnchecked(out);
    EXPECT_GT(dropped, 0) << out;
    EXPECT_LE(dropped, kPackets) << out;
    EXPECT_EQ(600, MatchOverFrame(a)) << a;
    EXPECT_EQ(MatchOverFrame(a), MatchOverFrame(b)) << b;
    EXPECT_FALSE(Presses(a).empty()) << a;
    EXPECT_EQ(Presses(a), Presses(b)) << "the two played other presses";
}

TEST(DemoOnlineMembership, AMemberWhoseLeaveIsLostLeavesTheHostsRoomByWhatItsPresenceNames) {
    redis_test::RedisServer redis;
    DEMO_ONLINE_REQUIRE(redis);
    ASSERT_TRUE(redis.Prepare());
    for (int account : {2301, 2303}) {
        ASSERT_TRUE(redis.AddPlayer(std::uint32_t(account), PlayerPassword(account)));
    }
    Player host;
    ASSERT_TRUE(host.Start(redis, 2301, false));
    ASSERT_TRUE(
        host.watch.WaitForAnywhere("online: hosting a room for 4\n", qz_test::kFirstFrameWaitMs))
        << host.Shown();
    const std::uint64_t alice = po::individual_id(2301);
    std::unique_ptr<po::Directory> admin = redis.Client();
    po::LobbySnapshot room;
    ASSERT_EQ(po::ReadOutcome::changed, admin->read_room(alice, 0, 0, &room));
    const std::uint64_t lobby = room.lobby;
    HandPlayer mallory;
    ASSERT_TRUE(mallory.Start(redis, alice));
    const struct Case {
        const char* what;
        std::vector<std::uint64_t> names;  // what its presence names once it left
    } cases[] = {
        {"it is in no room", {}},
        {"it is in another room", {po::lobby_id(2303, 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // It joins as a program does: asks, confirms the offer, and once in,
        // names the room in its presence.
        bool in = false;
        auto asked = std::chrono::steady_clock::now() - std::chrono::seconds(1);
        ASSERT_TRUE(host.watch.WaitUntil(
            [&](const std::string&) {
                if (std::chrono::steady_clock::now() - asked >= std::chrono::milliseconds(500)) {
                    asked = std::chrono::steady_clock::now();
                    mallory.Request(po::ControlKind::join, lobby);
                }
                for (const po::ControlMessage& m : redis_test::ControlAnswers(mallory.socket)) {
                    if (m.kind == po::ControlKind::offer && m.lobby == lobby) {
                        mallory.Request(po::ControlKind::confirm, lobby, m.word);
                    }
                }
                in = Lists(RoomMembers(*admin, alice), mallory.id);
                return in;
            },
            "the host admitting the hand-made player"))
            << host.Shown();
        EXPECT_TRUE(mallory.Name({lobby}));
        // While its presence names the room it stays, past the time a new
        // member is given to name it.
        const auto held = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        host.watch.WaitUntil(
            [&](const std::string&) {
                in = in && Lists(RoomMembers(*admin, alice), mallory.id);
                return !in || std::chrono::steady_clock::now() >= held;
            },
            "four seconds");
        EXPECT_TRUE(in) << "a member whose presence names the room was dropped";
        // It leaves, and its leave is lost: only its presence says so.
        EXPECT_TRUE(mallory.Name(c.names));
        const auto left = std::chrono::steady_clock::now();
        EXPECT_TRUE(host.watch.WaitUntil(
            [&](const std::string&) {
                return !Lists(RoomMembers(*admin, alice), mallory.id) ||
                       std::chrono::steady_clock::now() - left >= std::chrono::seconds(10);
            },
            "the host's room dropping the member that left"));
        EXPECT_FALSE(Lists(RoomMembers(*admin, alice), mallory.id))
            << "10 s after it left, the host's room still lists it";
    }
    host.EndCleanly();
}

}  // namespace
