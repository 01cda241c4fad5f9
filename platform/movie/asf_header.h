// Reading an ASF file's header (Windows Media .wmv, .wma, .asf) before any
// stream starts: the header object and the stream properties objects in it
// (also those embedded in the header extension's extended stream
// properties) name each stream's type and, for video, its codec (the
// fourcc of the stream's bitmap header). Only object heads and the few
// bodies it needs are read, each read bounded by the object holding it, so
// a large or hostile header costs little and is never read past. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::movie {

constexpr std::size_t kAsfGuidSize = 16;

// Where the bytes come from: a file, or memory in tests and the fuzzer.
class AsfSource {
public:
    virtual ~AsfSource() = default;
    virtual std::uint64_t size() const = 0;
    // Reads `length` bytes at `offset`; only asked for ranges inside size().
    // False on a read error.
    virtual bool read(std::uint64_t offset, std::uint8_t* out, std::size_t length) = 0;
};

enum class AsfVerdict {
    wmv_video,    // a video stream coded WMV1, WMV2, WMV3 or WVC1
    not_asf,      // no ASF header object at the start
    damaged,      // an object's size runs outside its holder, a body is
                  // short, or no data object follows the header
    no_video,     // streams, but none of them video
    other_video,  // video, but none of it in a WMV codec
    unreadable,   // the file could not be opened or read
};

struct AsfHeaderInfo {
    AsfVerdict verdict = AsfVerdict::damaged;
    // The fourcc of the WMV stream (wmv_video) or of the first video stream
    // (other_video), as stored: its first character in the low byte.
    std::uint32_t videoCodec = 0;
    std::uint32_t streamCount = 0;
};

AsfHeaderInfo inspect_asf(AsfSource& source);
AsfHeaderInfo inspect_asf_bytes(const std::uint8_t* bytes, std::size_t length);
// unreadable when `path` is not a regular file that can be read.
AsfHeaderInfo inspect_asf_file(const std::string& path);

// The fourcc as text ("WMV2"); unprintable bytes become '?'.
std::string fourcc_text(std::uint32_t code);

}  // namespace platform::movie
