// CGameNetworkCtrl: the game side of an online match. The scripts call
// ManagementNetwork once a frame: it drains the receive log, dispatches each
// match message, runs the host's or member's heartbeat duties, polls the
// lobby session server and turns each outcome into a one-frame result bit.
// It also runs the key exchange, the check that every member consumed the
// same key words, and the scene handshakes. Game thread only.
//
// Peers are trusted no further than their slot: what only the host may send
// is taken only from the host slot's address, and key words only for the
// sender's own battler. A member plays a battle with the battlers it was
// armed with, wherever the host's snapshots put them: it lets one go only
// on that battler's own leaving notice or its silence.
#pragma once

#include <cstdint>
#include <string>

#include "proj/network/lobby/igame_network_server.h"
#include "proj/network/match/game_message.h"
#include "proj/network/match/key_digest_check.h"

namespace Sample {

namespace NetResult {
// Low word.
constexpr std::uint32_t kInitSucceeded = 0x00000100;
constexpr std::uint32_t kInitFailed = 0x00000200;
constexpr std::uint32_t kCreateSucceeded = 0x00000400;
constexpr std::uint32_t kCreateFailed = 0x00000800;
constexpr std::uint32_t kDeleteSucceeded = 0x00001000;
constexpr std::uint32_t kDeleteFailed = 0x00002000;
constexpr std::uint32_t kSearchSucceeded = 0x00004000;
constexpr std::uint32_t kSearchFailed = 0x00008000;
constexpr std::uint32_t kConnectSucceeded = 0x00010000;
constexpr std::uint32_t kConnectFailed = 0x00020000;  // also a failed disconnect
constexpr std::uint32_t kInviteSucceeded = 0x00040000;
constexpr std::uint32_t kInviteFailed = 0x00080000;
constexpr std::uint32_t kDisconnectSucceeded = 0x00100000;
constexpr std::uint32_t kMemberPollSucceeded = 0x01000000;
constexpr std::uint32_t kMemberPollFailed = 0x02000000;
constexpr std::uint32_t kMemberRemoved = 0x10000000;
constexpr std::uint32_t kHostLost = 0x20000000;
constexpr std::uint32_t kSessionChanged = 0x40000000;
// High word.
constexpr std::uint32_t kUpdateSessionFailed = 0x08000000;
constexpr std::uint32_t kKicked = 0x10000000;
// Members consumed different key words: this member's match is over. Set
// every frame from then until the next battle is armed or the session ends.
constexpr std::uint32_t kGamesDiffer = 0x20000000;
}  // namespace NetResult

// How far a member has got through the scenes (1 room to 6 battle; the
// later phases count as the room). Set-up data from the host is taken only
// when it belongs to this phase or a later one, so a reordered older
// snapshot or reply cannot overwrite what a scene order brought.
int SetUpPhase(const CGameMemberSlot& own);

class CGameNetworkCtrl {
public:
    static constexpr int kStatusInterval = 61;
    static constexpr int kHostRebroadcast = 60;  // counter above this: rebroadcast
    static constexpr int kMemberSilenceLimit = 600;
    static constexpr int kHostSilenceLimit = 601;
    // A battler whose words the host has missed this many frames in a row
    // (however alive its status keeps it) is taken out of the match, and so
    // is a member that has not handed over a departed battler's words this
    // long after it was asked.
    static constexpr int kKeyWithholdLimit = kHostSilenceLimit;
    // A member gives the host up after missing the words only the host sends
    // (its own, a departed battler's) this many frames in a row: longer than
    // the host itself takes to take a withholding battler out, so a host
    // held by another is not left.
    static constexpr int kHostKeysLimit = 2 * kHostSilenceLimit;
    static constexpr std::uint32_t kHostLossGrace = 1801;
    static constexpr std::uint32_t kRequestSlot = 4;
    static constexpr std::uint16_t kLocalKeyMask = 0xCFFF;
    // The delay-raise mark; START uses the same bit, so it is never sent online.
    static constexpr std::uint16_t kDelayRaiseMark = 0x4000;
    static constexpr std::uint8_t kMaxKeyDelay = 7;

    static CGameNetworkCtrl& GetInstance();
    virtual ~CGameNetworkCtrl() = default;

    // Back to the state at start-up (tests and a new process-wide start).
    void Reset();
    void SetServer(IGameNetworkServer* s) { server = s; }
    // Null: the null manager.
    void SetVoiceChat(CGameVoiceChatManager* v) { voiceChat = v; }

    // [SECTION] Per-frame step and session
    void ManagementNetwork();
    void OnCreateRoomSucceeded();
    void OnConnectRoomSucceeded();
    void ClearSession();
    // Queues the message (kind 0) to every connected slot but the host.
    void SendToMembers(const std::uint8_t* message, std::size_t length);
    void BroadcastSessionInfo();
    void ApplyMemberTable(const MemberIdentityRecord* identities, const MemberStateRecord* states,
                          const PeerAddress& host);
    void UpdateHost();
    // The lobby made this member its owner: the own slot becomes the host
    // slot and the session is rebroadcast under it.
    void TakeOverHost();
    // The lobby's owner at `from` says it took over: its slot becomes the host
    // slot. Said to a member that still thinks itself host (it was stopped
    // while the others went on), it ends that member's match: host lost.
    void AcceptNewHost(const PeerAddress& from);
    // Tells a member that still acts as host that the lobby has another owner.
    void TellNotHost(const PeerAddress& to);
    // The own slot for a local address, else the slot that matches over 12
    // bytes, else null.
    CGameMemberSlot* FindMemberSlotByPeer(const PeerAddress& address);
    // Hands one drained message to its handler (the lobby layer's to the server).
    void Dispatch(const std::uint8_t* message, std::uint16_t length, const PeerAddress& from);

    // Own member flag 0x80 := the voice chat hears the local user.
    void UpdateVoiceFlag();
    // False unless battler's slot exists and is connected; then the voice
    // chat's answer for that member when it has a headset (flag 0x80).
    bool IsVoiceChatSpeaking(int battler);

    // [SECTION] Heartbeat, host loss and kicks
    void RefreshPeerAlive(const PeerAddress& address);
    void ManageHost();
    void CheckHeartBeat();

    // [SECTION] Key exchange
    // Arms the key exchange for one battle: until then key words and resend
    // requests are not taken, so a previous battle's words never answer.
    void InitKeyData(std::uint8_t delay);
    bool KeysArmed() const { return keysArmed == kKeysArmed; }
    // The battle is over for this member ("SQ_SetOffline"): until the next
    // InitKeyData it still answers resend requests for its last frames, which
    // a member still finishing may need, and no others.
    void EndKeyExchange();
    // A battler of this battle that left it: on the host, one without a slot
    // now; on a member, one it let go (its leaving notice or its silence).
    bool IsDeparted(int battler) const;
    // The frame from which a departed battler's words are 0 on every member,
    // or -1 while the host is still collecting them (known on the host only).
    int DepartedEnd(int battler) const;
    // The local pad word for this frame: masked, sent unless held; then, unless
    // waiting, the four battlers' words of the current frame into the network
    // key buffer. 1.
    int UpdateNetKeyBuffer(std::uint16_t padWord, bool paused);
    void SendKeyInput(std::uint16_t word);
    std::uint16_t GetMemberKey(int battler);
    void UpdateNetworkWait();
    // "SQ_TimeStep": the current frame advances unless held.
    void TimeStep();
    // Category 14 for battler b with frame field f: words f, f-1, ... (up to 7).
    std::size_t BuildKeyMessage(int battler, std::uint16_t frame, std::uint8_t* out,
                                std::size_t capacity);

    // [SECTION] Key check
    // Every member tells the others, window by window, a digest of the key
    // words it consumed; each compares what it hears with its own. A
    // difference ends the match for the member that finds it: it plays no
    // further frame and the scripts see kGamesDiffer.
    bool GamesDiffer() const { return gamesDiffer != 0; }
    // This member's match is over before its end: its games differ from the
    // others', another member took over while it hosted, or the host's
    // session left it out. Nothing is sent or consumed and time stands still.
    bool MatchStopped() const { return gamesDiffer != 0 || replacedAsHost != 0 || leftOut != 0; }
    const KeyDigestCheck::Difference& KeyDifference() const { return keyCheck.difference(); }
    // Sends the newest closed windows when one closed, and a few times after
    // the last one (the battle ended, or is held); once the battle ended,
    // every window's length until the wait for the last windows is over.
    void SendKeyDigests();
    // How long an ended battle waits for the others' last windows: as long
    // as a silent host is waited for.
    static constexpr int kLastDigestWait = kHostSilenceLimit;
    // While a member plays, its digests go out every this many frames, so
    // that one which stops reporting stands out over lossy links.
    static constexpr int kDigestBeat = 4;
    // A battler that goes this many frames without a digest once it has
    // played a window, while its words advanced more than two windows past
    // where they were at its last one, is a difference: a member that says
    // nothing of what it played cannot be compared with. One that stopped
    // altogether (its program ended) is not, nor one held with the others.
    static constexpr int kDigestSilence = 3 * kDigestWindowFrames;
    static constexpr int kWordsWithoutDigest = 2 * kDigestWindowFrames;
    // How often a member held waiting for another battler's word tells the
    // host whom it waits for.
    static constexpr int kHeldNoticeInterval = 16;
    // Once the battle ended ("SQ_SetOffline"): whether every other battler
    // still in play (not let go) has reported its last window over the
    // same frames and it was compared, so that a difference
    // anywhere in the match is known before it is declared over. Also true
    // when the games differ, without a battle, and after kLastDigestWait
    // frames (a member that says nothing does not hold the end for ever);
    // false while the battle is played.
    bool LastKeysCompared() const;

    // [SECTION] Scene handshakes
    void SendPlayerRoom(int sub, std::uint8_t value = 0);
    void SendTeamSelect(int sub, int index = 0, std::uint8_t value = 0);
    void SendCharaSelect(int sub);
    void SendArrivalPreBattle();
    bool SendBattleStart();
    void SendArrivalResultEnd();
    void StopRefrainMessageToHost();
    bool CheckGotoScene(int scene);

    IGameNetworkServer* server = nullptr;
    CGameVoiceChatManager* voiceChat = nullptr;
    std::uint32_t resultLow = 0;
    std::uint32_t resultHigh = 0;
    std::uint8_t leaveAtResultEnd = 0;
    std::uint32_t callCounter = 0;
    std::uint8_t holdFlag = 0;
    std::uint8_t networkWaiting = 0;
    std::string memberNames[kSessionMembers];
    static constexpr std::uint8_t kKeysArmed = 1;
    static constexpr std::uint8_t kKeysEnded = 2;
    // How far back from its end an ended battle still answers resend requests.
    static constexpr int kEndedAnswerSpan = 16;
    std::uint8_t keysArmed = 0;  // 0, kKeysArmed or kKeysEnded
    std::uint16_t keysEndFrame = 0;
    // Set when another member took over while this one still hosted: host
    // lost is reported every frame until its session is cleared (the step
    // that replaces it reports it too), and no further frame is played
    // until this program is in a room again.
    std::uint8_t replacedAsHost = 0;
    // Set when a snapshot from the host leaves this member out of a battle
    // it plays (it was taken out, or the host lies): reported and kept as
    // replacedAsHost is.
    std::uint8_t leftOut = 0;
    // Battlers with a connected slot when the battle was armed, and their
    // members' account ids (kept after a slot is cleared).
    std::uint8_t battleBattlers = 0;
    std::uint64_t battleMemberIds[kSessionMembers] = {};
    // The own battler while a battle is armed, -1 otherwise.
    std::int8_t battleOwn = -1;
    // Per battler of the battle: its member's address, frames since anything
    // came from it, and (bit b) the battlers this member let go.
    PeerAddress battlePeers[kSessionMembers] = {};
    std::uint16_t battleSilence[kSessionMembers] = {};
    std::uint8_t battleGone = 0;
    // Whether this member told the others it leaves the battle.
    std::uint8_t saidLeaving = 0;
    // Bit b: the host asked for battler b's words, so this member takes no
    // more of them from the battler itself: what it handed over is all it
    // plays of them until it lets the battler go.
    std::uint8_t battleFrozen = 0;
    // Per battler: frames since its last digest came (counted once it has
    // played a window), the newest window it reported, and bits: whether
    // it reported any, and whether the host told it that it left the
    // session.
    std::uint16_t digestQuiet[kSessionMembers] = {};
    std::uint16_t wordsSinceDigest[kSessionMembers] = {};  // frames its words advanced
    std::uint16_t digestNewest[kSessionMembers] = {};
    std::uint8_t digestHeard = 0;
    std::uint8_t toldOut = 0;
    // Host side, per battler: the battler its member last said it is held
    // waiting for (-1: none), the frame it waits at, and frames since it said
    // so. Member side: frames until it tells the host again.
    std::int8_t heldOn[kSessionMembers] = {-1, -1, -1, -1};
    std::uint16_t heldFrame[kSessionMembers] = {};
    std::uint16_t heldAge[kSessionMembers] = {};
    std::uint8_t heldCountdown = 0;
    // Per battler, host side: the end frame once fixed (-1 until then) and
    // the slots whose words for the departed battler the host has all of.
    std::int32_t departedEnd[kSessionMembers] = {-1, -1, -1, -1};
    std::uint8_t departedHeard[kSessionMembers] = {};
    std::uint8_t departedAsk[kSessionMembers] = {};    // frames until the next asking
    std::uint16_t departedWait[kSessionMembers] = {};  // frames spent collecting
    // Per battler: frames in a row its word for the current frame has been
    // missing (saturating).
    std::uint16_t keysMissing[kSessionMembers] = {};
    KeyDigestCheck keyCheck;
    std::uint8_t gamesDiffer = 0;
    std::uint8_t digestSendsLeft = 0;
    std::uint8_t digestCountdown = 0;
    std::uint16_t endedFrames = 0;  // frames since the battle ended (saturating)

private:
    friend class NetworkMemberContext;
    CGameNetworkCtrl() = default;

    // [SECTION] Handlers
    void ReceiveStatus(const GameMessage& m, const PeerAddress& from);
    void ReceiveSessionInfo(const GameMessage& m, const PeerAddress& from);
    void ReceiveHostStateAck(const PeerAddress& from);
    void ReceivePlayerRoom(const GameMessage& m, const PeerAddress& from);
    void ReceiveTeamSelect(const GameMessage& m, const PeerAddress& from);
    void ApplyTeamSelect(const GameMessage& m, const PeerAddress* from);
    void ReceiveCharaSelect(const GameMessage& m, const PeerAddress& from);
    void ReceiveGotoScene(const GameMessage& m, const PeerAddress& from);
    void ReceiveArrivalPreBattle(const PeerAddress& from);
    void ReceiveBattleStart(const PeerAddress& from);
    void ReceiveKeyInput(const GameMessage& m, const PeerAddress& from);
    void ReceiveKeyResendRequest(const GameMessage& m, const PeerAddress& from);
    void ReceiveArrivalResultEnd(const PeerAddress& from);
    void ReceiveBattleInfo(const GameMessage& m, const PeerAddress& from);
    void ConfirmBattleStarted();
    // A snapshot left this member's own slot out while it plays a battle: it
    // leaves the room and its match ends, as on a lost host.
    void NoteLeftOut();
    void ReceiveKeyDigest(const std::uint8_t* message, std::uint16_t length,
                          const PeerAddress& from);
    // Host side: a member says where its store of a departed battler's
    // words ends (category 19).
    void ReceiveKeyRunEnd(const std::uint8_t* message, std::uint16_t length,
                          const PeerAddress& from);
    void NoteDepartedRunEnd(int battler, std::uint16_t frame, const CGameMemberSlot& sender);
    // A battle notice (category 34): a battler leaving, or a member held.
    void ReceiveBattleNotice(const std::uint8_t* message, std::uint16_t length,
                             const PeerAddress& from);

    // [SECTION] Helpers
    std::uint64_t OwnAccountId() const;
    CGameVoiceChatManager& Voice();
    bool IsHost() const;
    bool FromHost(const PeerAddress& from);
    void Poll(int result, std::uint32_t ok, std::uint32_t failed, bool high = false);
    void Send(const GameMessage& m, const PeerAddress& to);
    void ArmToHost(const GameMessage& m);
    void ArmToSlot(int slot, const GameMessage& m);
    // Ends the member's resend when slot 4 holds the request (category, sub).
    void EndRequest(std::uint8_t category, std::int16_t sub);
    // Whether slot 4 holds the member's request (category, sub).
    bool Awaiting(std::uint8_t category, std::int16_t sub) const;
    // The own set-up phase, or 0 without an own slot.
    int OwnPhase() const;
    int OwnBattler() const;
    int HostBattler() const;
    // Host side: asks every other member for the departed battler's words it
    // holds, fixes the end once all have answered, then serves 0 past it.
    void CollectDeparted(int battler, bool ask);
    void FillDeparted(int battler);
    // Host side, each frame once the end is fixed: the departed battler's
    // words to every other member, as the host's own go.
    void SendDeparted(int battler);
    // IsDeparted, also after the battle ended for this member (so that the
    // host still answers resend requests for the departed battler's words).
    bool LeftBattle(int battler) const;
    // Whether the member with this account id held a battler of this battle
    // and has left it.
    bool LeftBattleAs(std::uint64_t memberId) const;
    void ResetDeparted();
    // Host side: takes the member in `slot` out of the session, as the lobby
    // does when it leaves, and tells the lobby; its battler departs.
    void TakeOutOfMatch(int slot, const char* why);
    // Host side, once battler `missing`'s words stayed missing as long as a
    // withholder's: the battler to take out, -1 to wait on. The member of
    // `missing` may be held itself, waiting for a battler whose words the
    // host has: then that one withholds; or for one that left, whose
    // silence it waits out: then it has twice as long.
    int Withholder(int missing) const;
    // [SECTION] Battle peers
    // The battle's battler whose member speaks from `from`, -1 for none (the
    // own battler is none).
    int BattlerOfPeer(const PeerAddress& from) const;
    // Whether battler b is another battler of this battle still in play.
    bool InPlay(int battler) const;
    // The addresses this member plays with: the battlers in play and the
    // connected slots; their count.
    int PlayPeers(PeerAddress out[kSessionMembers]) const;
    // Queues the message (kind 0) to every PlayPeers address.
    void SendToPlayPeers(const std::uint8_t* message, std::size_t length);
    // Per frame: the battlers' addresses, their silence, and on a member the
    // battlers it lets go.
    void UpdateBattlePeers();
    void LetGo(int battler, const char* why);
    // Tells the others, once a battle, that this member leaves it.
    void SayLeaving();
    // The snapshot of the host's current phase; its length, 0 when the
    // phase has none.
    std::size_t BuildSessionSnapshot(std::uint8_t* out, std::size_t capacity) const;
    // Member side: frames in a row this member has missed words only the
    // host sends (the host battler's and departed battlers').
    int HostKeysMissing() const;
    // The key check's view of the session: the members in their slots.
    void UpdateKeyCheckMembers();
    // The four battlers' raw words of the current frame into the key check.
    void CheckConsumedKeys();
    // Once the key check has found a difference: says so and ends the match.
    void NoteKeyDifference();
    // Per frame: a battler in play that sent words but no digest for
    // kDigestSilence frames is a difference.
    void CheckDigestsKeepUp(int battler);
    void ResetKeyCheck();
};

}  // namespace Sample
