// Starts and ends the demo programs of the online tests.
#include "tests/support/demo_online_player.h"

#include <gtest/gtest.h>

namespace qz_test {

std::string PlayerPassword(int account) {
    return "player-password-" + std::to_string(account);
}

DemoLogin PlayerUserLogin(int account) {
    return {account, "player-" + std::to_string(account), PlayerPassword(account)};
}

bool DemoOnlinePlayer::Start(const std::string& address, const DemoLogin& login, bool guest,
                             const std::map<std::string, std::string>& extra,
                             const std::string& program) {
    CopyDemoDataTree(work.path());
    std::map<std::string, std::string> env = DemoRunEnvironment(runtime.path(), kEndedByTestFrames);
    const std::string account = std::to_string(login.account);
    env.insert({{"QZ_DEMO_AUTOPLAY", "1"},
                {"QZ_DEMO_SEARCHES", guest ? "0" : "5"},
                {"QZ_ONLINE_DIRECTORY", address},
                {"QZ_ONLINE_DIRECTORY_PASSWORD", login.password},
                {"QZ_ONLINE_ACCOUNT", account},
                {"QZ_ONLINE_NAME", "P" + account},
                {"QZ_ONLINE_BIND", "127.0.0.1"}});
    if (!login.user.empty()) {
        env["QZ_ONLINE_DIRECTORY_USER"] = login.user;
    }
    for (const auto& [key, value] : extra) {
        env[key] = value;
    }
    return game.Start({program}, env, work.path());
}

std::string DemoOnlinePlayer::Shown() {
    return watch.GaveUp() + "\n" + Log() + "stdout:\n" + game.Stdout();
}

bool DemoOnlinePlayer::WaitForOutput(const std::string& line) {
    return watch.WaitUntil(
        [&](const std::string&) { return game.Stdout().find(line) != std::string::npos; },
        "\"" + line + "\" on its standard output");
}

void DemoOnlinePlayer::EndCleanly() {
    game.Terminate();
    const auto status = game.Wait(60000);
    ASSERT_TRUE(status.has_value()) << "the run did not end on SIGTERM";
    EXPECT_EQ(0, *status) << game.Stderr();
}

}  // namespace qz_test
