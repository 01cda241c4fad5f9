// acGraphics::CFontLoaderBinaryFormat: BMFont binary files, version 3:
// "BMF" 3, then blocks (type u8, size u32, size bytes) of types 1 to 5.
// A block that runs past the data is a format error; an info or common block
// shorter than its fixed fields gives what it holds, the fields it lacks 0,
// and trailing partial char or kerning records are ignored.
#pragma once

#include "qzware/scene/font/font_loader.h"

namespace acGraphics {

class CFontLoaderBinaryFormat : public CFontLoader {
public:
    using CFontLoader::CFontLoader;
    std::int32_t Load() override;

private:
    void ReadInfoBlock(const std::uint8_t* block, std::uint32_t size);
    void ReadCommonBlock(const std::uint8_t* block, std::uint32_t size);
    void ReadPagesBlock(const std::uint8_t* block, std::uint32_t size);
    void ReadCharsBlock(const std::uint8_t* block, std::uint32_t size);
    void ReadKerningPairsBlock(const std::uint8_t* block, std::uint32_t size);
};

}  // namespace acGraphics
