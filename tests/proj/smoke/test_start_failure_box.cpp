// A start-up failure's message box under Xvfb, ended by SIGTERM or SIGINT
// while it is up: the program still ends with -1 and the message on stderr,
// and its box goes with it. Once before the window system starts (a second
// instance) and once after (no sound device). SDL's box needs X fonts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "tests/support/message_box_windows.h"
#include "tests/support/process_runner.h"
#include "tests/support/script_log_watch.h"

namespace {

using qz_test::ChildProcess;

const std::string kProgram = std::string(QZ_BINARY_DIR) + "/vornakle";

// Holds the program's single-instance lock in `dir` as a running first
// instance would.
class HeldInstanceLock {
public:
    explicit HeldInstanceLock(const std::string& dir)
        : fd_(::open((dir + "/Velmodan_dual_boot_prevention_.lock").c_str(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0600)),
          held_(fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0) {}
    ~HeldInstanceLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    HeldInstanceLock(const HeldInstanceLock&) = delete;
    HeldInstanceLock& operator=(const HeldInstanceLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_;
    bool held_;
};

TEST(StartFailureBox, AQuitSignalWhileTheBoxIsUpEndsTheProgramWithMinusOne) {
    ASSERT_NE(nullptr, std::getenv("DISPLAY")) << "run under xvfb-run";
    struct Case {
        const char* what;
        bool secondInstance;
        const char* audioDriver;
        const char* title;
        const char* message;
        int signal;
    };
    const Case cases[] = {
        {"a second instance, SIGINT", true, "dummy", "Error",
         "Error: It has already started application.", SIGINT},
        {"no sound device, SIGTERM", false, "no_such_driver", "Vornakle",
         "Vornakle: The sound device could not be started.", SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qz_test::TempDir runtime;
        std::optional<HeldInstanceLock> firstInstance;
        if (c.secondInstance) {
            firstInstance.emplace(runtime.path());
            ASSERT_TRUE(firstInstance->held());
        }
        const std::set<unsigned long> before = qz_test::MessageBoxesTitled(c.title);
        ChildProcess game;
        ASSERT_TRUE(game.Start({kProgram},
                               {{"XDG_RUNTIME_DIR", runtime.path()},
                                {"SDL_AUDIODRIVER", c.audioDriver},
                                {"QZ_NO_MESSAGE_BOX", ""}},
                               QZ_BINARY_DIR));
        const unsigned long box =
            qz_test::WaitForMessageBox(game, c.title, before, qz_test::kEffectWaitMs);
        ASSERT_NE(0u, box) << "no message box came up (are X fonts installed?); stderr:\n"
                           << game.Stderr();
        EXPECT_EQ(std::string::npos, game.Stderr().find(c.message))
            << "the message went to stderr while the box was up";

        ASSERT_EQ(0, ::kill(game.Pid(), c.signal));
        const auto status = game.Wait(qz_test::kEffectWaitMs);
        ASSERT_TRUE(status.has_value()) << "the program stayed with its box after the signal";
        EXPECT_EQ(255, *status) << game.Stderr();
        EXPECT_NE(std::string::npos, game.Stderr().find(c.message)) << game.Stderr();
        EXPECT_TRUE(qz_test::WaitUntilMessageBoxGone(box, c.title, qz_test::kEffectWaitMs))
            << "the box outlived the program";
    }
}

}  // namespace
