#include "platform/online/redis/online_control.h"

#include "platform/online/online_ids.h"

namespace platform::online {

namespace {

bool has_word(ControlKind kind) {
    return kind != ControlKind::join && kind != ControlKind::leave;
}

}  // namespace

std::vector<std::uint8_t> encode_control(const ControlMessage& message) {
    std::vector<std::uint8_t> out(has_word(message.kind) ? kControlWordSize : kControlSize);
    out[0] = std::uint8_t(message.kind);
    for (int i = 0; i < 8; ++i) {
        out[std::size_t(1 + i)] = std::uint8_t(message.lobby >> (8 * i));
    }
    for (std::size_t i = kControlSize; i < out.size(); ++i) {
        out[i] = std::uint8_t(message.word >> (8 * (i - kControlSize)));
    }
    return out;
}

std::optional<ControlMessage> decode_control(const std::uint8_t* bytes, std::uint32_t size) {
    if (bytes == nullptr || size == 0 || bytes[0] < std::uint8_t(ControlKind::join) ||
        bytes[0] > std::uint8_t(ControlKind::refuse) ||
        size != (has_word(ControlKind(bytes[0])) ? kControlWordSize : kControlSize)) {
        return std::nullopt;
    }
    ControlMessage message;
    message.kind = ControlKind(bytes[0]);
    for (int i = 7; i >= 0; --i) {
        message.lobby = (message.lobby << 8) | bytes[1 + i];
    }
    for (std::size_t i = size; i > kControlSize; --i) {
        message.word = (message.word << 8) | bytes[i - 1];
    }
    if (!is_lobby_id(message.lobby)) {
        return std::nullopt;
    }
    return message;
}

}  // namespace platform::online
