// What the online demo program tests need of the machine: a display, a
// network interface besides loopback (the sign-in waits for one) and the
// test's own Redis server. A missing service skips the test on a
// developer's machine and fails it in CI.
#pragma once

#include <cstdlib>

#include "platform/netcheck/netcheck.h"
#include "tests/platform/online/redis/redis_fixture.h"
#include "tests/support/service_check.h"

#define DEMO_ONLINE_REQUIRE_MACHINE()                                                      \
    do {                                                                                   \
        ASSERT_NE(nullptr, std::getenv("DISPLAY")) << "run under xvfb-run";                \
        if (!platform::netcheck::is_connected()) {                                         \
            QZ_SKIP_UNLESS_CI(                                                             \
                "no network interface besides loopback is up: the sign-in waits for one"); \
        }                                                                                  \
    } while (0)

#define DEMO_ONLINE_REQUIRE(redis)     \
    do {                               \
        DEMO_ONLINE_REQUIRE_MACHINE(); \
        REDIS_TEST_REQUIRE(redis);     \
    } while (0)
