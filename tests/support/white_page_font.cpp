#include "tests/support/white_page_font.h"

#include "qzware/scene/material/qz_material.h"
#include "tests/support/gl_test_context.h"

namespace gl_test {

WhitePageFont::WhitePageFont() : white(MakeTexel(255, 255, 255, 255)) {}

bool WhitePageFont::ReadFontFile(const std::string&, std::vector<std::uint8_t>& bytes) {
    const std::string text =
        "info face=\"T\" size=24\n"
        "common lineHeight=32 base=24 scaleW=1 scaleH=1 pages=1 packed=0\n"
        "page id=0 file=\"white.tga\"\n"
        "chars count=1\n"
        "char id=65 x=0 y=0 width=20 height=24 xoffset=0 yoffset=0 xadvance=30 page=0 "
        "chnl=15\n";
    bytes.assign(text.begin(), text.end());
    return true;
}

acGraphics::SFontPage WhitePageFont::LoadFontPage(const std::string&) {
    acGraphics::SFontPage page;
    page.texture = white.get();
    page.material = std::make_shared<QZW::CQzMaterial>(1);
    page.material->SetTexture(0, page.texture);
    return page;
}

}  // namespace gl_test
