// One demo program in an online test: a fresh copy of the demo's data tree
// and a runtime folder of its own (so its single-instance lock is its own),
// logged in to the test's lobby directory, playing on its own (autoplay).
// A guest searches until it finds a room, however slowly a loaded machine's
// host answers; a host searches five times and then opens a room.
#pragma once

#include <map>
#include <string>

#include "tests/support/demo_run.h"
#include "tests/support/process_runner.h"
#include "tests/support/script_log_watch.h"

namespace qz_test {

// How a demo logs in to the directory: as its own player user (`user`, as
// the set-up tool adds it) or, with no user, as the server's default user.
struct DemoLogin {
    int account = 0;
    std::string user;
    std::string password;
};

// The password the tests give the player user of `account`.
std::string PlayerPassword(int account);
// Logs in as `player-<account>` with PlayerPassword(account).
DemoLogin PlayerUserLogin(int account);

class DemoOnlinePlayer {
public:
    // Starts `program` (the game unless given) at the directory `address`,
    // named "P<account>"; `extra` adds to the environment or overrides it
    // (QZ_DEMO_PLAYERS, QZ_ONLINE_NAME, ...).
    bool Start(const std::string& address, const DemoLogin& login, bool guest,
               const std::map<std::string, std::string>& extra = {},
               const std::string& program = ProgramPath());
    std::string Log() { return ReadScriptLog(work.path()); }
    // Why a wait gave up, the script log and the standard output.
    std::string Shown();
    // Waits while the log grows (a line a second) for `line` on standard
    // output.
    bool WaitForOutput(const std::string& line);
    // Ends the program (SIGTERM); it must exit with status 0 within a minute.
    void EndCleanly();

    TempDir runtime;
    TempDir work;
    ChildProcess game;
    ScriptLogWatch watch{game, work.path()};
};

}  // namespace qz_test
