// The battle notice message's builder and parser.
#include "proj/network/match/battle_notice.h"

#include "proj/network/match/game_records.h"
#include "proj/network/p2p/le_bytes.h"

namespace Sample {

namespace {

bool KnownSub(std::uint8_t sub) {
    return sub == kNoticeLeaving || sub == kNoticeHeld;
}

}  // namespace

std::size_t BuildBattleNotice(const BattleNotice& m, std::uint8_t* out, std::size_t capacity) {
    if (!KnownSub(m.sub) || m.battler >= kSessionMembers) {
        return 0;
    }
    Net::LeWriter w(out, capacity);
    w.U16(static_cast<std::uint16_t>(kBattleNoticeLength));
    w.U8(kBattleNoticeCategory);
    w.U8(m.sub);
    w.U16(m.frame);
    w.U8(m.battler);
    w.U8(0);
    return w.Ok() && w.Size() == kBattleNoticeLength ? kBattleNoticeLength : 0;
}

bool ParseBattleNotice(const std::uint8_t* data, std::size_t size, BattleNotice& out) {
    if (data == nullptr || size < kBattleNoticeLength ||
        Net::LeU16At(data) != kBattleNoticeLength || data[2] != kBattleNoticeCategory ||
        !KnownSub(data[3]) || data[6] >= kSessionMembers || data[7] != 0) {
        return false;
    }
    out.sub = data[3];
    out.frame = Net::LeU16At(data + 4);
    out.battler = data[6];
    return true;
}

}  // namespace Sample
