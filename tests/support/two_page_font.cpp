#include "tests/support/two_page_font.h"

#include "qzware/scene/material/qz_material.h"
#include "tests/support/gl_test_context.h"
#include "tools/datawriters/bmfont_file_writer.h"

namespace gl_test {

TwoPageFont::TwoPageFont()
    : white(MakeTexel(255, 255, 255, 255)), green(MakeTexel(0, 255, 0, 255)) {}

bool TwoPageFont::ReadFontFile(const std::string&, std::vector<std::uint8_t>& bytes) {
    qztools::BmFontFile font;
    font.lineHeight = 32;
    font.base = 24;
    font.scaleW = font.scaleH = 1;
    font.pages = {"white.tga", "green.tga"};
    for (std::uint8_t page = 0; page < 2; ++page) {
        qztools::BmChar c;
        c.id = 65u + page;
        c.width = 20;
        c.height = 24;
        c.xadvance = 30;
        c.page = page;
        font.chars.push_back(c);
    }
    bytes = qztools::EncodeBmFontBinary(font);
    return true;
}

acGraphics::SFontPage TwoPageFont::LoadFontPage(const std::string& name) {
    acGraphics::SFontPage page;
    page.texture = name.ends_with("white.tga") ? white.get() : green.get();
    page.material = std::make_shared<QZW::CQzMaterial>(1);
    page.material->SetTexture(0, page.texture);
    return page;
}

}  // namespace gl_test
