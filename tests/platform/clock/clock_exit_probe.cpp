// A program that uses the clock the way the audio worker and the script
// watchdog do while the process exits: a thread that keeps sleeping on it
// and is never joined, and a last reading after every static destructor has
// run (an atexit handler registered before the clock is first used runs
// after its destructor would). Built by GCC with UndefinedBehaviorSanitizer,
// whose vptr check fails a call on a destroyed object; clang's does not.
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/clock/clock.h"

namespace {

void ReadTheClockLast() {
    const std::uint32_t before = platform::clock::now_ms();
    platform::clock::sleep_ms(2);
    const std::uint32_t after = platform::clock::system_clock().now_ms();
    std::printf("the clock still runs after the destructors: %s\n",
                after - before >= 1 ? "yes" : "no");
    std::fflush(stdout);
}

}  // namespace

int main() {
    std::atexit(ReadTheClockLast);
    std::thread([] {
        for (;;) {
            platform::clock::system_clock().sleep_ms(1);
            platform::clock::now_ms();
        }
    }).detach();
    platform::clock::sleep_ms(5);
    std::exit(0);
}
