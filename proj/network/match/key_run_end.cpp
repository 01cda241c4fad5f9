// The key run end message's builder and parser.
#include "proj/network/match/key_run_end.h"

#include "proj/network/match/game_records.h"
#include "proj/network/p2p/le_bytes.h"

namespace Sample {

std::size_t BuildKeyRunEnd(const KeyRunEnd& m, std::uint8_t* out, std::size_t capacity) {
    if (m.battler >= kSessionMembers) {
        return 0;
    }
    Net::LeWriter w(out, capacity);
    w.U16(static_cast<std::uint16_t>(kKeyRunEndLength));
    w.U8(kKeyRunEndCategory);
    w.U8(0);
    w.U16(m.frame);
    w.U8(m.battler);
    w.U8(0);
    return w.Ok() && w.Size() == kKeyRunEndLength ? kKeyRunEndLength : 0;
}

bool ParseKeyRunEnd(const std::uint8_t* data, std::size_t size, KeyRunEnd& out) {
    if (data == nullptr || size < kKeyRunEndLength || Net::LeU16At(data) != kKeyRunEndLength ||
        data[2] != kKeyRunEndCategory || data[3] != 0 || data[6] >= kSessionMembers ||
        data[7] != 0) {
        return false;
    }
    out.frame = Net::LeU16At(data + 4);
    out.battler = data[6];
    return true;
}

}  // namespace Sample
