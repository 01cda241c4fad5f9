// The modified program's online platform: the networked one, with the
// plan's tampering on the packets this member sends (and, for the hiding
// host, on what it hears: the key words it relays as they arrive, and the
// digests it makes agree with its own). It tampers only once the
// battle is armed and has reached the plan's game frame, and from then on
// to the end. Says on stdout, once each, what it did ("cheat: ..."), so a
// test can tell that the cheat happened. Game thread only, as the platform.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "platform/online/redis/online_redis.h"
#include "tests/proj/demo_online/cheat/cheat_plan.h"
#include "tests/proj/demo_online/cheat/cheat_tamper.h"

namespace cheat {

class CheatBackend : public platform::online::NetworkedBackend {
public:
    CheatBackend(platform::online::NetworkConfig config, Plan plan);

    bool send_p2p_packet(std::uint64_t to, const void* data, std::uint32_t size, int send_type,
                         int channel) override;
    bool read_p2p_packet(void* buffer, std::uint32_t capacity, std::uint32_t* bytes_read,
                         std::uint64_t* sender, int channel) override;

private:
    // Whether the tampering has begun (it begins at most once).
    bool tampering();
    // Hiding: the member that is neither this one nor the aimed one.
    std::uint64_t other_member() const;
    // False: the message is not sent (it counts as sent).
    bool tamper(std::uint64_t to, Message& message);
    void say_once(const std::string& line);

    Plan plan_;
    bool begun_ = false;
    std::set<std::string> said_;
    OwnWindows own_windows_;
};

}  // namespace cheat
