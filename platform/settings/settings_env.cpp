#include "platform/settings/settings.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::settings {

std::optional<std::string> read_string(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    return std::string(text);
}

std::optional<std::uint32_t> read_number(const char* name) {
    const std::optional<std::string> text = read_string(name);
    if (!text) {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long value = std::strtoul(text->c_str(), &end, 10);
    if (end == text->c_str() || *end != '\0' || value > 0xFFFFFFFFul) {
        return std::nullopt;
    }
    return std::uint32_t(value);
}

bool read_flag(const char* name) {
    return read_string(name).has_value();
}

std::string variable_name(const char* key, const char* value) {
    const char* last = std::strrchr(key, '\\');
    std::string name = "QZ_";
    for (const char* p = last ? last + 1 : key; *p; ++p) {
        name += char(std::toupper(static_cast<unsigned char>(*p)));
    }
    name += '_';
    for (const char* p = value; *p; ++p) {
        name += char(std::toupper(static_cast<unsigned char>(*p)));
    }
    return name;
}

std::optional<std::uint32_t> read_dword(const char* key, const char* value) {
    const std::optional<std::string> text = read_string(variable_name(key, value).c_str());
    if (!text) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text->c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return std::uint32_t(v);
}

}  // namespace platform::settings
