// libFuzzer target: the ASF header reader on arbitrary bytes, as a movie
// file's first bytes. It may ask its source only for bytes inside the
// input, and each of them at most once (the reads of the object heads and
// bodies never overlap), and its verdict must agree with the codec it names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/movie/asf_header.h"

namespace {

class CheckedSource final : public platform::movie::AsfSource {
public:
    CheckedSource(const std::uint8_t* b, std::size_t n) : bytes(b), length(n) {}
    std::uint64_t size() const override { return length; }
    bool read(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
        if (offset > length || n > length - offset) {
            std::abort();  // a read the reader should have refused itself
        }
        bytesRead += n;
        if (bytesRead > length) {
            std::abort();  // some byte was read twice
        }
        std::memcpy(out, bytes + offset, n);
        return true;
    }

private:
    const std::uint8_t* bytes;
    std::size_t length;
    std::uint64_t bytesRead = 0;
};

bool IsWmvName(const std::string& codec) {
    return codec == "WMV1" || codec == "WMV2" || codec == "WMV3" || codec == "WVC1";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::movie::AsfVerdict;
    CheckedSource source(data, size);
    const platform::movie::AsfHeaderInfo info = platform::movie::inspect_asf(source);
    const std::string codec = platform::movie::fourcc_text(info.videoCodec);
    switch (info.verdict) {
        case AsfVerdict::wmv_video:
            if (!IsWmvName(codec) || info.streamCount == 0) {
                std::abort();
            }
            break;
        case AsfVerdict::other_video:
            if (IsWmvName(codec) || info.streamCount == 0) {
                std::abort();
            }
            break;
        case AsfVerdict::unreadable:
            std::abort();  // memory never fails a read
        default:
            break;
    }
    return 0;
}
