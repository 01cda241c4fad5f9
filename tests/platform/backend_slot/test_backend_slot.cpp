// The seam every platform interface uses for its test backends: what a test
// put in place answers, nullptr goes back to the interface's own, and the
// own backend is not even built while another stands in for it.
#include "platform/backend_slot/backend_slot.h"

#include <gtest/gtest.h>

namespace {

struct Service {
    int answer = 0;
};

int g_own_calls = 0;

Service& own_service() {
    ++g_own_calls;
    static Service own{1};
    return own;
}

TEST(BackendSlot, APutBackendAnswersUntilNullptrGivesTheOwnOneBack) {
    platform::BackendSlot<Service> slot{own_service};
    Service fake{2};
    g_own_calls = 0;

    slot.set(&fake);
    EXPECT_EQ(slot.get().answer, 2);
    EXPECT_EQ(&slot.get(), &fake);
    EXPECT_EQ(g_own_calls, 0) << "the own backend was asked for while a fake stood in";

    slot.set(nullptr);
    EXPECT_EQ(slot.get().answer, 1);
    EXPECT_EQ(g_own_calls, 1);
}

}  // namespace
