// One member's side of the key check: it keeps the raw words the member
// consumed in its last windows, and compares the windows the other members
// report with its own over the frames both consumed (a reported frame it
// has not consumed yet keeps the report waiting). The first difference it
// finds is kept. Its own battler is never compared: another member that
// took it out of the match plays its words as the host fixed them. Members
// are told apart by an index 0 to 3 (the controller uses their battlers).
// Bookkeeping only: the match controller sends and receives.
#pragma once

#include <cstdint>

#include "proj/network/match/key_digest.h"

namespace Sample {

class KeyDigestCheck {
public:
    // Own windows kept for comparing (the open one included), and reports
    // kept per member while its window is not consumed yet.
    static constexpr int kKeptWindows = 8;
    static constexpr int kWaitingReports = 8;

    struct Difference {
        bool found = false;
        std::uint16_t frame = 0;    // first frame of the window that differs
        std::uint8_t battlers = 0;  // bit b: battler b's words differ
        int slot = -1;              // the member whose report differs
        bool silent = false;        // that member reported nothing
    };

    // A new battle: nothing kept, nothing found.
    void Reset();
    // The members the reports may come from, by slot (0: none), and the own
    // battler (-1: none). Reports kept from a member no longer in its slot
    // are dropped.
    void SetMembers(const std::uint64_t ids[kSessionMembers], int ownBattler);
    // The four battlers' raw words the member consumed at `frame`. A frame of
    // a later window closes the open one; so does a window's last frame.
    void Consume(std::uint16_t frame, const std::uint16_t words[kSessionMembers]);
    // Closes the open window as it is (the battle ended or stopped).
    void CloseOpen();
    // True once after each window closed.
    bool TakeFresh();
    // Up to `max` of the newest closed windows, newest first; their count.
    int Latest(KeyDigestWindow* out, int max) const;
    // A window the member in `slot` reports.
    void Receive(int slot, const KeyDigestWindow& reported);
    // The member in `slot` played on without reporting from `frame` on: a
    // difference in its battlers' words unless one was found already.
    void NoteSilent(int slot, std::uint16_t frame, std::uint8_t battlers);
    // Whether this member has consumed any frame.
    bool HasWindow() const { return newest_ >= 0; }
    // Whether the member in `slot` reported the newest window over exactly
    // the frames this member consumed in it, and it was compared.
    bool NewestComparedBy(int slot) const;
    const Difference& difference() const { return difference_; }

private:
    struct OwnWindow {
        bool used = false;
        bool closed = false;
        std::uint16_t start = 0;
        std::uint16_t consumed = 0;
        std::uint16_t words[kSessionMembers][kDigestWindowFrames] = {};
        BattlerDigest digests[kSessionMembers] = {};  // once closed
        std::uint8_t comparedWhole = 0;               // bit slot: compared over `consumed`
    };
    struct Waiting {
        bool used = false;
        std::uint64_t from = 0;
        KeyDigestWindow window;
    };
    enum class Outcome { kCompared, kWait, kNever };

    OwnWindow* Find(std::uint16_t start);
    OwnWindow* Newest();
    void Close(OwnWindow& w);
    Outcome Compare(int slot, const KeyDigestWindow& reported);
    void Keep(int slot, const KeyDigestWindow& reported);
    void RetryWaiting();

    OwnWindow own_[kKeptWindows];
    int newest_ = -1;  // index into own_, -1 before the first frame
    bool fresh_ = false;
    std::uint64_t members_[kSessionMembers] = {};
    int ownBattler_ = -1;
    Waiting waiting_[kSessionMembers][kWaitingReports];
    Difference difference_;
};

}  // namespace Sample
