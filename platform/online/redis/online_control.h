// The networked backend's own requests to a room's owner, sent in control
// datagrams (online_datagram.h) so they carry the sender's checked identity:
// a member asks to be admitted to the owner's room, or says it left. Only
// the owner writes its room, so this is how the others reach it. A message
// is one kind byte and the u64 lobby id (little-endian); anything else is
// refused.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform::online {

enum class ControlKind : std::uint8_t { join = 1, leave = 2 };

struct ControlMessage {
    ControlKind kind = ControlKind::join;
    std::uint64_t lobby = 0;
};

constexpr std::size_t kControlSize = 9;

std::array<std::uint8_t, kControlSize> encode_control(const ControlMessage& message);
std::optional<ControlMessage> decode_control(const std::uint8_t* bytes, std::uint32_t size);

}  // namespace platform::online
