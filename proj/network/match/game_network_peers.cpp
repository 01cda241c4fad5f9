// Match controller: the battle's peers. A member plays a battle with the
// battlers it was armed with and checks each of them itself: the host's
// snapshots may say a battler left, but a host that hides two members from
// each other would then be the only one relaying their words. So a member
// lets a battler go only on that battler's own leaving notice or on its
// silence for as long as a host is waited for; until then it sends it
// words and digests and compares with it (once the host asked for that
// battler's words it plays no more of them than it handed over). The
// host's own view is its session, which the lobby keeps.
#include <cstdio>

#include "proj/network/match/battle_notice.h"
#include "proj/network/match/game_network_ctrl.h"
#include "proj/network/match/session_members.h"
#include "proj/network/p2p/p2p_buffers.h"

namespace Sample {

namespace {

SGameBattleParam& Keys() {
    return GetNetworkDatabase().battleData.battleParam;
}

// How long the host goes by what a held member last said.
constexpr int kHeldNoticeLife = 4 * CGameNetworkCtrl::kHeldNoticeInterval;

}  // namespace

int CGameNetworkCtrl::BattlerOfPeer(const PeerAddress& from) const {
    if (keysArmed == 0 || IsLocalPeer(from, OwnAccountId())) {
        return -1;
    }
    for (int b = 0; b < kSessionMembers; ++b) {
        if ((battleBattlers & (1u << b)) != 0 && b != OwnBattler() &&
            SamePeer(battlePeers[b], from)) {
            return b;
        }
    }
    return -1;
}

bool CGameNetworkCtrl::InPlay(int battler) const {
    return keysArmed != 0 && battler >= 0 && battler < kSessionMembers &&
           (battleBattlers & (1u << battler)) != 0 && battler != OwnBattler() &&
           !LeftBattle(battler);
}

int CGameNetworkCtrl::PlayPeers(PeerAddress out[kSessionMembers]) const {
    const SGameSessionRecord& s = GetNetworkDatabase().session;
    int n = 0;
    auto add = [&](const PeerAddress& peer) {
        for (int i = 0; i < n; ++i) {
            if (SamePeer(out[i], peer)) {
                return;
            }
        }
        if (n < kSessionMembers) {
            out[n++] = peer;
        }
    };
    for (int b = 0; b < kSessionMembers; ++b) {
        if (InPlay(b)) {
            add(battlePeers[b]);
        }
    }
    for (const CGameMemberSlot& slot : s.slots) {
        if (slot.IsConnect() && &slot != s.ownSlot) {
            add(slot.peer);
        }
    }
    return n;
}

void CGameNetworkCtrl::SendToPlayPeers(const std::uint8_t* message, std::size_t length) {
    PeerAddress peers[kSessionMembers];
    const int n = PlayPeers(peers);
    for (int i = 0; i < n; ++i) {
        QueueMessageKind0(message, length, peers[i]);
    }
}

void CGameNetworkCtrl::UpdateBattlePeers() {
    if (keysArmed == 0) {
        return;
    }
    const SGameSessionRecord& s = GetNetworkDatabase().session;
    for (int b = 0; b < kSessionMembers; ++b) {
        if (!InPlay(b)) {
            continue;
        }
        // The address the lobby knows for the member now (it may learn one
        // late).
        for (const CGameMemberSlot& slot : s.slots) {
            if (slot.IsConnect() && slot.memberId == battleMemberIds[b] &&
                slot.peer.id == battleMemberIds[b]) {
                battlePeers[b] = slot.peer;
            }
        }
        if (battleSilence[b] != 0xFFFF) {
            ++battleSilence[b];
        }
        CheckDigestsKeepUp(b);
        if (keysArmed == kKeysArmed && !IsHost() && battleSilence[b] >= kHostSilenceLimit) {
            LetGo(b, "went silent");
        }
    }
    // The host tells a battler that left its session so, with a snapshot
    // without its slot: it may still be playing, and only its own notice or
    // its silence lets the others go.
    for (int b = 0; b < kSessionMembers; ++b) {
        if (IsHost() && keysArmed == kKeysArmed && (battleBattlers & (1u << b)) != 0 &&
            b != OwnBattler() && LeftBattle(b) && (toldOut & (1u << b)) == 0) {
            toldOut |= static_cast<std::uint8_t>(1u << b);
            std::uint8_t bytes[kMaxMatchMessage];
            const std::size_t n = BuildSessionSnapshot(bytes, sizeof bytes);
            // Three times over, as a leaving notice: a lost one costs the
            // battler a lost host's wait.
            for (int i = 0; i < 3 && n != 0; ++i) {
                QueueMessageKind0(bytes, n, battlePeers[b]);
            }
        }
    }
    if (heldCountdown > 0) {
        --heldCountdown;
    }
    for (std::uint16_t& age : heldAge) {
        if (age != 0xFFFF) {
            ++age;
        }
    }
}

void CGameNetworkCtrl::LetGo(int battler, const char* why) {
    if (battler < 0 || battler >= kSessionMembers || (battleGone & (1u << battler)) != 0) {
        return;
    }
    battleGone |= static_cast<std::uint8_t>(1u << battler);
    keysMissing[battler] = 0;
    std::printf("online: battler %d %s; its words come from the host\n", battler, why);
    // The host's view is its session: the battler leaves it at once, as it
    // would when the lobby reports the leave.
    SGameSessionRecord& s = GetNetworkDatabase().session;
    if (IsHost()) {
        for (int i = 0; i < kSessionMembers; ++i) {
            if (s.slots[i].IsConnect() && &s.slots[i] != s.ownSlot &&
                s.slots[i].memberId == battleMemberIds[battler]) {
                RemoveSessionMember(i);
            }
        }
    }
}

void CGameNetworkCtrl::SayLeaving() {
    const int own = OwnBattler();
    if (keysArmed != kKeysArmed || saidLeaving || own < 0) {
        return;
    }
    saidLeaving = 1;
    std::uint8_t bytes[kBattleNoticeLength];
    const BattleNotice notice{kNoticeLeaving, Keys().currentFrame, static_cast<std::uint8_t>(own)};
    if (BuildBattleNotice(notice, bytes, sizeof bytes) == 0) {
        return;
    }
    // Said once, three times over: a lost notice costs the others a silent
    // member's wait.
    for (int i = 0; i < 3; ++i) {
        SendToPlayPeers(bytes, sizeof bytes);
    }
}

void CGameNetworkCtrl::ReceiveBattleNotice(const std::uint8_t* message, std::uint16_t length,
                                           const PeerAddress& from) {
    BattleNotice m;
    if (!ParseBattleNotice(message, length, m) || keysArmed == 0) {
        return;
    }
    const int sender = BattlerOfPeer(from);
    if (sender < 0) {
        return;
    }
    if (m.sub == kNoticeLeaving) {
        // Only a battler speaks for its own leaving.
        if (m.battler == sender && InPlay(sender)) {
            LetGo(sender, "left the match");
        }
        return;
    }
    if (IsHost() && InPlay(sender) && m.battler != sender && m.battler != OwnBattler()) {
        heldOn[sender] = static_cast<std::int8_t>(m.battler);
        heldFrame[sender] = m.frame;
        heldAge[sender] = 0;
    }
}

int CGameNetworkCtrl::Withholder(int missing) const {
    const int w = heldOn[missing];
    if (w < 0 || heldAge[missing] > kHeldNoticeLife || (battleBattlers & (1u << w)) == 0) {
        return missing;
    }
    // Held by a battler that left: the member waits out that battler's
    // silence before it takes its words from the host, which may take as
    // long as this wait again.
    if (LeftBattle(w)) {
        return keysMissing[missing] >= kHostKeysLimit ? missing : -1;
    }
    if (!InPlay(w)) {
        return missing;
    }
    const SGameBattleParam& k = Keys();
    // The held member sent all it could while held: its words reach as far
    // as its frame and its delay take them. The host holds the word it waits
    // for: the other battler sent it here but not there.
    const std::uint16_t reach = static_cast<std::uint16_t>(heldFrame[missing] + k.KeyBufferDelay);
    if (FrameBefore(k.lastFrame[missing], reach) ||
        !FrameBefore(heldFrame[missing], k.lastFrame[w])) {
        return missing;
    }
    return w;
}

}  // namespace Sample
