#include "platform/online/redis/online_control.h"

#include "platform/online/online_ids.h"

namespace platform::online {

std::array<std::uint8_t, kControlSize> encode_control(const ControlMessage& message) {
    std::array<std::uint8_t, kControlSize> out{};
    out[0] = std::uint8_t(message.kind);
    for (int i = 0; i < 8; ++i) {
        out[std::size_t(1 + i)] = std::uint8_t(message.lobby >> (8 * i));
    }
    for (int i = 0; i < 4; ++i) {
        out[std::size_t(9 + i)] = std::uint8_t(message.word >> (8 * i));
    }
    return out;
}

std::optional<ControlMessage> decode_control(const std::uint8_t* bytes, std::uint32_t size) {
    if (bytes == nullptr || size != kControlSize || bytes[0] < std::uint8_t(ControlKind::join) ||
        bytes[0] > std::uint8_t(ControlKind::refuse)) {
        return std::nullopt;
    }
    ControlMessage message;
    message.kind = ControlKind(bytes[0]);
    for (int i = 7; i >= 0; --i) {
        message.lobby = (message.lobby << 8) | bytes[1 + i];
    }
    for (int i = 3; i >= 0; --i) {
        message.word = (message.word << 8) | bytes[9 + i];
    }
    if (!is_lobby_id(message.lobby)) {
        return std::nullopt;
    }
    return message;
}

}  // namespace platform::online
