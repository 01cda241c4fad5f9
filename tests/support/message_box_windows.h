// Message boxes on the X display: viewable windows of the dialog type
// (_NET_WM_WINDOW_TYPE_DIALOG) with a given title. The program's box is drawn
// by a helper process of it, which names no owner on the window, so a box is
// told apart by its title and by not having been there before.
#pragma once

#include <set>
#include <string>

#include "tests/support/process_runner.h"

namespace qz_test {

// The message boxes titled exactly `title` on the display now.
std::set<unsigned long> MessageBoxesTitled(const std::string& title);

// A box titled `title` that is not one of `before`, once it shows up; 0 when
// the child ends first or none shows up within timeoutMs.
unsigned long WaitForMessageBox(ChildProcess& child, const std::string& title,
                                const std::set<unsigned long>& before, int timeoutMs);

// True once the box `id` titled `title` has left the display; false when it is
// still there after timeoutMs.
bool WaitUntilMessageBoxGone(unsigned long id, const std::string& title, int timeoutMs);

}  // namespace qz_test
