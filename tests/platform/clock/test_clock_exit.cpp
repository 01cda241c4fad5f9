// The system clock outlives the process's exit: a program whose worker
// thread keeps using it and which reads it after every static destructor
// ends cleanly in a GCC build with AddressSanitizer and
// UndefinedBehaviorSanitizer (clock_exit_probe.cpp, built by the test's
// CMake rule).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process_runner.h"

namespace {

TEST(ClockAtExit, AWorkerAndALastReadingStillFindTheClockWhileExitRuns) {
    int status = -1;
    const std::string out =
        qz_test::RunCapture(std::string("'") + QZ_CLOCK_EXIT_PROBE + "' 2>&1", &status);
    EXPECT_EQ(0, status) << out;
    EXPECT_NE(std::string::npos, out.find("the clock still runs after the destructors: yes"))
        << out;
    EXPECT_EQ(std::string::npos, out.find("runtime error")) << out;
}

}  // namespace
