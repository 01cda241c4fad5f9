#include "tests/proj/demo_online/cheat/cheat_plan.h"

#include <string>

#include "platform/online/online_ids.h"
#include "platform/settings/settings.h"

namespace cheat {

Plan Plan::from_environment() {
    Plan plan;
    const std::string mode = platform::settings::read_string("QZ_CHEAT").value_or("");
    plan.mode = mode == "hide"            ? Mode::hide
                : mode == "withhold"      ? Mode::withhold
                : mode == "drop-own-slot" ? Mode::drop_own_slot
                                          : Mode::none;
    if (const auto account = platform::settings::read_number("QZ_CHEAT_MEMBER")) {
        plan.member = platform::online::individual_id(*account);
    }
    plan.from_frame = static_cast<std::uint16_t>(
        platform::settings::read_number("QZ_CHEAT_FROM_FRAME").value_or(0));
    plan.sends_digests = platform::settings::read_flag("QZ_CHEAT_SENDS_DIGESTS");
    return plan;
}

const char* mode_name(Mode mode) {
    switch (mode) {
        case Mode::hide:
            return "hide";
        case Mode::withhold:
            return "withhold";
        case Mode::drop_own_slot:
            return "drop-own-slot";
        case Mode::none:
            break;
    }
    return "none";
}

}  // namespace cheat
