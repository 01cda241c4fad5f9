// A bitmap font for the GL pixel tests: one glyph, "A" (20 x 24, advance 30,
// base 24, line height 32), whose page is a single white texel, so a glyph
// draws as a solid quad. Served as the engine draw task serves real fonts;
// needs the GL context (gl_test::Renderer()) before it is made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qzware/scene/font/bitmap_font.h"
#include "qzware/scene/interface/iqz_texture.h"

namespace gl_test {

class WhitePageFont : public acGraphics::IFontOwner {
public:
    WhitePageFont();
    // Any name gives the same text-format font file.
    bool ReadFontFile(const std::string& name, std::vector<std::uint8_t>& bytes) override;
    acGraphics::SFontPage LoadFontPage(const std::string& name) override;

    std::unique_ptr<QZW::IQzTexture> white;
};

}  // namespace gl_test
