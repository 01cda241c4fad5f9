#include "platform/window/message_box_process.h"

// The child shows the box and leaves with 0 when it was closed; the parent
// polls a self-pipe its signal handler writes to and a pipe whose write end
// only the child's processes hold (it reads as closed once they are all
// gone). The child's pid stays ours until it is reaped, so its process group
// can be killed without touching anyone else.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform::window {
namespace {

int g_quitPipe[2] = {-1, -1};
const int kQuitSignals[2] = {SIGTERM, SIGINT};

void OnQuitSignal(int sig) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    if (write(g_quitPipe[1], &byte, 1) < 0) {
        // A full pipe already holds a quit.
    }
    errno = saved;
}

void ClosePipe(int (&ends)[2]) {
    for (int& end : ends) {
        if (end >= 0) {
            close(end);
            end = -1;
        }
    }
}

BoxEnd ShowHere(const std::function<bool()>& show) {
    return show() ? BoxEnd::closed : BoxEnd::not_shown;
}

int Reap(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// True when a quit signal came before the child ended.
bool WaitForChildOrQuit(int lifeEnd) {
    pollfd fds[2] = {{g_quitPipe[0], POLLIN, 0}, {lifeEnd, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;  // the reap below waits for the box instead
        }
        if (fds[0].revents != 0) {
            return true;
        }
        if (fds[1].revents != 0) {
            return false;
        }
    }
}

}  // namespace

BoxEnd show_box_until_quit(const std::function<bool()>& show) {
    int life[2] = {-1, -1};
    if (pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0 || pipe2(life, O_CLOEXEC) != 0) {
        ClosePipe(g_quitPipe);
        ClosePipe(life);
        return ShowHere(show);
    }
    struct sigaction ours {};
    ours.sa_handler = &OnQuitSignal;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_RESTART;
    struct sigaction before[2]{};
    for (int i = 0; i < 2; ++i) {
        sigaction(kQuitSignals[i], &ours, &before[i]);
    }
    const auto restore = [&] {
        for (int i = 0; i < 2; ++i) {
            sigaction(kQuitSignals[i], &before[i], nullptr);
        }
        ClosePipe(life);
        ClosePipe(g_quitPipe);
    };

    const pid_t child = fork();
    if (child == 0) {
        // The box alone: a quit signal sent to it closes just the box.
        for (int sig : kQuitSignals) {
            signal(sig, SIG_DFL);
        }
        setpgid(0, 0);
        close(life[0]);
        close(g_quitPipe[0]);
        close(g_quitPipe[1]);
        // _exit: the parent's exit-time work and its window system
        // connection are not this process's to touch.
        _exit(show() ? 0 : 1);
    }
    if (child < 0) {
        restore();
        return ShowHere(show);
    }
    setpgid(child, child);  // whichever of the two runs first
    close(life[1]);
    life[1] = -1;
    const bool quit = WaitForChildOrQuit(life[0]);
    if (quit) {
        kill(-child, SIGKILL);
        kill(child, SIGKILL);
    }
    const int status = Reap(child);
    restore();
    if (quit) {
        return BoxEnd::quit_signal;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? BoxEnd::closed : BoxEnd::not_shown;
}

}  // namespace platform::window
