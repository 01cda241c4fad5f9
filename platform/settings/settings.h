// Machine settings, read from the environment: the only code that calls
// getenv (scripts/check-layout.sh holds that; tests may read their own).
// A setting has its own variable name (QZ_RENDER_SKIPS, QZ_ONLINE_NAME, ...);
// a registry value stands for QZ_<last key part>_<value name>, upper case,
// e.g. ("Software\\Microsoft\\XACT", "DebugEngine") -> QZ_XACT_DEBUGENGINE.
// Any thread; nothing is cached, so tests can set the variable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::settings {

// The variable's text; nothing when it is unset or empty (an empty variable
// counts as unset everywhere).
std::optional<std::string> read_string(const char* name);

// A whole decimal number up to 4294967295; nothing when the variable is
// unset, empty or not such a number.
std::optional<std::uint32_t> read_number(const char* name);

// On when the variable is set to anything but "".
bool read_flag(const char* name);

// The environment variable that stands for the registry value.
std::string variable_name(const char* key, const char* value);

// The value as an unsigned number (decimal, or hex with 0x), or nothing when
// the variable is absent or not a number (as a missing registry value).
std::optional<std::uint32_t> read_dword(const char* key, const char* value);

}  // namespace platform::settings
