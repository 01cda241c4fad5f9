// The directory set-up tool on servers set up as its README recipes say and
// as they should not be: a directory whose administrator has no password is
// refused unless only this machine reaches it, a refused administrator's
// login is said as such, `add` answers success exactly when the user was
// made, and the memory ceiling it sets refuses a new room (said once) while
// play goes on and a room that exists still changes; at the ceiling `add`
// still makes the user whole and says its password, `top` names whoever
// fills the directory and `remove` frees what it filled.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/online/online_ids.h"
#include "platform/online/redis/online_keys.h"
#include "platform/online/redis/online_redis.h"
#include "tests/platform/online/redis/online_pair.h"
#include "tests/platform/online/redis/redis_fixture.h"
#include "tests/support/process_runner.h"

namespace {

using namespace platform::online;
using redis_test::Count;
using redis_test::FramesUntil;
using redis_test::kWaitMs;
using redis_test::Member;
using redis_test::OnlinePair;
using redis_test::RedisServer;
using redis_test::RunUntil;

// The tool with this administrator's password (none: no REDISCLI_AUTH);
// what it printed, and its status in *status.
std::string ToolAs(const RedisServer& redis, const std::string& password, const std::string& args,
                   int* status) {
    const std::string auth =
        password.empty() ? "env -u REDISCLI_AUTH" : "env REDISCLI_AUTH=" + password;
    return qz_test::RunCapture(auth + " bash " + std::string(QZ_SOURCE_DIR) +
                                   "/tools/directory_setup/directory_setup.sh --directory " +
                                   redis.address() + " " + args + " 2>&1",
                               status);
}

TEST(OnlineRedisSetup, PrepareRefusesAnOpenDirectoryAndSaysWhyALoginFails) {
    struct Case {
        const char* what;
        std::vector<std::string> server;  // settings past the fixture's own
        std::string password;             // the administrator's, as given to the tool
        bool prepared;
        std::string said;
    } cases[] = {
        {"no password, listening beyond loopback",
         {"--requirepass", "", "--bind", "0.0.0.0"},
         "",
         false,
         "the default user has no password and the directory listens beyond loopback"},
        {"no password, loopback only",
         {"--requirepass", ""},
         "",
         true,
         "the default user has no password (the directory listens on loopback only)"},
        {"no password, but one given",
         {"--requirepass", ""},
         "secret",
         false,
         "has no password for its default user, but REDISCLI_AUTH gives one"},
        {"a wrong password", {}, "wrong", false, "refused the administrator's login"},
        {"the right password", {}, RedisServer::kPassword, true, "memory ceiling 256mb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RedisServer redis(c.server);
        REDIS_TEST_REQUIRE(redis);
        int status = -1;
        const std::string out = ToolAs(redis, c.password, "prepare", &status);
        EXPECT_EQ(c.prepared, status == 0) << out;
        EXPECT_NE(std::string::npos, out.find(c.said)) << out;
        EXPECT_EQ(std::string::npos, out.find("FUNCTION LOAD answered")) << out;
        const std::string library = redis.Cli("FUNCTION LIST");
        EXPECT_EQ(c.prepared, library.find("vornakle_directory") != std::string::npos) << library;
    }
}

TEST(OnlineRedisSetup, TheAclFileRecipeKeepsTheAdministratorsPasswordAndAddAnswersTruly) {
    qz_test::TempDir dir;
    const std::string file = dir.path() + "/users.acl";
    // As the README says: the default user's password is in the aclfile.
    std::ofstream(file) << "user default on >" << RedisServer::kPassword << " ~* &* +@all\n";
    RedisServer redis({"--aclfile", file});
    REDIS_TEST_REQUIRE(redis);
    int status = -1;
    std::string out = ToolAs(redis, "", "prepare", &status);
    EXPECT_NE(0, status) << "prepared without the administrator's password: " << out;
    out = ToolAs(redis, RedisServer::kPassword, "prepare", &status);
    EXPECT_EQ(0, status) << out;
    struct Case {
        const char* account;
        bool made;
    } cases[] = {{"7", true}, {"0", false}, {"4294967296", false}, {"x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        out = ToolAs(redis, RedisServer::kPassword, std::string("add ") + c.account, &status);
        const bool listed =
            redis.Tool("list").find(std::string("player-") + c.account + "\n") != std::string::npos;
        EXPECT_EQ(c.made, status == 0) << out;
        EXPECT_EQ(c.made, listed) << out;
    }
    // The user and the roster entry were written where they last.
    std::ifstream saved(file);
    const std::string users((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_NE(std::string::npos, users.find("user player-7 ")) << users;
    EXPECT_EQ("1\n", redis.Cli("ZCARD vk:roster"));
}

TEST(OnlineRedisSetup, AWriteRefusedAtTheMemoryCeilingIsSaidOnceAndPlayGoesOn) {
    RedisServer redis;
    REDIS_TEST_REQUIRE(redis);
    ASSERT_TRUE(redis.Prepare());
    EXPECT_EQ("maxmemory\n268435456\n", redis.Cli("CONFIG GET maxmemory"));
    EXPECT_EQ("maxmemory-policy\nnoeviction\n", redis.Cli("CONFIG GET maxmemory-policy"));
    NetworkConfig host = Member(redis, 1), member = Member(redis, 2);
    host.presence_ttl_ms = member.presence_ttl_ms = 900;
    OnlinePair pair(host, member);
    ASSERT_TRUE(pair.Meet());
    NetworkedBackend third(Member(redis, 3));
    ASSERT_TRUE(third.init());
    testing::internal::CaptureStdout();
    // Full: every write past the ceiling is refused but those that keep a
    // room alive.
    ASSERT_EQ("OK\n", redis.Cli("CONFIG SET maxmemory 1"));
    auto trade = [&] {
        pair.Trade();
        third.run_callbacks();
    };
    // The room's data changes and reaches the member; a new room is refused
    // (twice, said once).
    const bool set = pair.host.set_lobby_data(pair.lobby, "phase", "battle");
    int created[2] = {0, 0};
    for (int& c : created) {
        third.callbacks().register_call_result(
            third.create_lobby(0, 4), LobbyCreated::kId,
            [&c](const void* r) { c = static_cast<const LobbyCreated*>(r)->result; });
        RunUntil(
            trade, [&] { return c != 0; }, kWaitMs);
    }
    const bool arrived = RunUntil(
        trade,
        [&] { return std::string(pair.member.get_lobby_data(pair.lobby, "phase")) == "battle"; },
        kWaitMs);
    // Past several lifetimes of a presence, nobody's lapsed and the room
    // is as it was.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
    FramesUntil(
        trade, [&] { return std::chrono::steady_clock::now() > end; }, 100000);
    ASSERT_EQ("OK\n", redis.Cli("CONFIG SET maxmemory 256mb"));
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(set);
    EXPECT_TRUE(arrived) << out;
    EXPECT_EQ(kResultFail, created[0]) << out;
    EXPECT_EQ(kResultFail, created[1]) << out;
    EXPECT_EQ(1, Count(out, "refused a write for its memory ceiling (OOM")) << out;
    EXPECT_EQ(0, Count(out, "hosts room")) << out;
    EXPECT_EQ(0, Count(out, "is hosted by member")) << out;
    EXPECT_EQ(pair.host.own_id(), pair.member.get_lobby_owner(pair.lobby));
    EXPECT_EQ(2, pair.member.get_num_lobby_members(pair.lobby));
    EXPECT_GE(pair.at_member.size(), std::size_t(pair.traded) * 9 / 10);
    EXPECT_EQ(0, pair.disconnected_host + pair.disconnected_member) << out;
}

TEST(OnlineRedisSetup, AtTheCeilingAddMakesTheUserWholeAndSaysItsPassword) {
    RedisServer redis;
    REDIS_TEST_REQUIRE(redis);
    ASSERT_TRUE(redis.Prepare());
    ASSERT_EQ("OK\n", redis.Cli("CONFIG SET maxmemory 1"));
    int status = -1;
    const std::string out = redis.Tool("add 9", "", &status);
    const std::size_t at = out.find("password: ");
    ASSERT_NE(std::string::npos, at) << out;
    const std::string password = out.substr(at + 10, out.find('\n', at) - at - 10);
    EXPECT_EQ(0, status) << out;
    EXPECT_EQ("9\n", redis.Cli("ZSCORE vk:roster " + std::to_string(individual_id(9))));
    EXPECT_EQ("PONG\n", redis.CliAs("player-9", password, "PING"));
}

TEST(OnlineRedisSetup, TopNamesWhoFillsTheDirectoryAndRemoveFreesItsKeys) {
    RedisServer redis;
    REDIS_TEST_REQUIRE(redis);
    ASSERT_TRUE(redis.Prepare());
    for (std::uint32_t account : {5u, 6u, 7u}) {
        ASSERT_TRUE(redis.AddPlayer(account, "pw-" + std::to_string(account)));
    }
    // Player 5 has a presence and a room as a program writes them; player
    // 6 fills its presence key directly; player 7 has nothing.
    auto five = redis.Client("player-5", "pw-5");
    const std::uint64_t id5 = individual_id(5), id6 = individual_id(6);
    ASSERT_EQ(
        Directory::PresenceResult::registered,
        five->register_presence(id5, Endpoint{0x7f000001, 9}, 5, new_presence_key(), "P5", 60000));
    ASSERT_TRUE(five->write_room({lobby_id(5, 1), id5, 4, 1, {id5}, {{"game", "t"}}}, 60000));
    const std::string key6 = "vk:{" + std::to_string(id6) + "}:presence";
    redis.FillHash("player-6", "pw-6", key6, 20, 1000, 64);
    ASSERT_EQ("20000\n", redis.Cli("HLEN '" + key6 + "'"));

    int status = -1;
    const std::string top = redis.Tool("top 2", "", &status);
    EXPECT_EQ(0, status) << top;
    // "<bytes> <user>" lines, largest first.
    std::vector<std::pair<long long, std::string>> lines;
    std::istringstream in(top);
    long long bytes = 0;
    std::string user;
    while (in >> bytes >> user) {
        lines.emplace_back(bytes, user);
    }
    ASSERT_EQ(2u, lines.size()) << top;
    EXPECT_EQ("player-6", lines[0].second) << top;
    EXPECT_EQ("player-5", lines[1].second) << top;
    EXPECT_GT(lines[0].first, 1000000) << top;
    EXPECT_GT(lines[1].first, 0) << top;

    struct Case {
        std::uint32_t account;
        std::uint64_t id;
    } cases[] = {{6, id6}, {5, id5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        const std::string removed = redis.Tool("remove " + std::to_string(c.account), "", &status);
        EXPECT_EQ(0, status) << removed;
        const std::string keys =
            "'vk:{" + std::to_string(c.id) + "}:presence' 'vk:{" + std::to_string(c.id) + "}:room'";
        EXPECT_EQ("0\n", redis.Cli("EXISTS " + keys)) << removed;
        EXPECT_EQ("\n", redis.Cli("ZSCORE vk:roster " + std::to_string(c.id)));
    }
    EXPECT_EQ("0 player-7\n", redis.Tool("top", "", &status));
}

}  // namespace
