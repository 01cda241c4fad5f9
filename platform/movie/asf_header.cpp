#include "platform/movie/asf_header.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/file/file.h"

namespace platform::movie {
namespace {

using Guid = std::array<std::uint8_t, kAsfGuidSize>;

// GUIDs as stored: their first three fields little-endian.
constexpr Guid kHeaderObject = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kDataObject = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                              0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kStreamProperties = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                    0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kHeaderExtension = {0xB5, 0x03, 0xBF, 0x5F, 0x2E, 0xA9, 0xCF, 0x11,
                                   0x8E, 0xE3, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kExtendedStreamProperties = {0xCB, 0xA5, 0xE6, 0x14, 0x72, 0xC6, 0x32, 0x43,
                                            0x83, 0x99, 0xA9, 0x69, 0x52, 0x06, 0x5B, 0x5A};
constexpr Guid kVideoMedia = {0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11,
                              0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};

// Every object starts with its GUID and its whole size (head included).
constexpr std::uint64_t kObjectHead = 24;
// The header object's head, its object count and two reserved bytes.
constexpr std::uint64_t kHeaderObjectHead = 30;
// Stream properties body before its type-specific data: stream type, error
// correction type, time offset, the two data lengths, flags, reserved.
constexpr std::uint64_t kStreamPropertiesFixed = 54;
constexpr std::uint64_t kTypeLengthAt = 40;
constexpr std::uint64_t kErrorCorrectionLengthAt = 44;
// Video type-specific data: encoded width and height, reserved flags and
// the format data size, then the bitmap header with the codec at byte 16.
constexpr std::uint64_t kVideoInfoFixed = 11;
constexpr std::uint64_t kFormatSizeAt = 9;
constexpr std::uint64_t kBitmapHeaderSize = 40;
constexpr std::uint64_t kCompressionAt = 16;
// Header extension body before its objects: reserved GUID, reserved 16-bit
// field, the 32-bit size of the objects.
constexpr std::uint64_t kHeaderExtensionFixed = 22;
// Extended stream properties before its stream names: times, rates and
// sizes, flags, stream number, language, frame time, then the counts of
// stream names and payload extension systems.
constexpr std::uint64_t kExtendedStreamFixed = 64;
constexpr std::uint64_t kNameCountAt = 60;
constexpr std::uint64_t kPayloadCountAt = 62;
// Stream name: language index, name length. Payload extension system: its
// GUID, data size, info length.
constexpr std::uint64_t kStreamNameHead = 4;
constexpr std::uint64_t kPayloadSystemHead = 22;
// The one body read whole; real ones are tens of bytes and the codec's data.
constexpr std::uint64_t kMaxStreamPropertiesBody = 64 * 1024;

std::uint32_t FourCc(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

// The codecs the movie backend has a decoder for.
bool IsWmv(std::uint32_t code) {
    return code == FourCc('W', 'M', 'V', '1') || code == FourCc('W', 'M', 'V', '2') ||
           code == FourCc('W', 'M', 'V', '3') || code == FourCc('W', 'V', 'C', '1');
}

std::uint64_t Le(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v |= std::uint64_t(p[i]) << (8 * i);
    }
    return v;
}

bool SameGuid(const std::uint8_t* p, const Guid& guid) {
    return std::memcmp(p, guid.data(), guid.size()) == 0;
}

// One pass over the header. Every read is checked against the range of the
// object that holds it before the source is asked.
class HeaderWalk {
public:
    explicit HeaderWalk(AsfSource& s) : source(s) {}

    AsfHeaderInfo Run();

private:
    bool Read(std::uint64_t offset, std::uint64_t end, std::uint8_t* out, std::uint64_t length);
    // The head of the object at `at`, which must end by `end`.
    bool Head(std::uint64_t at, std::uint64_t end, Guid* guid, std::uint64_t* size);
    void Objects(std::uint64_t begin, std::uint64_t end, bool inExtension);
    void HeaderExtension(std::uint64_t body, std::uint64_t end);
    void ExtendedStreamProperties(std::uint64_t body, std::uint64_t end);
    void StreamProperties(std::uint64_t body, std::uint64_t end);
    void Damaged() { damaged = true; }

    AsfSource& source;
    bool damaged = false;
    bool readFailed = false;
    AsfHeaderInfo info;
    bool sawVideo = false;
    bool sawWmv = false;
};

bool HeaderWalk::Read(std::uint64_t offset, std::uint64_t end, std::uint8_t* out,
                      std::uint64_t length) {
    if (damaged || readFailed) {
        return false;
    }
    end = std::min(end, source.size());
    if (offset > end || length > end - offset) {
        Damaged();
        return false;
    }
    if (!source.read(offset, out, std::size_t(length))) {
        readFailed = true;
        return false;
    }
    return true;
}

bool HeaderWalk::Head(std::uint64_t at, std::uint64_t end, Guid* guid, std::uint64_t* size) {
    std::uint8_t head[kObjectHead];
    if (!Read(at, end, head, kObjectHead)) {
        return false;
    }
    std::memcpy(guid->data(), head, kAsfGuidSize);
    *size = Le(head + kAsfGuidSize, 8);
    if (*size < kObjectHead || *size > end - at) {
        Damaged();
        return false;
    }
    return true;
}

// Each object takes at least its head, so the loop ends within
// (end - begin) / 24 turns.
void HeaderWalk::Objects(std::uint64_t begin, std::uint64_t end, bool inExtension) {
    std::uint64_t at = begin;
    while (at < end) {
        Guid guid;
        std::uint64_t size = 0;
        if (!Head(at, end, &guid, &size)) {
            return;
        }
        const std::uint64_t body = at + kObjectHead;
        if (guid == kStreamProperties) {
            StreamProperties(body, at + size);
        } else if (guid == kHeaderExtension && !inExtension) {
            HeaderExtension(body, at + size);
        } else if (guid == kExtendedStreamProperties && inExtension) {
            ExtendedStreamProperties(body, at + size);
        }
        if (damaged || readFailed) {
            return;
        }
        at += size;
    }
}

void HeaderWalk::HeaderExtension(std::uint64_t body, std::uint64_t end) {
    std::uint8_t fixed[kHeaderExtensionFixed];
    if (!Read(body, end, fixed, sizeof fixed)) {
        return;
    }
    const std::uint64_t objects = body + kHeaderExtensionFixed;
    const std::uint64_t length = Le(fixed + 18, 4);
    if (length > end - objects) {
        Damaged();
        return;
    }
    Objects(objects, objects + length, true);
}

void HeaderWalk::ExtendedStreamProperties(std::uint64_t body, std::uint64_t end) {
    std::uint8_t fixed[kExtendedStreamFixed];
    if (!Read(body, end, fixed, sizeof fixed)) {
        return;
    }
    const auto names = std::uint32_t(Le(fixed + kNameCountAt, 2));
    const auto systems = std::uint32_t(Le(fixed + kPayloadCountAt, 2));
    std::uint64_t at = body + kExtendedStreamFixed;
    for (std::uint32_t i = 0; i < names; ++i) {
        std::uint8_t head[kStreamNameHead];
        if (!Read(at, end, head, sizeof head)) {
            return;
        }
        at += kStreamNameHead + Le(head + 2, 2);
    }
    for (std::uint32_t i = 0; i < systems; ++i) {
        std::uint8_t head[kPayloadSystemHead];
        if (!Read(at, end, head, sizeof head)) {
            return;
        }
        at += kPayloadSystemHead + Le(head + 18, 4);
    }
    if (at > end) {
        Damaged();
        return;
    }
    // What is left is the stream's own properties object, when it has one.
    if (at < end) {
        Guid guid;
        std::uint64_t size = 0;
        if (Head(at, end, &guid, &size) && guid == kStreamProperties) {
            StreamProperties(at + kObjectHead, at + size);
        }
    }
}

void HeaderWalk::StreamProperties(std::uint64_t body, std::uint64_t end) {
    const std::uint64_t length = end - body;
    if (length < kStreamPropertiesFixed || length > kMaxStreamPropertiesBody) {
        Damaged();
        return;
    }
    std::vector<std::uint8_t> bytes(length);
    if (!Read(body, end, bytes.data(), length)) {
        return;
    }
    const std::uint64_t typeLength = Le(&bytes[kTypeLengthAt], 4);
    const std::uint64_t correctionLength = Le(&bytes[kErrorCorrectionLengthAt], 4);
    if (typeLength + correctionLength > length - kStreamPropertiesFixed) {
        Damaged();
        return;
    }
    info.streamCount += 1;
    if (!SameGuid(bytes.data(), kVideoMedia)) {
        return;
    }
    const std::uint8_t* type = &bytes[kStreamPropertiesFixed];
    if (typeLength < kVideoInfoFixed) {
        Damaged();
        return;
    }
    const std::uint64_t formatLength = Le(type + kFormatSizeAt, 2);
    if (formatLength < kBitmapHeaderSize || formatLength > typeLength - kVideoInfoFixed) {
        Damaged();
        return;
    }
    const auto codec = std::uint32_t(Le(type + kVideoInfoFixed + kCompressionAt, 4));
    if (!sawVideo) {
        sawVideo = true;
        info.videoCodec = codec;
    }
    if (!sawWmv && IsWmv(codec)) {
        sawWmv = true;
        info.videoCodec = codec;
    }
}

AsfHeaderInfo HeaderWalk::Run() {
    const std::uint64_t size = source.size();
    std::uint8_t head[kHeaderObjectHead] = {};
    const std::uint64_t got = std::min<std::uint64_t>(size, kHeaderObjectHead);
    if (got > 0 && !source.read(0, head, std::size_t(got))) {
        info.verdict = AsfVerdict::unreadable;
        return info;
    }
    // A file cut inside the header object's GUID is as much a stranger as
    // any other; one cut after it is a damaged ASF file.
    if (got < kAsfGuidSize || !SameGuid(head, kHeaderObject)) {
        info.verdict = AsfVerdict::not_asf;
        return info;
    }
    const std::uint64_t headerSize = got < kHeaderObjectHead ? 0 : Le(head + kAsfGuidSize, 8);
    if (headerSize < kHeaderObjectHead || headerSize > size) {
        Damaged();
    } else {
        Objects(kHeaderObjectHead, headerSize, false);
        // The data object follows the header at once.
        Guid data;
        std::uint64_t dataSize = 0;
        std::uint8_t dataHead[kObjectHead];
        if (Read(headerSize, size, dataHead, kObjectHead)) {
            std::memcpy(data.data(), dataHead, kAsfGuidSize);
            dataSize = Le(dataHead + kAsfGuidSize, 8);
            if (data != kDataObject || dataSize < kObjectHead) {
                Damaged();
            }
        }
    }
    if (readFailed) {
        info.verdict = AsfVerdict::unreadable;
    } else if (damaged) {
        info.verdict = AsfVerdict::damaged;
    } else if (sawWmv) {
        info.verdict = AsfVerdict::wmv_video;
    } else if (sawVideo) {
        info.verdict = AsfVerdict::other_video;
    } else {
        info.verdict = AsfVerdict::no_video;
    }
    return info;
}

class MemorySource final : public AsfSource {
public:
    MemorySource(const std::uint8_t* b, std::size_t n) : bytes(b), length(n) {}
    std::uint64_t size() const override { return length; }
    bool read(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
        if (offset > length || n > length - offset) {
            return false;
        }
        std::memcpy(out, bytes + offset, n);
        return true;
    }

private:
    const std::uint8_t* bytes;
    std::size_t length;
};

class FileSource final : public AsfSource {
public:
    FileSource(std::FILE* f, std::uint64_t n) : file(f), length(n) {}
    std::uint64_t size() const override { return length; }
    bool read(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
        return ::fseeko(file, off_t(offset), SEEK_SET) == 0 && std::fread(out, 1, n, file) == n;
    }

private:
    std::FILE* file;
    std::uint64_t length;
};

}  // namespace

AsfHeaderInfo inspect_asf(AsfSource& source) {
    return HeaderWalk(source).Run();
}

AsfHeaderInfo inspect_asf_bytes(const std::uint8_t* bytes, std::size_t length) {
    MemorySource source(bytes, bytes ? length : 0);
    return inspect_asf(source);
}

AsfHeaderInfo inspect_asf_file(const std::string& path) {
    int err = 0;
    std::FILE* f = file::open_regular_for_read(path, &err);
    AsfHeaderInfo info;
    info.verdict = AsfVerdict::unreadable;
    if (f == nullptr) {
        return info;
    }
    off_t end = -1;
    if (::fseeko(f, 0, SEEK_END) == 0) {
        end = ::ftello(f);
    }
    if (end >= 0) {
        FileSource source(f, std::uint64_t(end));
        info = inspect_asf(source);
    }
    std::fclose(f);
    return info;
}

std::string fourcc_text(std::uint32_t code) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const auto c = char((code >> (8 * i)) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

}  // namespace platform::movie
