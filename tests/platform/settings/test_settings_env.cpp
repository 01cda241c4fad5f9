// Settings read from the environment: an empty variable counts as unset, a
// number is whole and decimal and fits 32 bits, and a registry value keeps
// its own name and reading (hex allowed).
#include "platform/settings/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr const char* kName = "QZ_TEST_SETTING";

// Sets (or, for nullptr, unsets) the variable for one case; unset after.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() { unsetenv(name_); }

private:
    const char* name_;
};

struct Case {
    const char* text;  // nullptr: unset
    std::optional<std::string> string;
    std::optional<std::uint32_t> number;
    bool flag;
};

TEST(SettingsEnv, StringNumberAndFlagReadTheVariableByItsOwnName) {
    const Case cases[] = {
        {nullptr, std::nullopt, std::nullopt, false},
        {"", std::nullopt, std::nullopt, false},
        {"0", "0", 0u, true},
        {"12", "12", 12u, true},
        {"4294967295", "4294967295", 4294967295u, true},
        {"4294967296", "4294967296", std::nullopt, true},
        {"12x", "12x", std::nullopt, true},
        {"0x10", "0x10", std::nullopt, true},
        {"abc", "abc", std::nullopt, true},
        {"off", "off", std::nullopt, true},
    };
    for (const Case& c : cases) {
        const ScopedVariable variable(kName, c.text);
        const std::string shown = c.text ? '"' + std::string(c.text) + '"' : "unset";
        EXPECT_EQ(platform::settings::read_string(kName), c.string) << shown;
        EXPECT_EQ(platform::settings::read_number(kName), c.number) << shown;
        EXPECT_EQ(platform::settings::read_flag(kName), c.flag) << shown;
    }
}

TEST(SettingsEnv, ARegistryValueIsReadFromItsVariableAsDecimalOrHex) {
    EXPECT_EQ(platform::settings::variable_name("Software\\Microsoft\\XACT", "DebugEngine"),
              "QZ_XACT_DEBUGENGINE");
    const struct {
        const char* text;
        std::optional<std::uint32_t> dword;
    } cases[] = {
        {nullptr, std::nullopt}, {"", std::nullopt},   {"7", 7u},
        {"0x1F", 31u},           {"7x", std::nullopt}, {"0x100000000", std::nullopt},
    };
    for (const auto& c : cases) {
        const ScopedVariable variable("QZ_XACT_DEBUGENGINE", c.text);
        EXPECT_EQ(platform::settings::read_dword("Software\\Microsoft\\XACT", "DebugEngine"),
                  c.dword)
            << (c.text ? c.text : "unset");
    }
}

}  // namespace
