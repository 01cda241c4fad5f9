// What the end-to-end tests of the real program share: where the program
// is, a fresh copy of the demo's data tree to run it in, reading back the
// files a run leaves (its script log, its screenshot), and DemoRun, which
// starts the program on such a copy and waits for its first frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process_runner.h"
#include "tests/support/script_log_watch.h"

namespace qz_test {

// The program the build made.
std::string ProgramPath();
// Every byte of the file; empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
// The script log a run wrote under dir/Log; "" when there is none.
std::string ReadScriptLog(const std::filesystem::path& dir);
// Copies the built demo data tree to dir/USRDIR, without its save record so
// the run starts from a fresh one.
void CopyDemoDataTree(const std::filesystem::path& dir);
// A frame limit for a run that the test ends itself (SIGTERM) once the log
// shows what it waits for: on a busy machine a run must last as long as its
// steps take, so the limit only stops a run whose test has gone (about five
// minutes at 60 frames a second).
constexpr int kEndedByTestFrames = 18000;

// The environment of a headless demo run that ends by itself after `frames`
// frames: its own runtime folder (so the single-instance lock is its own),
// no sound hardware, messages on stderr instead of boxes.
std::map<std::string, std::string> DemoRunEnvironment(const std::string& runtimeDir, int frames);

// One headless run of the program on a fresh copy of the demo's data tree,
// in folders of its own (removed afterwards); a program still running when
// the run is destroyed is killed. Needs an X display (xvfb-run) and the
// built data tree.
class DemoRun {
public:
    // Copies the data tree and starts the program, which ends by itself
    // after `frames` frames.
    ::testing::AssertionResult Start(int frames = kEndedByTestFrames);
    // Waits for the game window and then the demo's first frame, which logs
    // the input devices just before it reads them; watch() goes on from that
    // line.
    ::testing::AssertionResult WaitForFirstFrame();
    // Asks the program to end (SIGTERM) and gives its exit status, or
    // nothing when it is still running a minute later.
    std::optional<int> End();

    // The working folder: USRDIR, the script log under Log, screenshots.
    const std::filesystem::path& dir() const { return dir_; }
    ChildProcess& program() { return program_; }
    ScriptLogWatch& watch() { return watch_; }
    // The game window's X id, once WaitForFirstFrame found it.
    const std::string& window() const { return window_; }

private:
    TempDir runtime_;
    TempDir work_;
    std::filesystem::path dir_{work_.path()};
    ChildProcess program_;
    ScriptLogWatch watch_{program_, dir_};
    std::string window_;
};

}  // namespace qz_test
