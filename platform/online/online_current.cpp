// Which backend answers: the one a test installed, else the networked one
// configured from the environment (built on first use, kept to exit).
#include "platform/online/online.h"

#include "platform/backend_slot/backend_slot.h"
#include "platform/online/redis/online_redis.h"

namespace platform::online {
namespace {

Backend& environment_backend() {
    static std::unique_ptr<Backend> from_environment =
        std::make_unique<NetworkedBackend>(NetworkConfig::from_environment());
    return *from_environment;
}

BackendSlot<Backend> g_slot{environment_backend};

}  // namespace

Backend& current() {
    return g_slot.get();
}

void install(Backend* backend) {
    g_slot.set(backend);
}

}  // namespace platform::online
