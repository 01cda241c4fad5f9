// The key check's windows, kept reports and comparisons.
#include "proj/network/match/key_digest_check.h"

#include "proj/network/match/key_history.h"

namespace Sample {

namespace {

std::uint16_t WindowStart(std::uint16_t frame) {
    return static_cast<std::uint16_t>(frame & ~(kDigestWindowFrames - 1));
}

}  // namespace

void KeyDigestCheck::Reset() {
    *this = KeyDigestCheck{};
}

void KeyDigestCheck::SetMembers(const std::uint64_t ids[kSessionMembers], int ownBattler) {
    for (int i = 0; i < kSessionMembers; ++i) {
        members_[i] = ids[i];
    }
    ownBattler_ = ownBattler;
}

KeyDigestCheck::OwnWindow* KeyDigestCheck::Find(std::uint16_t start) {
    for (OwnWindow& w : own_) {
        if (w.used && w.start == start) {
            return &w;
        }
    }
    return nullptr;
}

KeyDigestCheck::OwnWindow* KeyDigestCheck::Newest() {
    return newest_ < 0 ? nullptr : &own_[newest_];
}

void KeyDigestCheck::Close(OwnWindow& w) {
    if (w.closed || w.consumed == 0) {
        return;
    }
    w.closed = true;
    for (int b = 0; b < kSessionMembers; ++b) {
        w.digests[b] = DigestWords(w.start, w.consumed, b, w.words[b]);
    }
    fresh_ = true;
}

void KeyDigestCheck::Consume(std::uint16_t frame, const std::uint16_t words[kSessionMembers]) {
    const std::uint16_t start = WindowStart(frame);
    OwnWindow* open = Newest();
    if (open == nullptr || open->start != start) {
        if (open != nullptr && !FrameBefore(open->start, start)) {
            return;  // frames never go back within a battle
        }
        if (open != nullptr) {
            Close(*open);
        }
        newest_ = (newest_ + 1) % kKeptWindows;
        open = &own_[newest_];
        *open = OwnWindow{};
        open->used = true;
        open->start = start;
    }
    if (open->closed) {
        return;  // closed early by the end of the battle
    }
    const int i = frame - start;
    open->consumed |= static_cast<std::uint16_t>(1u << i);
    open->comparedWhole = 0;  // compared over fewer frames than it now has
    for (int b = 0; b < kSessionMembers; ++b) {
        open->words[b][i] = words[b];
    }
    if (i == kDigestWindowFrames - 1) {
        Close(*open);
    }
    RetryWaiting();
}

void KeyDigestCheck::CloseOpen() {
    if (OwnWindow* open = Newest()) {
        Close(*open);
        RetryWaiting();
    }
}

bool KeyDigestCheck::TakeFresh() {
    const bool was = fresh_;
    fresh_ = false;
    return was;
}

int KeyDigestCheck::Latest(KeyDigestWindow* out, int max) const {
    int n = 0;
    for (int k = 0; k < kKeptWindows && n < max && newest_ >= 0; ++k) {
        const OwnWindow& w = own_[(newest_ - k + kKeptWindows) % kKeptWindows];
        if (!w.used) {
            break;
        }
        if (!w.closed) {
            continue;
        }
        out[n].start = w.start;
        out[n].consumed = w.consumed;
        for (int b = 0; b < kSessionMembers; ++b) {
            out[n].digests[b] = w.digests[b];
        }
        ++n;
    }
    return n;
}

KeyDigestCheck::Outcome KeyDigestCheck::Compare(int slot, const KeyDigestWindow& reported) {
    OwnWindow* w = Find(reported.start);
    if (w == nullptr) {
        const OwnWindow* newest = Newest();
        // Ahead of what this member has consumed: it waits; behind what it
        // keeps: it can never be compared.
        return newest == nullptr || FrameBefore(newest->start, reported.start) ? Outcome::kWait
                                                                               : Outcome::kNever;
    }
    if ((reported.consumed & ~w->consumed) != 0) {
        return w->closed ? Outcome::kNever : Outcome::kWait;
    }
    const bool same = w->closed && reported.consumed == w->consumed;
    std::uint8_t differ = 0;
    for (int b = 0; b < kSessionMembers; ++b) {
        if (b == ownBattler_) {
            continue;
        }
        const BattlerDigest mine =
            same ? w->digests[b] : DigestWords(w->start, reported.consumed, b, w->words[b]);
        if (mine != reported.digests[b]) {
            differ |= static_cast<std::uint8_t>(1u << b);
        }
    }
    if (reported.consumed == w->consumed && slot >= 0 && slot < kSessionMembers) {
        w->comparedWhole |= static_cast<std::uint8_t>(1u << slot);
    }
    if (differ != 0 && (!difference_.found || FrameBefore(reported.start, difference_.frame))) {
        difference_.found = true;
        difference_.frame = reported.start;
        difference_.battlers = differ;
        difference_.slot = slot;
    }
    return Outcome::kCompared;
}

void KeyDigestCheck::Keep(int slot, const KeyDigestWindow& reported) {
    Waiting* place = nullptr;
    for (Waiting& k : waiting_[slot]) {
        if (k.used && k.window.start == reported.start) {
            place = &k;  // a resend replaces what was kept
            break;
        }
        if (!k.used && place == nullptr) {
            place = &k;
        }
    }
    if (place == nullptr) {
        // All taken by reports ahead of this member: the one furthest ahead goes.
        place = &waiting_[slot][0];
        for (Waiting& k : waiting_[slot]) {
            if (FrameBefore(place->window.start, k.window.start)) {
                place = &k;
            }
        }
        if (!FrameBefore(reported.start, place->window.start)) {
            return;
        }
    }
    place->used = true;
    place->from = members_[slot];
    place->window = reported;
}

void KeyDigestCheck::Receive(int slot, const KeyDigestWindow& reported) {
    if (slot < 0 || slot >= kSessionMembers || members_[slot] == 0) {
        return;
    }
    if (Compare(slot, reported) == Outcome::kWait) {
        Keep(slot, reported);
    }
}

void KeyDigestCheck::NoteSilent(int slot, std::uint16_t frame, std::uint8_t battlers) {
    if (difference_.found) {
        return;
    }
    difference_.found = true;
    difference_.frame = frame;
    difference_.battlers = battlers;
    difference_.slot = slot;
    difference_.silent = true;
}

bool KeyDigestCheck::NewestComparedBy(int slot) const {
    return newest_ >= 0 && slot >= 0 && slot < kSessionMembers &&
           (own_[newest_].comparedWhole & (1u << slot)) != 0;
}

void KeyDigestCheck::RetryWaiting() {
    for (int slot = 0; slot < kSessionMembers; ++slot) {
        for (Waiting& k : waiting_[slot]) {
            if (!k.used) {
                continue;
            }
            if (k.from != members_[slot] || Compare(slot, k.window) != Outcome::kWait) {
                k.used = false;
            }
        }
    }
}

}  // namespace Sample
