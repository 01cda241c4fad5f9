#include "platform/clock/clock.h"

#include <ctime>

#include "platform/backend_slot/backend_slot.h"

// System clock on CLOCK_MONOTONIC. timeGetTime counts from boot; this counts
// from the first reading, which keeps the wrap far away in practice.
namespace platform::clock {
namespace {

class PosixClock final : public Clock {
public:
    std::uint32_t now_ms() override {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        const std::uint64_t ms =
            std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
        return std::uint32_t(ms);
    }
    void sleep_ms(std::uint32_t ms) override {
        timespec req{time_t(ms / 1000u), long(ms % 1000u) * 1000000L};
        while (::nanosleep(&req, &req) != 0) {
        }
    }
};

BackendSlot<Clock> g_slot{system_clock};

}  // namespace

Clock& system_clock() {
    // Never destroyed: the audio worker and the script watchdog read the
    // clock until the process ends, also while exit() runs the destructors.
    static Clock* const clock = new PosixClock();
    return *clock;
}

Clock& current() {
    return g_slot.get();
}

void set_current(Clock* clock) {
    g_slot.set(clock);
}

}  // namespace platform::clock
