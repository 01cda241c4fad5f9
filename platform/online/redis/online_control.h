// The networked backend's own requests between a room's owner and the
// players that join or leave it, sent in control datagrams
// (online_datagram.h) so they carry the sender's checked identity. Only the
// owner writes its room, so this is how the others reach it. A join is a
// handshake, so that a request left waiting (in a stalled owner's socket,
// say) admits nobody who has given up since:
//   join     joiner -> owner, again every half second while it waits
//   offer    owner -> joiner, with a fresh number (word), for an open room
//   confirm  joiner -> owner, that number back, only while it still waits
//   refuse   owner -> joiner, the enter response (word): locked, full, none
//   leave    member -> owner: it left, or withdrew its request
// The owner admits on a confirm of an offer it made within the last second.
// A message is one kind byte and the u64 lobby id, and for an offer, a
// confirmation or a refusal the u32 word (both little-endian); anything
// else is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::online {

enum class ControlKind : std::uint8_t { join = 1, leave = 2, offer = 3, confirm = 4, refuse = 5 };

struct ControlMessage {
    ControlKind kind = ControlKind::join;
    std::uint64_t lobby = 0;
    std::uint32_t word = 0;
};

// A join or a leave, and a message that carries a word.
constexpr std::size_t kControlSize = 9;
constexpr std::size_t kControlWordSize = 13;

std::vector<std::uint8_t> encode_control(const ControlMessage& message);
std::optional<ControlMessage> decode_control(const std::uint8_t* bytes, std::uint32_t size);

}  // namespace platform::online
