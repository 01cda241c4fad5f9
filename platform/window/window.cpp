#include "platform/window/window.h"

#include "platform/backend_slot/backend_slot.h"

// The backend switch. Tests install the in-memory desktop; the program never
// calls set_current and so runs on SDL2.
namespace platform::window {
namespace {

BackendSlot<Backend> g_slot{sdl_backend};

}  // namespace

Backend& current() {
    return g_slot.get();
}

void set_current(Backend* backend) {
    g_slot.set(backend);
}

}  // namespace platform::window
