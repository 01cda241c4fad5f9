#include "tests/support/message_box_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>
#include <vector>

namespace qz_test {
namespace {

// Windows come and go while they are looked at: their errors are expected.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

class BoxFinder {
public:
    BoxFinder() : display_(XOpenDisplay(nullptr)) {
        previous_ = XSetErrorHandler(&IgnoreXError);
        if (display_) {
            type_ = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
            dialog_ = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
            name_ = XInternAtom(display_, "_NET_WM_NAME", False);
            utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        }
    }
    ~BoxFinder() {
        if (display_) {
            XCloseDisplay(display_);
        }
        XSetErrorHandler(previous_);
    }
    BoxFinder(const BoxFinder&) = delete;
    BoxFinder& operator=(const BoxFinder&) = delete;

    std::set<unsigned long> Titled(const std::string& title) {
        std::set<unsigned long> found;
        if (!display_) {
            return found;
        }
        // Top-level windows, and their children in case a window manager
        // framed them.
        for (Window top : Children(DefaultRootWindow(display_))) {
            Consider(top, title, found);
            for (Window inner : Children(top)) {
                Consider(inner, title, found);
            }
        }
        return found;
    }

private:
    std::vector<Window> Children(Window parent) {
        Window root = 0, up = 0;
        Window* kids = nullptr;
        unsigned int n = 0;
        std::vector<Window> out;
        if (XQueryTree(display_, parent, &root, &up, &kids, &n) && kids) {
            out.assign(kids, kids + n);
            XFree(kids);
        }
        return out;
    }

    void Consider(Window w, const std::string& title, std::set<unsigned long>& found) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display_, w, &a) || a.map_state != IsViewable) {
            return;
        }
        if (IsDialog(w) && Title(w) == title) {
            found.insert(w);
        }
    }

    bool IsDialog(Window w) {
        Atom got = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool dialog = false;
        if (XGetWindowProperty(display_, w, type_, 0, 16, False, XA_ATOM, &got, &format, &count,
                               &after, &data) == Success &&
            data && format == 32) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i) {
                dialog = dialog || atoms[i] == dialog_;
            }
        }
        if (data) {
            XFree(data);
        }
        return dialog;
    }

    std::string Title(Window w) {
        Atom got = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(display_, w, name_, 0, 1024, False, utf8_, &got, &format, &count,
                               &after, &data) == Success &&
            data && format == 8) {
            title.assign(reinterpret_cast<const char*>(data), count);
        }
        if (data) {
            XFree(data);
        }
        return title;
    }

    Display* display_;
    XErrorHandler previous_ = nullptr;
    Atom type_ = 0, dialog_ = 0, name_ = 0, utf8_ = 0;
};

}  // namespace

std::set<unsigned long> MessageBoxesTitled(const std::string& title) {
    return BoxFinder().Titled(title);
}

unsigned long WaitForMessageBox(ChildProcess& child, const std::string& title,
                                const std::set<unsigned long>& before, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    BoxFinder finder;
    for (;;) {
        for (unsigned long id : finder.Titled(title)) {
            if (!before.count(id)) {
                return id;
            }
        }
        if (!child.Running() || std::chrono::steady_clock::now() >= deadline) {
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool WaitUntilMessageBoxGone(unsigned long id, const std::string& title, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    BoxFinder finder;
    while (finder.Titled(title).count(id)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace qz_test
