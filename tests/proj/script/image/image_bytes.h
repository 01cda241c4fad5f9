// Byte edits on compiled script images for the image-check tests: finding a
// pattern, writing little-endian values, and finding or rewriting one 8-byte
// instruction (i32 arg1, op, arg0, arg2, arg3).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace script_test {

using Bytes = std::vector<std::uint8_t>;

// Where `pattern` starts in `image` (the first time), or npos.
inline std::size_t Find(const Bytes& image, const Bytes& pattern) {
    auto at = std::search(image.begin(), image.end(), pattern.begin(), pattern.end());
    return at == image.end() ? std::string::npos : std::size_t(at - image.begin());
}

inline void PutLe(Bytes& image, std::size_t at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        image[at + i] = std::uint8_t(value >> (8 * i));
    }
}

struct Instruction {
    std::uint8_t op, arg0;
    std::int32_t arg1;
    std::uint8_t arg2, arg3;
};

inline Bytes InstructionBytes(const Instruction& i) {
    Bytes b(8);
    PutLe(b, 0, std::uint32_t(i.arg1), 4);
    b[4] = i.op;
    b[5] = i.arg0;
    b[6] = i.arg2;
    b[7] = i.arg3;
    return b;
}

// Rewrites the first instruction equal to `from` into `to`; false when the
// image holds no such instruction.
inline bool RewriteInstruction(Bytes& image, const Instruction& from, const Instruction& to) {
    const std::size_t at = Find(image, InstructionBytes(from));
    if (at == std::string::npos) {
        return false;
    }
    const Bytes replacement = InstructionBytes(to);
    std::copy(replacement.begin(), replacement.end(), image.begin() + std::ptrdiff_t(at));
    return true;
}

}  // namespace script_test
