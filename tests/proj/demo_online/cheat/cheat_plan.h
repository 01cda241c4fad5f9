// What the modified program alters in what it sends, chosen by the test
// through its environment:
//   QZ_CHEAT             hide, withhold or drop-own-slot (unset: nothing)
//   QZ_CHEAT_MEMBER      the account of the member the tampering aims at
//   QZ_CHEAT_FROM_FRAME  the game frame of an armed battle from which it
//                        tampers (0 unless set); it goes on to the end once begun
//   QZ_CHEAT_SENDS_DIGESTS  hide only: set, the host still sends its own key
//                        digests
// hide (a host): the aimed member and the other member are left out of
// each other's session snapshots; the host relays each one's key words to
// the other, flips a bit in those it relays to the aimed member, and sends
// no key digests (unless told to); every digest it hears it makes agree
// with its own, so that its own check does not end its match.
// withhold (a member): no key words to the aimed member, first-hand or as
// answers to its resend requests; the host gets them as before.
// drop-own-slot (a host): the aimed member's session snapshots leave out
// its own slot.
#pragma once

#include <cstdint>

namespace cheat {

enum class Mode { none, hide, withhold, drop_own_slot };

struct Plan {
    Mode mode = Mode::none;
    std::uint64_t member = 0;  // the aimed member's platform id
    std::uint16_t from_frame = 0;
    bool sends_digests = false;

    static Plan from_environment();
};

const char* mode_name(Mode mode);

}  // namespace cheat
