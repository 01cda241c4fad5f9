// The modified program of the online tests: the game as the real program
// runs it, on an online platform that tampers with what this member sends
// as the environment's plan says (cheat_plan.h). Built only with the tests;
// never installed.
#include <memory>

#include "platform/online/online.h"
#include "proj/win/win_main.h"
#include "tests/proj/demo_online/cheat/cheat_backend.h"

namespace {

// Built before the game asks for its platform and kept to exit, as the
// program's own is.
platform::online::Backend& cheating_backend() {
    static std::unique_ptr<cheat::CheatBackend> backend = std::make_unique<cheat::CheatBackend>(
        platform::online::NetworkConfig::from_environment(), cheat::Plan::from_environment());
    return *backend;
}

}  // namespace

int main(int argc, char** argv) {
    platform::online::install(&cheating_backend());
    return Sample::Win::WinMain(nullptr, nullptr, argc > 1 ? argv[1] : "", 1);
}
