// The ASF header reader on files from the project's movie writer and on
// headers put together here from their objects: it names the WMV stream of
// a movie (also one whose stream properties sit in the header extension),
// tells a soundtrack and another codec's video from it, calls every cut,
// overrunning or bodiless header damaged, and never asks its source for a
// byte outside the file.
#include "platform/movie/asf_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/movie_files.h"
#include "tests/support/process_runner.h"
#include "tests/support/test_seed.h"

namespace {

using platform::movie::AsfHeaderInfo;
using platform::movie::AsfVerdict;
using platform::movie::fourcc_text;
using platform::movie::inspect_asf;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kHeaderGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                          0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr std::uint8_t kDataGuid[16] = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                        0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr std::uint8_t kStreamGuid[16] = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                          0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr std::uint8_t kExtensionGuid[16] = {0xB5, 0x03, 0xBF, 0x5F, 0x2E, 0xA9, 0xCF, 0x11,
                                             0x8E, 0xE3, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr std::uint8_t kExtendedStreamGuid[16] = {0xCB, 0xA5, 0xE6, 0x14, 0x72, 0xC6, 0x32, 0x43,
                                                  0x83, 0x99, 0xA9, 0x69, 0x52, 0x06, 0x5B, 0x5A};

// Memory that fails the test when asked for a byte outside it.
class BoundedSource final : public platform::movie::AsfSource {
public:
    explicit BoundedSource(const Bytes& b) : bytes(b) {}
    std::uint64_t size() const override { return bytes.size(); }
    bool read(std::uint64_t offset, std::uint8_t* out, std::size_t length) override {
        if (offset > bytes.size() || length > bytes.size() - offset) {
            ADD_FAILURE() << "read of " << length << " bytes at " << offset << " in "
                          << bytes.size();
            return false;
        }
        std::memcpy(out, bytes.data() + offset, length);
        bytesRead += length;
        return true;
    }
    const Bytes& bytes;
    std::uint64_t bytesRead = 0;
};

AsfHeaderInfo Inspect(const Bytes& bytes) {
    BoundedSource source(bytes);
    return inspect_asf(source);
}

void PutLe(Bytes& out, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) {
        out.push_back(std::uint8_t(value >> (8 * i)));
    }
}

std::uint64_t GetLe(const Bytes& in, std::size_t at, int count) {
    std::uint64_t v = 0;
    for (int i = 0; i < count; ++i) {
        v |= std::uint64_t(in.at(at + i)) << (8 * i);
    }
    return v;
}

Bytes Object(const std::uint8_t (&guid)[16], const Bytes& body) {
    Bytes out(guid, guid + 16);
    PutLe(out, 24 + body.size(), 8);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A header object holding `objects`, then a data object with no packets.
Bytes File(const std::vector<Bytes>& objects) {
    Bytes body;
    PutLe(body, objects.size(), 4);
    body.push_back(1);
    body.push_back(2);
    for (const Bytes& o : objects) {
        body.insert(body.end(), o.begin(), o.end());
    }
    Bytes file = Object(kHeaderGuid, body);
    Bytes data(16, 0);  // file id
    PutLe(data, 0, 8);  // packet count
    data.push_back(1);
    data.push_back(1);
    const Bytes dataObject = Object(kDataGuid, data);
    file.insert(file.end(), dataObject.begin(), dataObject.end());
    return file;
}

// The objects directly inside a file's header object.
std::vector<Bytes> HeaderObjects(const Bytes& file) {
    std::vector<Bytes> objects;
    const std::uint64_t end = GetLe(file, 16, 8);
    for (std::uint64_t at = 30; at < end;) {
        const std::uint64_t size = GetLe(file, at + 16, 8);
        objects.emplace_back(file.begin() + long(at), file.begin() + long(at + size));
        at += size;
    }
    return objects;
}

bool IsStreamProperties(const Bytes& object) {
    return std::memcmp(object.data(), kStreamGuid, 16) == 0;
}

// An extended stream properties object with one stream name and one payload
// extension system, carrying `stream` (a whole stream properties object).
Bytes ExtendedStream(const Bytes& stream) {
    Bytes body(60, 0);
    PutLe(body, 1, 2);  // stream names
    PutLe(body, 1, 2);  // payload extension systems
    PutLe(body, 0, 2);  // language index
    PutLe(body, 4, 2);
    body.insert(body.end(), {'v', 0, 'd', 0});
    body.insert(body.end(), 16, 0xAB);  // extension system GUID
    PutLe(body, 2, 2);
    PutLe(body, 3, 4);
    body.insert(body.end(), {1, 2, 3});
    body.insert(body.end(), stream.begin(), stream.end());
    return Object(kExtendedStreamGuid, body);
}

Bytes HeaderExtension(const std::vector<Bytes>& objects) {
    Bytes body(16, 0);
    PutLe(body, 6, 2);
    Bytes inner;
    for (const Bytes& o : objects) {
        inner.insert(inner.end(), o.begin(), o.end());
    }
    PutLe(body, inner.size(), 4);
    body.insert(body.end(), inner.begin(), inner.end());
    return Object(kExtensionGuid, body);
}

class AsfHeaderFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new qz_test::TempDir();
        const struct {
            const char* name;
            const char* options;
        } files[] = {
            {"video.wmv", ""},
            {"both.wmv", "--audio"},
            {"sound.wmv", "--sound-only"},
            {"mpeg4.wmv", "--codec mpeg4"},
        };
        for (const auto& f : files) {
            std::string log;
            ASSERT_TRUE(qz_test::WriteMovieWithOptions(dir->path() + "/" + f.name, f.options, &log))
                << f.name << ": " << log;
        }
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static Bytes Read(const char* name) {
        std::ifstream in(dir->path() + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static inline qz_test::TempDir* dir = nullptr;
};

TEST_F(AsfHeaderFiles, TheWritersFilesAreToldApartByTheirStreams) {
    const struct {
        const char* name;
        AsfVerdict verdict;
        std::uint32_t streams;
        bool wmv2;
    } cases[] = {
        {"video.wmv", AsfVerdict::wmv_video, 1, true},
        {"both.wmv", AsfVerdict::wmv_video, 2, true},
        {"sound.wmv", AsfVerdict::no_video, 1, false},
        {"mpeg4.wmv", AsfVerdict::other_video, 1, false},
    };
    for (const auto& c : cases) {
        const Bytes file = Read(c.name);
        BoundedSource source(file);
        const AsfHeaderInfo info = inspect_asf(source);
        EXPECT_EQ(c.verdict, info.verdict) << c.name;
        EXPECT_EQ(c.streams, info.streamCount) << c.name;
        if (c.verdict != AsfVerdict::no_video) {
            EXPECT_EQ(c.wmv2, fourcc_text(info.videoCodec) == "WMV2")
                << c.name << ": " << fourcc_text(info.videoCodec);
        }
        // Heads and stream bodies only, never the packets.
        EXPECT_LE(source.bytesRead, GetLe(file, 16, 8) + 24) << c.name;
        // The same answer from the file itself.
        const AsfHeaderInfo fromFile =
            platform::movie::inspect_asf_file(dir->path() + "/" + c.name);
        EXPECT_EQ(info.verdict, fromFile.verdict) << c.name;
        EXPECT_EQ(info.videoCodec, fromFile.videoCodec) << c.name;
    }
    EXPECT_EQ(AsfVerdict::unreadable,
              platform::movie::inspect_asf_file(dir->path() + "/missing.wmv").verdict);
    EXPECT_EQ(AsfVerdict::unreadable, platform::movie::inspect_asf_file(dir->path()).verdict);
}

TEST_F(AsfHeaderFiles, AWmvStreamDescribedOnlyInTheHeaderExtensionIsFound) {
    std::vector<Bytes> objects;
    Bytes stream;
    for (Bytes& o : HeaderObjects(Read("video.wmv"))) {
        if (IsStreamProperties(o)) {
            stream = o;
        } else {
            objects.push_back(o);
        }
    }
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(AsfVerdict::no_video, Inspect(File(objects)).verdict) << "the stream taken out";

    objects.push_back(HeaderExtension({Object(kDataGuid, Bytes(8, 0)), ExtendedStream(stream)}));
    const AsfHeaderInfo info = Inspect(File(objects));
    EXPECT_EQ(AsfVerdict::wmv_video, info.verdict);
    EXPECT_EQ("WMV2", fourcc_text(info.videoCodec));
    // Outside a header extension the extended object is not looked into.
    objects.back() = ExtendedStream(stream);
    EXPECT_EQ(AsfVerdict::no_video, Inspect(File(objects)).verdict);
}

TEST_F(AsfHeaderFiles, CutShortOverrunningAndBodilessHeadersAreDamaged) {
    const Bytes whole = Read("both.wmv");
    const std::uint64_t headerEnd = GetLe(whole, 16, 8);
    // Every cut up to the data object's head: not ASF until the header's
    // GUID is whole, damaged after.
    for (std::size_t length = 0; length < headerEnd + 24; ++length) {
        const Bytes cut(whole.begin(), whole.begin() + long(length));
        const AsfVerdict want = length < 16 ? AsfVerdict::not_asf : AsfVerdict::damaged;
        ASSERT_EQ(want, Inspect(cut).verdict) << "cut at " << length;
    }
    const unsigned seed = qz_test::TestSeed("ASF header then noise");
    std::mt19937 random(seed);
    Bytes noise(whole.begin(), whole.begin() + long(headerEnd));
    for (int i = 0; i < 4096; ++i) {
        noise.push_back(std::uint8_t(random()));
    }
    EXPECT_EQ(AsfVerdict::damaged, Inspect(noise).verdict) << "no data object after the header";

    std::vector<Bytes> objects = HeaderObjects(whole);
    std::size_t streamAt = 0;
    while (!IsStreamProperties(objects[streamAt])) {
        ++streamAt;
    }
    auto withStream = [&](const Bytes& stream) {
        std::vector<Bytes> changed = objects;
        changed[streamAt] = stream;
        return File(changed);
    };
    auto setLe = [](Bytes b, std::size_t at, std::uint64_t value, int count) {
        for (int i = 0; i < count; ++i) {
            b.at(at + i) = std::uint8_t(value >> (8 * i));
        }
        return b;
    };
    const Bytes stream = objects[streamAt];
    const Bytes good = File(objects);
    ASSERT_EQ(AsfVerdict::wmv_video, Inspect(good).verdict);
    const struct {
        const char* what;
        Bytes file;
    } damaged[] = {
        {"header size past the file", setLe(good, 16, good.size() + 1, 8)},
        {"header size below its head", setLe(good, 16, 29, 8)},
        {"an object of size 0", setLe(good, 30 + 16, 0, 8)},
        {"an object past the header", setLe(good, 30 + 16, good.size(), 8)},
        {"type data past the stream object", withStream(setLe(stream, 24 + 40, 1u << 20, 4))},
        {"error data past the stream object", withStream(setLe(stream, 24 + 44, 0xFFFFFFFFu, 4))},
        {"bitmap header past the type data", withStream(setLe(stream, 24 + 54 + 9, 0xFFFF, 2))},
        {"bitmap header under 40 bytes", withStream(setLe(stream, 24 + 54 + 9, 39, 2))},
        {"a stream object without its body", withStream(Object(kStreamGuid, Bytes(53, 0)))},
        {"an extension larger than its object",
         File({HeaderExtension({stream}), setLe(HeaderExtension({}), 24 + 18, 1, 4)})},
        {"a stream name past the extended object",
         File({HeaderExtension({setLe(ExtendedStream(stream), 24 + 66, 0xFFFF, 2)})})},
        {"a payload system past the extended object",
         File({HeaderExtension({setLe(ExtendedStream(stream), 24 + 90, 0xFFFFFFFFu, 4)})})},
        {"data object GUID changed", setLe(good, std::size_t(GetLe(good, 16, 8)), 0, 1)},
    };
    for (const auto& d : damaged) {
        const AsfHeaderInfo info = Inspect(d.file);
        EXPECT_EQ(AsfVerdict::damaged, info.verdict) << d.what;
    }
    // The extension and the names as built are whole: only the changes above
    // damage them.
    EXPECT_EQ(AsfVerdict::wmv_video,
              Inspect(File({HeaderExtension({ExtendedStream(stream)})})).verdict);
}

TEST(AsfHeaderBytes, OtherFilesAreNotAsfAndAnyByteChangeIsReadWithinTheFile) {
    EXPECT_EQ(AsfVerdict::not_asf, Inspect(Bytes()).verdict);
    EXPECT_EQ(AsfVerdict::not_asf, Inspect(Bytes(4096, 0)).verdict);
    const std::string text = "this is not a movie\n";
    EXPECT_EQ(AsfVerdict::not_asf, Inspect(Bytes(text.begin(), text.end())).verdict);
    EXPECT_EQ(AsfVerdict::not_asf, platform::movie::inspect_asf_bytes(nullptr, 10).verdict);

    // A header of three streams, every byte of it changed in turn: whatever
    // the verdict, no read leaves the file (BoundedSource fails the test).
    Bytes stream(24 + 54 + 11 + 40, 0);
    std::memcpy(stream.data(), kStreamGuid, 16);
    const unsigned seed = qz_test::TestSeed("ASF header byte changes");
    std::mt19937 random(seed);
    Bytes body(stream.begin() + 24, stream.end());
    const Bytes file = File({Object(kStreamGuid, body), HeaderExtension({ExtendedStream(stream)})});
    for (std::size_t at = 0; at < file.size(); ++at) {
        Bytes changed = file;
        changed[at] = std::uint8_t(random());
        Inspect(changed);
    }
}

}  // namespace
