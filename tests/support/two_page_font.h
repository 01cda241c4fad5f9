// A two-page bitmap font for the GL pixel tests, written by the font file
// writer: "A" (20 x 24, advance 30, base 24, line height 32) on a white page
// and "B" (the same metrics) on a green one, each page a single texel, so a
// glyph draws as a solid quad of its page's colour. Needs the GL context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qzware/scene/font/bitmap_font.h"
#include "qzware/scene/interface/iqz_texture.h"

namespace gl_test {

class TwoPageFont : public acGraphics::IFontOwner {
public:
    TwoPageFont();
    // Any name gives the same binary font file.
    bool ReadFontFile(const std::string& name, std::vector<std::uint8_t>& bytes) override;
    // "white.tga" is page 0, any other name page 1.
    acGraphics::SFontPage LoadFontPage(const std::string& name) override;

    std::unique_ptr<QZW::IQzTexture> white;
    std::unique_ptr<QZW::IQzTexture> green;
};

}  // namespace gl_test
