// A blocking message box kept in a process of its own, so that SIGTERM and
// SIGINT still end the program while the box waits for a click: SDL's box
// holds its caller in a wait that no signal breaks, and only the child waits
// here. POSIX (fork, process groups, poll); any one thread at a time.
#pragma once

#include <functional>

namespace platform::window {

enum class BoxEnd {
    closed,       // shown, then closed by the user
    not_shown,    // no box could be shown
    quit_signal,  // SIGTERM or SIGINT came first; the box is gone
};

// Runs `show` (true when a box was shown and closed) in a child process that
// leads a process group of its own (the box's helper processes join it), and
// waits for the child or for SIGTERM/SIGINT, which end the whole group. The
// signals' earlier handling is put back afterwards. When no child can be
// started, `show` runs in this process as before and signals keep their
// earlier handling.
BoxEnd show_box_until_quit(const std::function<bool()>& show);

}  // namespace platform::window
