// The demo online with a player in no room: while Alice hosts a match with
// Bob, a third player holding a directory user of its own sends Alice
// signed game packets (coded under its own pair key with her, as a program
// would) by the ten thousand. The host drops every one of them before its
// code is checked and says how many at its end, and the two play their
// match to frame 600 with the same presses.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "platform/online/online_ids.h"
#include "platform/online/redis/online_datagram.h"
#include "platform/online/redis/online_directory.h"
#include "platform/online/redis/online_keys.h"
#include "platform/online/redis/online_udp.h"
#include "tests/platform/online/redis/redis_fixture.h"
#include "tests/proj/demo_online/demo_online_require.h"
#include "tests/support/demo_run.h"
#include "tests/support/process_runner.h"
#include "tests/support/script_log_watch.h"

namespace {

namespace po = platform::online;

std::string PlayerPassword(int account) {
    return "player-password-" + std::to_string(account);
}

// One autoplaying demo logged in as the player user of `account`; a guest
// searches until it finds the room, however slowly a loaded host answers.
struct Player {
    qz_test::TempDir runtime;
    qz_test::TempDir work;
    qz_test::ChildProcess game;
    qz_test::ScriptLogWatch watch{game, work.path()};

    bool Start(const redis_test::RedisServer& redis, int account, bool guest) {
        qz_test::CopyDemoDataTree(work.path());
        return game.Start(
            {qz_test::ProgramPath()},
            {{"XDG_RUNTIME_DIR", runtime.path()},
             {"SDL_AUDIODRIVER", "dummy"},
             {"QZ_NO_MESSAGE_BOX", "1"},
             {"QZ_QUIT_AFTER_FRAMES", std::to_string(qz_test::kEndedByTestFrames)},
             {"QZ_DEMO_AUTOPLAY", "1"},
             {"QZ_DEMO_SEARCHES", guest ? "0" : "5"},
             {"QZ_ONLINE_DIRECTORY", redis.address()},
             {"QZ_ONLINE_DIRECTORY_USER", po::kPlayerUserPrefix + std::to_string(account)},
             {"QZ_ONLINE_DIRECTORY_PASSWORD", PlayerPassword(account)},
             {"QZ_ONLINE_ACCOUNT", std::to_string(account)},
             {"QZ_ONLINE_NAME", "P" + std::to_string(account)},
             {"QZ_ONLINE_BIND", "127.0.0.1"}},
            work.path());
    }
    std::string Log() { return qz_test::ReadScriptLog(work.path()); }
    std::string Shown() { return watch.GaveUp() + "\n" + Log() + "stdout:\n" + game.Stdout(); }
    void EndCleanly() {
        game.Terminate();
        const auto status = game.Wait(60000);
        ASSERT_TRUE(status.has_value()) << "the run did not end on SIGTERM";
        EXPECT_EQ(0, *status) << game.Stderr();
    }
};

std::set<std::string> Presses(const std::string& log) {
    std::set<std::string> out;
    const std::regex line("online: battler [0-3] pressed [0-9]+ at frame [0-9]+");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator();
         ++it) {
        out.insert(it->str());
    }
    return out;
}

int MatchEnd(const std::string& log) {
    std::smatch m;
    return std::regex_search(log, m, std::regex("online: match over at frame ([0-9]+)\n"))
               ? std::stoi(m[1].str())
               : -1;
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

TEST(DemoOnlineOutsiderPackets, AHostChecksNoGamePacketOfAPlayerInNoRoomAndItsMatchGoesOn) {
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

    // Player 2303, in no room: its own user and presence, and the pair key
    // with the host its program would code packets under.
    const std::uint64_t alice = po::individual_id(2301), outsider = po::individual_id(2303);
    const po::KeyPair keys = po::new_key_pair();
    po::UdpLink socket;
    std::string error;
    ASSERT_TRUE(socket.open(po::Endpoint{0x7f000001, 0}, &error)) << error;
    std::unique_ptr<po::Directory> directory = redis.Client("player-2303", PlayerPassword(2303));
    ASSERT_EQ(po::Directory::PresenceResult::registered,
              directory->register_presence(outsider, socket.local(), 77, keys.public_key, "Mallory",
                                           60000));
    const auto found = directory->lookup(alice);
    ASSERT_TRUE(found.has_value());
    po::PairKeys pair;
    ASSERT_TRUE(po::derive_pair_keys(outsider, keys, alice, found->key, &pair));

    // 100 every 10 ms, 20,000 in all, mid-match.
    constexpr int kPackets = 20000;
    constexpr int kBurst = 100;
    const std::string payload(48, 'g');
    std::uint8_t datagram[po::kMaxDatagramSize];
    auto tick = std::chrono::steady_clock::now();
    for (int sent = 0; sent < kPackets;) {
        for (int k = 0; k < kBurst; ++k, ++sent) {
            const std::size_t n = po::encode_datagram(
                {outsider, 77, std::uint32_t(sent + 1), false}, {alice, found->epoch}, pair.tx,
                payload.data(), std::uint32_t(payload.size()), datagram, sizeof datagram);
            socket.send(found->endpoint, datagram, n);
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
    EXPECT_EQ(600, MatchEnd(a)) << a;
    EXPECT_EQ(MatchEnd(a), MatchEnd(b)) << b;
    EXPECT_FALSE(Presses(a).empty()) << a;
    EXPECT_EQ(Presses(a), Presses(b)) << "the two played other presses";
}

}  // namespace
