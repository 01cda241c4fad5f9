// Compiled script images for tests: source text through the build's own
// compiler (sq_compilebuffer, sq_writeclosure), files read whole, and an
// image read back into a VM (sq_readclosure).
#pragma once

#include <squirrel.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace script_test {

inline SQInteger AppendTo(SQUserPointer user, SQUserPointer data, SQInteger size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(user);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
    return size;
}

// Empty when the source does not compile. With `debugInfo` the code carries
// line instructions, as images from the command-line compiler's -d do.
inline std::vector<std::uint8_t> CompileImage(const std::string& source, bool debugInfo = false) {
    HSQUIRRELVM v = sq_open(256);
    sq_enabledebuginfo(v, debugInfo ? SQTrue : SQFalse);
    std::vector<std::uint8_t> image;
    if (SQ_SUCCEEDED(sq_compilebuffer(v, source.c_str(), static_cast<SQInteger>(source.size()),
                                      "test.nut", SQTrue))) {
        sq_writeclosure(v, &AppendTo, &image);
    }
    sq_close(v);
    return image;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads `image` into `v` with sq_readclosure: true, and the closure on top of
// the stack, when the VM takes it.
inline bool ReadImage(HSQUIRRELVM v, const std::vector<std::uint8_t>& image) {
    struct Reader {
        const std::vector<std::uint8_t>* bytes;
        std::size_t at = 0;
        static SQInteger Read(SQUserPointer user, SQUserPointer dest, SQInteger size) {
            auto* r = static_cast<Reader*>(user);
            const std::size_t n = std::min<std::size_t>(size, r->bytes->size() - r->at);
            if (n == 0) {
                return -1;
            }
            std::memcpy(dest, r->bytes->data() + r->at, n);
            r->at += n;
            return SQInteger(n);
        }
    } reader{&image};
    return SQ_SUCCEEDED(sq_readclosure(v, &Reader::Read, &reader));
}

}  // namespace script_test
