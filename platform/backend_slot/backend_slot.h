// The test seam every platform interface shares (window, input, text prompt,
// movie, clock, online): the backend a test put in place, else the
// interface's own. Any thread may read it; a test sets it before the code
// under test runs and puts nullptr back before its backend goes away.
#pragma once

#include <atomic>

namespace platform {

template <typename Backend>
class BackendSlot {
public:
    // own() gives the interface's real backend; it is called only while no
    // backend is put in place, so a real one is built only when used.
    constexpr explicit BackendSlot(Backend& (*own)()) : own_(own) {}

    Backend& get() const {
        Backend* put = put_.load(std::memory_order_acquire);
        return put ? *put : own_();
    }

    // Not owned; nullptr goes back to the interface's own backend.
    void set(Backend* backend) { put_.store(backend, std::memory_order_release); }

private:
    Backend& (*own_)();
    std::atomic<Backend*> put_{nullptr};
};

}  // namespace platform
