// The text-entry prompt in the real program: the demo opens it on the N key,
// the player types into the game window and presses Enter, and the demo
// reads back what was typed. Each key waits on the log line its step before
// left, so a slow frame cannot lose a press.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/demo_run.h"
#include "tests/support/script_log_watch.h"
#include "tests/support/window_keys.h"

namespace {

using qz_test::ReadScriptLog;

TEST(DemoTextEntry, TypedTextReachesTheScriptsAndEscapeClosesThePromptNotTheGame) {
    qz_test::DemoRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForFirstFrame());
    qz_test::ScriptLogWatch& watch = run.watch();
    qz_test::WindowKeys keys(run.window());

    // The prompt is open before the name is typed; Enter closes it.
    ASSERT_TRUE(keys.HoldUntilLogged("n", watch, "keyboard: opened, state 1\n"))
        << "N was held, the prompt never opened; log:\n"
        << watch.Log();
    ASSERT_TRUE(keys.Type("Ann b"));
    ASSERT_TRUE(keys.Tap("BackSpace Return"));
    ASSERT_TRUE(watch.WaitFor("keyboard: closed, text ")) << watch.Log();
    // Escape with the prompt open closes it and keeps the initial text; the
    // game goes on: two frame lines after it are 60 frames or more.
    ASSERT_TRUE(keys.HoldUntilLogged("n", watch, "keyboard: opened, state 1\n"))
        << "N was held a second time, the prompt never opened; log:\n"
        << watch.Log();
    ASSERT_TRUE(keys.Tap("Escape"));
    ASSERT_TRUE(watch.WaitFor("keyboard: closed, text ")) << watch.Log();
    for (int line = 0; line < 2; ++line) {
        EXPECT_TRUE(watch.WaitFor("SQUpdate frame ")) << "the game ended with the prompt; log:\n"
                                                      << watch.Log() << "stderr:\n"
                                                      << run.program().Stderr();
    }
    EXPECT_TRUE(run.program().Running()) << "the game ended with the prompt";

    const auto exit = run.End();
    ASSERT_TRUE(exit.has_value()) << "the run did not end on SIGTERM";
    EXPECT_EQ(0, *exit) << run.program().Stderr();
    const std::string log = ReadScriptLog(run.dir());
    EXPECT_NE(std::string::npos, log.find("keyboard: opened, state 1\n")) << log;
    EXPECT_NE(std::string::npos, log.find("keyboard: closed, text 'Ann '\n")) << log;
    EXPECT_NE(std::string::npos, log.find("keyboard: closed, text ''\n")) << log;
    // Offline the platform's language is "any other name".
    EXPECT_NE(std::string::npos, log.find("services: language 1\n")) << log;
}

}  // namespace
