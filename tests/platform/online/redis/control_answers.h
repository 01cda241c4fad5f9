// The control messages (join offers, refusals, ...) that reached a test's own
// UDP link so far, for tests that stand in for a member's program by hand.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/online/redis/online_control.h"
#include "platform/online/redis/online_datagram.h"
#include "platform/online/redis/online_udp.h"

namespace redis_test {

inline std::vector<platform::online::ControlMessage> ControlAnswers(
    platform::online::UdpLink& link) {
    namespace po = platform::online;
    std::vector<po::ControlMessage> out;
    std::uint8_t bytes[po::kMaxDatagramSize];
    po::Endpoint from;
    bool unusable = false;
    while (std::size_t n = link.receive(&from, bytes, sizeof bytes, &unusable)) {
        po::DatagramHeader header;
        const std::uint8_t* payload = nullptr;
        std::uint32_t size = 0;
        if (!unusable && po::decode_datagram(bytes, n, &header, &payload, &size) &&
            header.control) {
            if (const auto m = po::decode_control(payload, size)) {
                out.push_back(*m);
            }
        }
    }
    return out;
}

}  // namespace redis_test
