// Telling an ASF file (Windows Media .wmv, .wma, .asf) by its first bytes:
// every one starts with the header object, whose 16-byte GUID is
// 75B22630-668E-11CF-A6D9-00AA0062CE6C. Reading 16 bytes is cheap enough for
// the game thread, so a file that cannot be a movie is refused before any
// stream starts. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::movie {

constexpr std::size_t kAsfSignatureSize = 16;

// True when the bytes start with the ASF header object's GUID (as stored:
// its first three fields little-endian).
bool is_asf_signature(const std::uint8_t* bytes, std::size_t length);
// True when `path` is a regular file that starts with that GUID; false for a
// missing, unreadable or shorter file.
bool file_has_asf_signature(const std::string& path);

}  // namespace platform::movie
