// Match controller: the key exchange. Each frame every member records its
// pad word for frame current + delay, sends its newest words to the others,
// and consumes the four battlers' words of the current frame; a missing word
// holds the frame and is asked for again. A member only ever consumes words
// it has really received: last frame [b] advances only over frames a message
// covered, so a lost message is asked for, never read as a zero.
#include "proj/network/match/battle_notice.h"
#include "proj/network/match/game_network_ctrl.h"
#include "proj/network/match/key_run_end.h"
#include "proj/network/p2p/p2p_buffers.h"
#include "proj/script/api/net_key_buffer.h"

namespace Sample {

namespace {

// Signed distance from a to b, modulo 2^16.
int FrameDistance(std::uint16_t from, std::uint16_t to) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(to - from));
}

SGameBattleParam& Keys() {
    return GetNetworkDatabase().battleData.battleParam;
}

}  // namespace

void CGameNetworkCtrl::InitKeyData(std::uint8_t delay) {
    SGameBattleParam& k = Keys();
    k.Clear();
    ResetDeparted();
    keysArmed = 0;
    const int own = OwnBattler();
    if (own >= 0) {
        k.KeyBufferDelay = delay;
        for (std::uint16_t& f : k.lastFrame) {
            f = delay;
        }
    }
    holdFlag = 1;
    keysArmed = kKeysArmed;
    battleOwn = static_cast<std::int8_t>(own);
    ResetKeyCheck();
    battleBattlers = 0;
    for (int b = 0; b < kSessionMembers; ++b) {
        const CGameMemberSlot* slot = GetNetworkDatabase().session.battlerSlots[b];
        battleMemberIds[b] = 0;
        battlePeers[b] = PeerAddress{};
        if (slot != nullptr && slot->IsConnect()) {
            battleBattlers |= static_cast<std::uint8_t>(1u << b);
            battleMemberIds[b] = slot->memberId;
            battlePeers[b] = slot->peer;
        }
    }
}

std::size_t CGameNetworkCtrl::BuildKeyMessage(int battler, std::uint16_t frame, std::uint8_t* out,
                                              std::size_t capacity) {
    if (battler < 0 || battler >= kSessionMembers) {
        return 0;
    }
    const KeyHistory& h = Keys().keyHistory[battler];
    GameMessage m;
    m.category = GameMessageCategory::kKeyInput;
    m.frame = frame;
    m.keyBattler = static_cast<std::uint8_t>(battler);
    m.keyCount = static_cast<std::uint8_t>(frame < kMaxKeyWords - 1 ? frame + 1 : kMaxKeyWords);
    for (int i = 0; i < m.keyCount; ++i) {
        m.keys[i] = h.KeyAt(static_cast<std::uint16_t>(frame - i));
    }
    return BuildGameMessage(m, out, capacity);
}

void CGameNetworkCtrl::SendKeyInput(std::uint16_t word) {
    const int b = OwnBattler();
    if (b < 0) {
        return;
    }
    SGameBattleParam& k = Keys();
    if (b == HostBattler() && k.delayRaiseFlag) {
        word |= kDelayRaiseMark;
    }
    k.keyHistory[b].Record(word, k.lastFrame[b]);
    k.lastFrame[b] = static_cast<std::uint16_t>(k.lastFrame[b] + 1);
    std::uint8_t bytes[kMaxMatchMessage];
    const std::size_t n = BuildKeyMessage(b, k.lastFrame[b], bytes, sizeof bytes);
    if (n != 0) {
        SendToPlayPeers(bytes, n);
    }
}

std::uint16_t CGameNetworkCtrl::GetMemberKey(int battler) {
    if (battler < 0 || battler >= kSessionMembers) {
        return 0;
    }
    SGameBattleParam& k = Keys();
    std::uint16_t word = k.keyHistory[battler].KeyAt(k.currentFrame);
    if (word & kDelayRaiseMark) {
        word &= static_cast<std::uint16_t>(~kDelayRaiseMark);
        // The mark is the host battler's, on every member alike.
        const int host = HostBattler();
        if (battler == host && GetNetworkDatabase().session.ownSlot != nullptr &&
            OwnBattler() != host && k.currentFrame % 40 < 20) {
            k.delayRaiseFlag = 1;
        }
    }
    return word;
}

int CGameNetworkCtrl::UpdateNetKeyBuffer(std::uint16_t padWord, bool paused) {
    if (MatchStopped()) {
        return 1;  // the match is over: nothing sent, nothing consumed
    }
    // START shares its bit with the delay-raise mark, so it stays home.
    const std::uint16_t word =
        paused ? 0 : static_cast<std::uint16_t>(padWord & kLocalKeyMask & ~kDelayRaiseMark);
    if (!holdFlag) {
        SendKeyInput(word);
    }
    if (!networkWaiting) {
        if (keysArmed == kKeysArmed) {
            CheckConsumedKeys();
            if (gamesDiffer) {
                return 1;  // found on this frame's words: the match ends before it
            }
        }
        for (int b = 0; b < kSessionMembers; ++b) {
            if (NetKeyEntry* e = GetNetKeyEntry(b)) {
                e->previous = e->held;
                e->held = GetMemberKey(b);
            }
        }
    }
    return 1;
}

void CGameNetworkCtrl::EndKeyExchange() {
    if (keysArmed == kKeysArmed) {
        keysArmed = kKeysEnded;
        keysEndFrame = Keys().currentFrame;
        endedFrames = 0;
        keyCheck.CloseOpen();
    }
    for (std::uint16_t& n : keysMissing) {
        n = 0;
    }
}

void CGameNetworkCtrl::TimeStep() {
    if (IsNetKeyOnline() && !holdFlag && !MatchStopped()) {
        SGameBattleParam& k = Keys();
        k.currentFrame = static_cast<std::uint16_t>(k.currentFrame + 1);
    }
}

void CGameNetworkCtrl::UpdateNetworkWait() {
    // Before the session check: a replaced host's session is already gone.
    if (MatchStopped()) {
        holdFlag = 1;
        networkWaiting = 1;
        return;
    }
    SGameSessionRecord& s = GetNetworkDatabase().session;
    if (s.ownSlot == nullptr || s.hostSlot == nullptr) {
        // No words can be asked for or known to be whole: nothing is played.
        holdFlag = 1;
        networkWaiting = 1;
        return;
    }
    SGameBattleParam& k = Keys();
    networkWaiting = 0;
    const int own = OwnBattler();
    bool missing = false;
    const bool host = IsHost();
    int heldOnBattler = -1;
    for (int i = 0; i < kSessionMembers; ++i) {
        // A departed battler is still waited for: its words come from the
        // host, which alone decides where they end. The others' come from
        // their own members, wherever the host's snapshots put them.
        const bool departed = IsDeparted(i);
        const CGameMemberSlot* slot = s.battlerSlots[i];
        const bool plays = keysArmed != 0 ? (battleBattlers & (1u << i)) != 0
                                          : slot != nullptr && slot->IsConnect();
        if (i == own || !plays) {
            keysMissing[i] = 0;
            continue;
        }
        const PeerAddress& peer = departed         ? s.hostSlot->peer
                                  : keysArmed != 0 ? battlePeers[i]
                                                   : slot->peer;
        if (departed && host) {
            // Collected whether or not the host itself still needs the words:
            // another member may.
            if (departedEnd[i] < 0) {
                const bool ask = departedAsk[i] == 0;
                departedAsk[i] = ask ? k.KeyBufferDelay : departedAsk[i] - 1;
                CollectDeparted(i, ask);
            }
            if (departedEnd[i] >= 0) {
                FillDeparted(i);
                SendDeparted(i);
            }
        }
        if (FrameBefore(k.currentFrame, k.lastFrame[i])) {
            k.resendCountdown[i] = 0;
            keysMissing[i] = 0;
            continue;
        }
        missing = true;
        if (keysMissing[i] != 0xFFFF) {
            keysMissing[i] += 1;
        }
        if (departed && host) {
            continue;  // the host waits for its own collecting
        }
        if (host && keysMissing[i] >= kKeyWithholdLimit) {
            // However alive its status keeps it, a battler whose words stay
            // missing holds everyone: it departs, and its end is fixed as
            // for any battler that left. Unless it is held itself by one
            // that keeps its words from it alone: then that one goes.
            const int withholder = Withholder(i);
            if (withholder >= 0) {
                const CGameMemberSlot* out = s.battlerSlots[withholder];
                TakeOutOfMatch(out != nullptr ? s.IndexOf(out) : -1, "keeps back its key words");
                keysMissing[i] = 0;
                continue;
            }
        }
        if (!departed && i != HostBattler() && heldOnBattler < 0) {
            heldOnBattler = i;
        }
        if (k.resendCountdown[i] == 0) {
            GameMessage request;
            request.category = GameMessageCategory::kKeyResendRequest;
            request.frame = k.currentFrame;
            request.keyBattler = static_cast<std::uint8_t>(i);
            Send(request, peer);
            k.resendCount = static_cast<std::uint16_t>(k.resendCount + 1);
            k.resendCountdown[i] = k.KeyBufferDelay;
        } else {
            k.resendCountdown[i] -= 1;
        }
    }
    if (missing) {
        k.waitCount = static_cast<std::uint16_t>(k.waitCount + 1);
        holdFlag = 1;
        networkWaiting = 1;
        // Held by another member's words: the host hears whom this member
        // waits for, so that when this member's own words stop reaching it,
        // it takes out the one that keeps them back, not this one.
        if (!host && heldOnBattler >= 0 && heldCountdown == 0) {
            std::uint8_t bytes[kBattleNoticeLength];
            const BattleNotice notice{kNoticeHeld, k.currentFrame,
                                      static_cast<std::uint8_t>(heldOnBattler)};
            if (BuildBattleNotice(notice, bytes, sizeof bytes) != 0) {
                QueueMessageKind0(bytes, sizeof bytes, s.hostSlot->peer);
            }
            heldCountdown = kHeldNoticeInterval;
        }
        return;
    }
    if (k.KeyBufferDelay >= kMaxKeyDelay) {
        k.delayRaiseFlag = 0;
        return;
    }
    const int phase = k.currentFrame % 40;
    if (phase == 0) {
        if (own >= 0 && own == HostBattler()) {
            k.windowCount += 1;
            if (k.waitCount > 20) {
                k.delayRaiseFlag = 1;
                k.windowCount = k.longSpanCount = 0;
                k.waitCount = 0;
                return;
            }
            if (k.windowCount >= 8) {
                k.delayRaiseFlag = k.longSpanCount >= 6 ? 1 : 0;
                k.windowCount = k.longSpanCount = 0;
                k.waitCount = 0;
                return;
            }
            if (k.waitCount > 4) {
                k.longSpanCount += 1;
            }
        }
        k.delayRaiseFlag = 0;
        k.waitCount = 0;
    } else if (phase == 20 && k.delayRaiseFlag) {
        k.delayRaiseFlag = 0;
        k.KeyBufferDelay += 1;
        networkWaiting = 1;
    } else if (phase > 20) {
        k.delayRaiseFlag = 0;
    }
}

void CGameNetworkCtrl::ReceiveKeyInput(const GameMessage& m, const PeerAddress& from) {
    const int b = m.keyBattler;
    CGameMemberSlot* sender = FindMemberSlotByPeer(from);
    if (keysArmed != kKeysArmed || b == OwnBattler() ||
        (sender != nullptr && sender == GetNetworkDatabase().session.ownSlot)) {
        return;
    }
    const bool departed = IsDeparted(b);
    // Only the member holding battler b speaks for it, and nobody for ours.
    // A departed battler's words come from the host; the host itself takes
    // them from any member while it collects them, and from nobody once
    // their end is fixed.
    if (departed) {
        if (sender == nullptr || (IsHost() ? departedEnd[b] >= 0 : !FromHost(from))) {
            return;
        }
    } else if (BattlerOfPeer(from) != b || (battleFrozen & (1u << b)) != 0) {
        return;
    }
    SGameBattleParam& k = Keys();
    const std::uint16_t f = m.frame;
    if (FrameDistance(k.lastFrame[b], f) > kMaxKeyWords) {
        return;
    }
    // Frames already known keep their words: a late or duplicated message's
    // word 0 is the sender's placeholder, not that frame's key. Only the
    // host's words for a departed battler replace what this member has not
    // consumed yet: it took them from the battler itself until it let it
    // go, maybe past the end the host fixed.
    const bool final = departed && !IsHost();
    // Word i is frame f - i and word 0 is not yet held by the sender: the
    // words cover [f - n + 1, f - 1].
    const std::uint16_t oldest = static_cast<std::uint16_t>(f - m.keyCount + 1);
    for (int i = 0; i < m.keyCount; ++i) {
        const std::uint16_t frame = static_cast<std::uint16_t>(f - i);
        if (!FrameBefore(frame, k.lastFrame[b]) ||
            (final && i > 0 && !FrameBefore(frame, k.currentFrame) &&
             !FrameBefore(frame, oldest))) {
            k.keyHistory[b].Store(m.keys[i], frame);
        }
    }
    // Advancing past a frame the words do not cover would let a
    // placeholder be consumed; a late message never moves the mark back
    // (the resend answer would then leave a gap for ever).
    if (FrameBefore(k.lastFrame[b], f) && !FrameBefore(k.lastFrame[b], oldest)) {
        // A battler's own words tell how far it played, and its digests
        // must keep up with them.
        const int advance = FrameDistance(k.lastFrame[b], f);
        k.lastFrame[b] = f;
        if (!departed && wordsSinceDigest[b] < 0xFFFF - kMaxKeyWords) {
            wordsSinceDigest[b] = static_cast<std::uint16_t>(wordsSinceDigest[b] + advance);
        }
    }
    if (departed && IsHost() && m.sub == kLegacyKeyRunWhole) {
        NoteDepartedRunEnd(b, f, *sender);
    }
    k.resendCount = 0;
}

void CGameNetworkCtrl::NoteDepartedRunEnd(int battler, std::uint16_t frame,
                                          const CGameMemberSlot& sender) {
    // The sender's whole store ends at `frame`; once the host holds every
    // word up to it, it has all of them. A run cut short of the sender's
    // last frame says nothing of what else it holds, so only this counts.
    if (!FrameBefore(Keys().lastFrame[battler], frame)) {
        departedHeard[battler] |=
            static_cast<std::uint8_t>(1u << GetNetworkDatabase().session.IndexOf(&sender));
    }
}

void CGameNetworkCtrl::ReceiveKeyRunEnd(const std::uint8_t* message, std::uint16_t length,
                                        const PeerAddress& from) {
    KeyRunEnd m;
    if (!ParseKeyRunEnd(message, length, m) || keysArmed != kKeysArmed || !IsHost() ||
        !IsDeparted(m.battler) || departedEnd[m.battler] >= 0) {
        return;
    }
    const CGameMemberSlot* sender = FindMemberSlotByPeer(from);
    if (sender == nullptr || sender == GetNetworkDatabase().session.ownSlot ||
        !sender->IsConnect()) {
        return;
    }
    NoteDepartedRunEnd(m.battler, m.frame, *sender);
}

void CGameNetworkCtrl::ReceiveKeyResendRequest(const GameMessage& m, const PeerAddress& from) {
    CGameMemberSlot* sender = FindMemberSlotByPeer(from);
    const int b = m.keyBattler;
    const bool known =
        sender != nullptr && sender->IsConnect() && sender != GetNetworkDatabase().session.ownSlot;
    if (keysArmed == 0 || (!known && !InPlay(BattlerOfPeer(from)))) {
        return;
    }
    // After the end only the last frames: an earlier one is another battle's.
    if (keysArmed == kKeysEnded && (FrameDistance(m.frame, keysEndFrame) < 0 ||
                                    FrameDistance(m.frame, keysEndFrame) > kEndedAnswerSpan)) {
        return;
    }
    // Words of another battler: a member hands the host what it holds
    // when asked (the host collects a departed battler's words; the member
    // need not have let that battler go itself); the host serves a departed
    // battler's to anyone once their end is fixed, also after its own
    // battle ended (a member still finishing needs the last ones).
    const bool other = b != OwnBattler();
    if (other && (IsHost() ? !LeftBattle(b) || departedEnd[b] < 0
                           : !FromHost(from) || (battleBattlers & (1u << b)) == 0)) {
        return;
    }
    // What this member hands the host is all it plays of that battler until
    // it lets it go: the host fixes the end from it, and a word that came
    // later could be played here alone.
    if (other && !IsHost()) {
        battleFrozen |= static_cast<std::uint8_t>(1u << b);
    }
    const std::uint16_t last = Keys().lastFrame[b];
    // Seven words from R + 6 down include R itself.
    const std::uint16_t f = FrameDistance(m.frame, last) > kMaxKeyWords - 1
                                ? static_cast<std::uint16_t>(m.frame + kMaxKeyWords - 1)
                                : last;
    std::uint8_t bytes[kMaxMatchMessage];
    const std::size_t n = BuildKeyMessage(b, f, bytes, sizeof bytes);
    if (n != 0) {
        QueueMessageKind0(bytes, n, from);
    }
    // Handing the host another battler's words: the run that reaches this
    // member's own last frame is all it holds, and it says so.
    if (n != 0 && other && !IsHost() && f == last) {
        std::uint8_t end[kKeyRunEndLength];
        const KeyRunEnd runEnd{f, static_cast<std::uint8_t>(b)};
        if (BuildKeyRunEnd(runEnd, end, sizeof end) != 0) {
            QueueMessageKind0(end, sizeof end, from);
        }
    }
}

}  // namespace Sample
