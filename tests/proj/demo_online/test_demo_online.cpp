// The demo online: two instances of the program on one machine, a Redis
// directory of the test's own prepared by the set-up tool (each program logs
// in as its own player user) and UDP on loopback. The first hosts a room,
// the second finds and joins it, and both play the short match to its end,
// while the directory is killed and started again and a third instance looks
// for a room: the locked one is not found, and the match goes on. The test
// ends the three programs once it has seen all that; each exits cleanly.
// And a third player holding a directory user of its own tries to write
// every key of the other two's room and presences and calls every function
// with their keys mid-match: it is refused every time, and the two play
// their match to the same end with the same presses, the host unchanged and
// nobody gone. So too when it asks to join the locked room (it is refused
// at once), writes a room of its own that claims the host's lobby and the
// directory stalls a moment (the host keeps its own room), or floods the
// host with signed join and leave requests for 8 s (the host's presence
// never lapses). A join that gave up while its host was stopped leaves no
// member behind when the host wakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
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
#include "tests/support/service_check.h"

namespace {

namespace fs = std::filesystem;
namespace po = platform::online;

using qz_test::PlayerPassword;

// What an administrator does on a new (or restarted, empty) directory: the
// function library and one user per player.
bool PrepareForPlayers(const redis_test::RedisServer& redis) {
    if (!redis.Prepare()) {
        return false;
    }
    for (int account : {2101, 2102, 2103}) {
        if (!redis.AddPlayer(std::uint32_t(account), PlayerPassword(account))) {
            return false;
        }
    }
    return true;
}

// A demo logged in as the player user of `account` under `name`; it plays
// on its own only with `autoplay`.
struct Instance : qz_test::DemoOnlinePlayer {
    bool Start(const redis_test::RedisServer& redis, int account, const std::string& name,
               bool autoplay = false, bool guest = false) {
        return DemoOnlinePlayer::Start(
            redis.address(), qz_test::PlayerUserLogin(account), guest,
            {{"QZ_DEMO_AUTOPLAY", autoplay ? "1" : "0"}, {"QZ_ONLINE_NAME", name}});
    }
};

// The waits last while the program's log grows (it writes a line every
// second) and end when the program does.
bool WaitForLine(Instance& i, const std::string& line, int stallMs = qz_test::kEffectWaitMs) {
    return i.watch.WaitForAnywhere(line, stallMs);
}

// Ends the programs together (SIGTERM to all, then each awaited); each must
// exit cleanly.
void EndAll(std::initializer_list<Instance*> instances) {
    for (Instance* i : instances) {
        i->game.Terminate();
    }
    for (Instance* i : instances) {
        const auto status = i->game.Wait(60000);
        ASSERT_TRUE(status.has_value()) << "the run did not end on SIGTERM";
        EXPECT_EQ(0, *status) << i->game.Stderr();
    }
}

// Prepares the test's directory for players and starts Alice's program;
// returns once it hosts a room.
void StartHost(redis_test::RedisServer& redis, Instance& host, bool autoplay = false) {
    REDIS_TEST_REQUIRE(redis);
    ASSERT_TRUE(PrepareForPlayers(redis));
    ASSERT_TRUE(host.Start(redis, 2101, "Alice", autoplay));
    ASSERT_TRUE(WaitForLine(host, "online: hosting a room for 4\n", qz_test::kFirstFrameWaitMs))
        << host.watch.GaveUp() << "\n"
        << host.Log();
}

TEST(DemoOnline, OneInstanceHostsAndTheOtherJoinsAndBothFinishTheMatch) {
    DEMO_ONLINE_REQUIRE_MACHINE();
    ASSERT_TRUE(fs::exists(fs::path(QZ_BINARY_DIR) / "USRDIR/scriptsConv/all.cnut"));
    redis_test::RedisServer redis;
    Instance host, guest;
    StartHost(redis, host);
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    ASSERT_TRUE(guest.Start(redis, 2102, "Bob", false, true));
    ASSERT_TRUE(WaitForLine(host, "online: match starts with 2 players\n"))
        << host.watch.GaveUp() << "\n"
        << host.Log();
    // Mid-match the directory goes away and comes back (empty, as a
    // restarted Redis without persistence is); then a third instance comes
    // looking while the room is still locked.
    redis.Stop();
    const bool lost = host.WaitForOutput("unreachable");
    const bool midMatch = host.Log().find("online: match over") == std::string::npos;
    ASSERT_TRUE(redis.Start());
    // Until the administrator has prepared it again, the players' logins are
    // refused: an outage like the one before.
    ASSERT_TRUE(PrepareForPlayers(redis));
    const bool back = host.WaitForOutput("is back");
    const bool recreated = host.WaitForOutput("re-created in the lobby directory");
    Instance third;
    ASSERT_TRUE(third.Start(redis, 2103, "Carol"));
    // The third signs in and finishes a search while the room is locked
    // (from the match on, for as long as the host runs), so a room it did
    // not find is one that its search skipped.
    ASSERT_TRUE(WaitForLine(third, "online: signed in\n", qz_test::kFirstFrameWaitMs))
        << third.watch.GaveUp() << "\n"
        << third.Log();
    ASSERT_TRUE(WaitForLine(third, "online: search listed ")) << third.watch.GaveUp() << "\n"
                                                              << third.Log();
    // The programs run until the test has seen what it waits for: the
    // match's end on both players, the third's searches done (it hosts a
    // room of its own after five that found nothing to join).
    EXPECT_TRUE(WaitForLine(host, "online: match over at frame")) << host.watch.GaveUp() << "\n"
                                                                  << host.Log();
    EXPECT_TRUE(WaitForLine(guest, "online: match over at frame")) << guest.watch.GaveUp() << "\n"
                                                                   << guest.Log();
    EXPECT_TRUE(WaitForLine(third, "online: hosting a room for 4\n"))
        << third.watch.GaveUp() << "\n"
        << third.Log();
    EndAll({&host, &guest, &third});
    const std::string a = host.Log(), b = guest.Log(), c = third.Log();
    EXPECT_TRUE(lost) << host.game.Stdout();
    EXPECT_TRUE(midMatch) << "the directory went away after the match: " << a;
    EXPECT_TRUE(back) << host.game.Stdout();
    EXPECT_TRUE(recreated) << host.game.Stdout();
    EXPECT_NE(std::string::npos, b.find("online: found the room of Alice, joining\n")) << b;
    EXPECT_EQ(std::string::npos, c.find("room of Alice")) << "the locked room was found:\n" << c;
    EXPECT_EQ(std::string::npos, c.find("online: joined")) << c;
    for (const std::string& log : {a, b}) {
        EXPECT_NE(std::string::npos, log.find("online: match starts with 2 players\n")) << log;
        EXPECT_NE(std::string::npos, log.find("online: match over at frame")) << log;
    }
}

using qz_test::MatchOverFrame;
using qz_test::Presses;

// Alice hosts, Bob joins, and their autoplayed match starts; the room's id.
struct Match {
    redis_test::RedisServer redis;
    Instance host, guest;
    std::unique_ptr<po::Directory> admin;
    std::uint64_t lobby = 0;
    const std::uint64_t alice = po::individual_id(2101), bob = po::individual_id(2102);

    void Start() {
        StartHost(redis, host, true);
        if (testing::Test::HasFatalFailure() || testing::Test::IsSkipped()) {
            return;
        }
        ASSERT_TRUE(guest.Start(redis, 2102, "Bob", true, true));
        ASSERT_TRUE(WaitForLine(host, "online: match starts with 2 players\n"))
            << host.watch.GaveUp() << "\n"
            << host.Log();
        admin = redis.Client();
        po::LobbySnapshot room;
        ASSERT_EQ(po::ReadOutcome::changed, admin->read_room(alice, 0, 0, &room));
        lobby = room.lobby;
    }
    // Both play the match to frame 600 with the same presses, Alice hosting
    // throughout, nobody gone; both exit cleanly when ended.
    void ExpectOneMatch() {
        EXPECT_TRUE(WaitForLine(host, "online: match over at frame")) << host.watch.GaveUp() << "\n"
                                                                      << host.Log();
        EXPECT_TRUE(WaitForLine(guest, "online: match over at frame"))
            << guest.watch.GaveUp() << "\n"
            << guest.Log();
        po::LobbySnapshot room;
        EXPECT_EQ(po::ReadOutcome::changed, admin->read_room(alice, 0, 0, &room));
        EXPECT_EQ(lobby, room.lobby);
        EXPECT_EQ((std::vector<std::uint64_t>{alice, bob}), room.members);
        EndAll({&host, &guest});
        const std::string a = host.Log(), b = guest.Log();
        const std::string out = host.game.Stdout() + guest.game.Stdout();
        EXPECT_EQ(qz_test::kDemoMatchEnd, MatchOverFrame(a)) << a;
        EXPECT_EQ(MatchOverFrame(a), MatchOverFrame(b)) << b;
        EXPECT_FALSE(Presses(a).empty()) << a;
        EXPECT_EQ(Presses(a), Presses(b)) << "the two played other presses";
        for (const char* line : {"took over as host", "replaced as host", "new host", " left",
                                 "hosts room", "is hosted by member", "games differ"}) {
            EXPECT_EQ(std::string::npos, out.find(line)) << line << " in:\n" << out;
        }
    }
};

// Player 2103 with a program of its own making.
struct Outsider : demo_online_test::HandPlayer {
    Outsider() : HandPlayer(2103) {}
};

// Alice and Bob play their match while player 2103, with a user and a
// program of its own (the outsider), tries to get in its way.
class DemoOnlineOutsider : public testing::Test {
protected:
    void SetUp() override {
        DEMO_ONLINE_REQUIRE_MACHINE();
        m.Start();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        ASSERT_TRUE(mallory.Start(m.redis, m.alice));
    }
    Match m;
    Outsider mallory;
};

TEST_F(DemoOnlineOutsider, APlayerWithAUserOfItsOwnChangesNothingOfAnotherPlayersRoomOrMatch) {
    // player-2103, with what it can read of the directory.
    const std::string alice = std::to_string(m.alice), bob = std::to_string(m.bob);
    auto key = [](const std::string& id, const char* what) {
        return "'vk:{" + id + "}:" + what + "'";
    };
    const std::string lobby = m.redis.Cli("HGET " + key(alice, "room") + " lobby");
    ASSERT_FALSE(lobby.empty());
    const std::string room = lobby.substr(0, lobby.find('\n'));
    std::vector<std::string> attempts;
    for (const std::string& id : {alice, bob}) {
        const std::string p = key(id, "presence"), r = key(id, "room");
        for (const std::string& k : {p, r}) {
            for (const std::string& write :
                 {"HSET " + k + " members " + bob, "HSET " + k + " d:invalid_lobby 1",
                  "HSET " + k + " members '" + alice + " " + bob + " 1 2'",
                  "HDEL " + k + " members", "DEL " + k, "PEXPIRE " + k + " 1", "PERSIST " + k,
                  "SET " + k + " x"}) {
                attempts.push_back(write);
            }
        }
        attempts.push_back("FCALL vk_room_write 2 " + r + " " + p + " 60000 " + room + " 4 99 '" +
                           bob + "'");
        attempts.push_back("FCALL vk_room_drop 1 " + r + " " + room);
        attempts.push_back("FCALL vk_register 2 " + p + " " + r + " 127.0.0.1:9 9 Evil " +
                           std::string(64, 'a') + " 60000");
        attempts.push_back("FCALL vk_remove_presence 1 " + p + " 9 " + std::string(64, 'a'));
    }
    attempts.push_back("ZREM vk:roster " + alice);
    int refused = 0;
    std::string answers;
    for (const std::string& attempt : attempts) {
        const std::string answer = m.redis.CliAs("player-2103", PlayerPassword(2103), attempt);
        refused += answer.find("NOPERM") != std::string::npos ? 1 : 0;
        answers += attempt + " -> " + answer;
    }
    const bool midMatch = m.host.Log().find("online: match over") == std::string::npos;
    EXPECT_EQ(int(attempts.size()), refused) << answers;
    EXPECT_TRUE(midMatch) << "the attempts came after the match: " << m.host.Log();
    m.ExpectOneMatch();
}

TEST_F(DemoOnlineOutsider, APlayerOutsideTheMatchIsRefusedAndItsLookAlikeRoomIsNeverFollowed) {
    // It asks to join the locked room (again every half second, as a
    // program does, until it hears back or the room lists it): it is
    // refused at once.
    std::vector<po::ControlMessage> answers;
    const auto asked = std::chrono::steady_clock::now();
    auto last = asked - std::chrono::seconds(1);
    bool admitted = false;
    ASSERT_TRUE(m.host.watch.WaitUntil(
        [&](const std::string&) {
            if (std::chrono::steady_clock::now() - last >= std::chrono::milliseconds(500)) {
                last = std::chrono::steady_clock::now();
                mallory.Request(po::ControlKind::join, m.lobby);
            }
            for (const po::ControlMessage& a : mallory.Answers()) {
                answers.push_back(a);
            }
            po::LobbySnapshot room;
            admitted = m.admin->read_room(m.alice, 0, 0, &room) == po::ReadOutcome::changed &&
                       std::find(room.members.begin(), room.members.end(), mallory.id) !=
                           room.members.end();
            return !answers.empty() || admitted;
        },
        "the host's answer to the join"));
    const auto answeredMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - asked)
                                .count();
    ASSERT_FALSE(admitted) << "the outsider was let into the locked room";
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(po::ControlKind::refuse, answers.front().kind);
    EXPECT_EQ(std::uint32_t(po::kEnterNotAllowed), answers.front().word);
    EXPECT_LT(answeredMs, 2000);
    // A room of its own claims the host's lobby, with the host and itself
    // in it; then the directory stalls long enough for both players to
    // lose it, and comes back.
    po::LobbySnapshot claim;
    claim.lobby = m.lobby;
    claim.owner = mallory.id;
    claim.max = 4;
    claim.version = 1000;
    claim.members = {mallory.id, m.alice};
    claim.data = {{"left", "2"}};
    ASSERT_TRUE(mallory.directory->write_room(claim, 60000));
    const bool midMatch = m.host.Log().find("online: match over") == std::string::npos;
    m.redis.Pause(true);
    const bool lost = m.host.WaitForOutput("unreachable");
    m.redis.Pause(false);
    const bool back = m.host.WaitForOutput("is back");
    EXPECT_TRUE(midMatch) << m.host.Log();
    EXPECT_TRUE(lost) << m.host.game.Stdout();
    EXPECT_TRUE(back) << m.host.game.Stdout();
    m.ExpectOneMatch();
}

TEST_F(DemoOnlineOutsider, AFloodOfJoinAndLeaveRequestsAtTheHostChangesNothingOfTheMatch) {
    // Signed requests at about the rate a host reads them (40,000 a second,
    // 400 every 10 ms), bounded in count and time; the host's presence is
    // read after every 20,000.
    constexpr int kRequests = 320000;
    constexpr int kSeconds = 8;
    constexpr int kBurst = 400;
    const auto start = std::chrono::steady_clock::now();
    auto tick = start;
    int sent = 0, lapses = 0;
    while (sent < kRequests &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(kSeconds)) {
        for (int k = 0; k < kBurst; ++k, ++sent) {
            mallory.Request(sent % 2 == 0 ? po::ControlKind::join : po::ControlKind::leave,
                            m.lobby);
        }
        mallory.Answers();  // its receive buffer stays empty
        if (sent % 20000 == 0) {
            const auto alive = m.admin->alive({m.alice});
            lapses += alive && !alive->front() ? 1 : 0;
        }
        tick += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(tick);
    }
    const bool midMatch = m.host.Log().find("online: match over") == std::string::npos;
    std::printf("%d signed join and leave requests sent in %.1f s\n", sent,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_TRUE(midMatch) << "the flood ended after the match: " << m.host.Log();
    EXPECT_EQ(0, lapses) << "the host's presence lapsed under the flood";
    m.ExpectOneMatch();
}

TEST(DemoOnline, AJoinThatGaveUpWhileTheHostWasStoppedLeavesNoMemberBehind) {
    DEMO_ONLINE_REQUIRE_MACHINE();
    redis_test::RedisServer redis;
    Instance host, guest;
    StartHost(redis, host);
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    std::unique_ptr<po::Directory> admin = redis.Client();
    const std::uint64_t alice = po::individual_id(2101), bob = po::individual_id(2102);
    po::LobbySnapshot room;
    ASSERT_EQ(po::ReadOutcome::changed, admin->read_room(alice, 0, 0, &room));
    Outsider joiner;
    ASSERT_TRUE(joiner.Start(redis, alice));
    // The host stalls; the joiner asks every half second for 4 s, as a
    // program does, then gives up (and its withdrawal is lost).
    ::kill(host.game.Pid(), SIGSTOP);
    for (int i = 0; i < 8; ++i) {
        joiner.Request(po::ControlKind::join, room.lobby);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ::kill(host.game.Pid(), SIGCONT);
    // The host wakes and reads the requests that waited for it (it answers
    // them with offers nobody confirms); then a player who still waits joins.
    bool offered = false;
    ASSERT_TRUE(host.watch.WaitUntil(
        [&](const std::string&) {
            for (const po::ControlMessage& a : joiner.Answers()) {
                offered = offered || a.kind == po::ControlKind::offer;
            }
            po::LobbySnapshot now;
            const bool admitted =
                admin->read_room(alice, 0, 0, &now) == po::ReadOutcome::changed &&
                std::find(now.members.begin(), now.members.end(), joiner.id) != now.members.end();
            return offered || admitted;
        },
        "the host reading the requests that waited"));
    ASSERT_TRUE(guest.Start(redis, 2102, "Bob", false, true));
    ASSERT_TRUE(WaitForLine(guest, "online: joined", qz_test::kFirstFrameWaitMs))
        << guest.watch.GaveUp() << "\n"
        << guest.Log();
    ASSERT_EQ(po::ReadOutcome::changed, admin->read_room(alice, 0, 0, &room));
    EXPECT_EQ((std::vector<std::uint64_t>{alice, bob}), room.members);
    EXPECT_TRUE(offered);
    EndAll({&host, &guest});
}

}  // namespace
