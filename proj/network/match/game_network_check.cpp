// Match controller: the key check. Lockstep holds only while every member
// consumes the same words, and a member that sends different words to
// different members splits the match into games that would go on unnoticed.
// So every member sends the others a digest of each window of words it
// consumed, and each compares them with its own (key_digest_check). Two
// members that consumed the same words never differ, whoever reports; a
// member that finds a difference stops playing at once and the scripts end
// the match as at its own end.
#include <cstdio>

#include "proj/network/match/game_network_ctrl.h"
#include "proj/network/p2p/p2p_buffers.h"

namespace Sample {

namespace {

int LowestBattler(std::uint8_t battlers) {
    for (int b = 0; b < kSessionMembers; ++b) {
        if (battlers & (1u << b)) {
            return b;
        }
    }
    return -1;
}

}  // namespace

void CGameNetworkCtrl::ResetKeyCheck() {
    keyCheck.Reset();
    gamesDiffer = 0;
    digestSendsLeft = 0;
    digestCountdown = 0;
    endedFrames = 0;
}

void CGameNetworkCtrl::UpdateKeyCheckMembers() {
    // By battler: every battler still in play, listed by the host or not.
    std::uint64_t ids[kSessionMembers] = {};
    for (int b = 0; b < kSessionMembers; ++b) {
        if (InPlay(b)) {
            ids[b] = battleMemberIds[b];
        }
    }
    keyCheck.SetMembers(ids, OwnBattler());
}

void CGameNetworkCtrl::CheckConsumedKeys() {
    SGameBattleParam& k = GetNetworkDatabase().battleData.battleParam;
    std::uint16_t words[kSessionMembers];
    for (int b = 0; b < kSessionMembers; ++b) {
        words[b] = k.keyHistory[b].KeyAt(k.currentFrame);
    }
    UpdateKeyCheckMembers();
    keyCheck.Consume(k.currentFrame, words);
    NoteKeyDifference();
}

void CGameNetworkCtrl::NoteKeyDifference() {
    const KeyDigestCheck::Difference& d = keyCheck.difference();
    if (!d.found || gamesDiffer) {
        return;
    }
    gamesDiffer = 1;
    if (d.silent) {
        std::printf("online: battler %d plays on but says nothing of what it played\n",
                    LowestBattler(d.battlers));
    }
    std::printf(
        "online: the players' games differ from frame %d (the key words of battler %d); the "
        "match ends\n",
        d.frame, LowestBattler(d.battlers));
    resultHigh |= NetResult::kGamesDiffer;
    holdFlag = 1;
    networkWaiting = 1;
    // What this member played of the open window goes out too: another
    // member may need it to find the difference itself.
    keyCheck.CloseOpen();
}

void CGameNetworkCtrl::SendKeyDigests() {
    // Counted whatever the session says: the wait for the last windows
    // ends even for a member the snapshots left out.
    // A member stopped by a difference counts too: its last windows go out
    // as an ended member's do.
    if ((keysArmed == kKeysEnded || gamesDiffer) && endedFrames != 0xFFFF) {
        ++endedFrames;
    }
    if (keysArmed == 0 || OwnBattler() < 0) {
        return;
    }
    if (keyCheck.TakeFresh()) {
        digestSendsLeft = kMaxDigestWindows;
        digestCountdown = 0;
    }
    // While it plays, a member reports at a beat: the others count its
    // silence against its words.
    const bool playing = keysArmed == kKeysArmed && !MatchStopped();
    if (playing && digestSendsLeft == 0) {
        digestSendsLeft = 1;
    }
    if (keysArmed == kKeysEnded || gamesDiffer) {
        // Another member may still be playing its last frames, and one that
        // plays drops an ended member's report: the last windows go out
        // again until the wait for the others' is over. So do a stopped
        // member's, which the others need to find the difference too.
        if (digestSendsLeft == 0 && endedFrames <= kLastDigestWait) {
            digestSendsLeft = 1;
        }
    }
    if (digestSendsLeft == 0) {
        return;
    }
    if (digestCountdown > 0) {
        --digestCountdown;
        return;
    }
    KeyDigestMessage m;
    m.count = keyCheck.Latest(m.windows, kMaxDigestWindows);
    // A member stopped by a difference still speaks of the battle the
    // others play.
    m.sub = keysArmed == kKeysEnded && !gamesDiffer ? kDigestBattleEnded : 0;
    std::uint8_t bytes[kMaxKeyDigestMessage];
    const std::size_t n = BuildKeyDigestMessage(m, bytes, sizeof bytes);
    if (n != 0) {
        SendToPlayPeers(bytes, n);
    }
    --digestSendsLeft;
    digestCountdown = static_cast<std::uint8_t>((playing ? kDigestBeat : kDigestWindowFrames) - 1);
}

bool CGameNetworkCtrl::LastKeysCompared() const {
    if (gamesDiffer || keysArmed == 0) {
        return true;
    }
    if (keysArmed != kKeysEnded) {
        return false;
    }
    if (!keyCheck.HasWindow() || endedFrames > kLastDigestWait) {
        return true;
    }
    for (int b = 0; b < kSessionMembers; ++b) {
        if (InPlay(b) && !keyCheck.NewestComparedBy(b)) {
            return false;
        }
    }
    return true;
}

void CGameNetworkCtrl::ReceiveKeyDigest(const std::uint8_t* message, std::uint16_t length,
                                        const PeerAddress& from) {
    KeyDigestMessage m;
    if (!ParseKeyDigestMessage(message, length, m) || keysArmed == 0 || gamesDiffer) {
        return;
    }
    // An ended sender speaks of its last battle, which a member playing may
    // have left behind already; one still playing can only be in the battle
    // this member plays or has just ended (it needs this member's words).
    if (keysArmed == kKeysArmed && m.sub == kDigestBattleEnded) {
        return;
    }
    // From every battler still in play, whatever the host's snapshots say.
    const int sender = BattlerOfPeer(from);
    if (!InPlay(sender)) {
        return;
    }
    UpdateKeyCheckMembers();
    for (int i = 0; i < m.count; ++i) {
        keyCheck.Receive(sender, m.windows[i]);
        if (!(digestHeard & (1u << sender)) ||
            FrameBefore(digestNewest[sender], m.windows[i].start)) {
            digestNewest[sender] = m.windows[i].start;
        }
        digestHeard |= static_cast<std::uint8_t>(1u << sender);
    }
    digestQuiet[sender] = 0;
    wordsSinceDigest[sender] = 0;
    NoteKeyDifference();
}

void CGameNetworkCtrl::CheckDigestsKeepUp(int battler) {
    if (keysArmed != kKeysArmed || !InPlay(battler) || MatchStopped()) {
        return;
    }
    // Only once the battler's words show it has played a whole window (it
    // records them `KeyBufferDelay` frames ahead): before, it has nothing
    // to report.
    const SGameBattleParam& k = GetNetworkDatabase().battleData.battleParam;
    const std::uint16_t played = static_cast<std::uint16_t>(kDigestWindowFrames + k.KeyBufferDelay);
    if (!FrameBefore(played, k.lastFrame[battler])) {
        return;
    }
    if (digestQuiet[battler] != 0xFFFF) {
        ++digestQuiet[battler];
    }
    if (digestQuiet[battler] <= kDigestSilence ||
        wordsSinceDigest[battler] <= kWordsWithoutDigest) {
        return;
    }
    // From the first window it said nothing of.
    const std::uint16_t from =
        (digestHeard & (1u << battler)) != 0
            ? static_cast<std::uint16_t>(digestNewest[battler] + kDigestWindowFrames)
            : 0;
    keyCheck.NoteSilent(battler, from, static_cast<std::uint8_t>(1u << battler));
    NoteKeyDifference();
}

}  // namespace Sample
