#include "platform/movie/asf_signature.h"

#include <cstdio>
#include <cstring>

#include "platform/file/file.h"

namespace platform::movie {
namespace {

constexpr std::uint8_t kAsfHeaderGuid[kAsfSignatureSize] = {
    0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C,
};

}  // namespace

bool is_asf_signature(const std::uint8_t* bytes, std::size_t length) {
    return bytes != nullptr && length >= kAsfSignatureSize &&
           std::memcmp(bytes, kAsfHeaderGuid, kAsfSignatureSize) == 0;
}

bool file_has_asf_signature(const std::string& path) {
    int err = 0;
    std::FILE* f = file::open_regular_for_read(path, &err);
    if (f == nullptr) {
        return false;
    }
    std::uint8_t head[kAsfSignatureSize] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return is_asf_signature(head, got);
}

}  // namespace platform::movie
