// A script VM with the whole script API over the game draw task, its
// engine draw task and the recording renderer, for the node class tests.
// Textures named in `graphics.textures` load (the engine draw task then
// owns them).
#pragma once

#include <gtest/gtest.h>
#include <squirrel.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "proj/script/bind/sq_bind.h"
#include "qzware/scene/node/qz_screen.h"
#include "qzware/scene/resource/resource_manager.h"
#include "tests/qzware/scene/font/font_fixture.h"
#include "tests/support/game_draw_fakes.h"
#include "tests/support/script_vm_fixture.h"
#include "tools/datawriters/bmfont_file_writer.h"

namespace node_test {

class NodeScriptTest : public qz_test_support::ScriptVmFixture {
protected:
    void SetUp() override {
        world.MakeTask(false);
        OpenScriptVm(&world.manager, nullptr);
        world.task->Update();
        graphics.ClearCalls();
    }
    // Runs `script`, which must succeed, and gives its result.
    std::string Value(const std::string& script) {
        script_test::SnippetResult r = Run(script);
        EXPECT_TRUE(r.ok) << script << ": " << r.text;
        return r.text;
    }
    // The object of the instance in root slot `name`, as a `T`.
    template <class T>
    T* Object(const char* name) {
        sq_pushstring(v, name, -1);
        T* out = nullptr;
        if (SQ_SUCCEEDED(sq_get(v, -2))) {
            void* p = nullptr;
            if (SQ_SUCCEEDED(
                    Sample::SqBind::FetchObject(v, -1, &Sample::SqBind::InfoOf<T>(), false, &p))) {
                out = static_cast<T*>(p);
            }
            sq_pop(v, 1);
        }
        return out;
    }
    QZW::CQzNode& LayerNode(int layer) { return world.task->layerScreens[layer]->layers[0]; }
    // One whole frame: the engine draws what was queued, then the game
    // draw task empties the layers and frees what the scripts let go of.
    void NextFrame() {
        world.DrawFrame();
        world.task->Update();
    }

    // Serves "font/t.fnt" (text format, also as the regular face's "_ch"
    // file): lineHeight 20, base 16, one page
    // ("font/p0.tga", 128 x 64) with "A" (xadvance 10), "B" (8) and "?".
    void UseFont() {
        const std::string text =
            "common lineHeight=20 base=16 scaleW=128 scaleH=64 pages=1 packed=0\n"
            "page id=0 file=\"p0.tga\"\n"
            "char id=65 x=0  y=0 width=8 height=12 xoffset=1 yoffset=2 xadvance=10 page=0\n"
            "char id=66 x=10 y=0 width=6 height=12 xoffset=0 yoffset=4 xadvance=8  page=0\n"
            "char id=63 x=60 y=0 width=6 height=10 xoffset=1 yoffset=2 xadvance=7  page=0\n";
        fonts.files["font/t.fnt"] = std::vector<std::uint8_t>(text.begin(), text.end());
        fonts.files["font/lumesa_gosiL30_ch.fnt"] = fonts.files["font/t.fnt"];
        fonts.textures = {"font/p0.tga"};
        // The game draw task cached its fonts (empty) already.
        QZW::CResourceManager::GetInstance()->ReleaseAll();
        QZW::CResourceManager::GetInstance()->SetServices(&graphics, &fonts);
    }

    // Also serves "font/two.fnt" (binary, from the font file writer): two
    // pages ("font/two_0.tga", "font/two_1.tga", 64 x 64), "A" and "C" on
    // page 0 at x 0 and 32, "B" on page 1 at x 16, each advancing 10.
    void UseTwoPageFont() {
        qztools::BmFontFile two;
        two.lineHeight = 20;
        two.base = 16;
        two.scaleW = two.scaleH = 64;
        two.pages = {"two_0.tga", "two_1.tga"};
        const std::uint8_t pageOf[3] = {0, 1, 0};
        for (std::uint16_t i = 0; i < 3; ++i) {
            qztools::BmChar c;
            c.id = 65u + i;
            c.x = std::uint16_t(16 * i);
            c.width = c.height = 8;
            c.xadvance = 10;
            c.page = pageOf[i];
            two.chars.push_back(c);
        }
        fonts.files["font/two.fnt"] = qztools::EncodeBmFontBinary(two);
        fonts.textures.insert({"font/two_0.tga", "font/two_1.tga"});
    }
    // Each glyph the recorded draws put up, in order: the texture bound on
    // unit 0 for its draw, its left texture coordinate x 64 (the texel column
    // that names the glyph in the two-page font) and its left edge. Quads
    // take four vertices, joined strips six.
    struct DrawnGlyph {
        const void* texture;
        int column;
        float left;
        bool operator==(const DrawnGlyph&) const = default;
        friend void PrintTo(const DrawnGlyph& g, std::ostream* os) {
            *os << "{texture " << g.texture << ", column " << g.column << ", left " << g.left
                << "}";
        }
    };
    std::vector<DrawnGlyph> DrawnGlyphs() const {
        std::vector<DrawnGlyph> out;
        const void* bound = nullptr;
        for (const auto& c : graphics.calls) {
            if (c.name == "SetTexture" && c.args[0] == 0) {
                bound = c.pointers[0];
            }
            if (c.name != "DrawArrays") {
                continue;
            }
            const int perGlyph = int(c.args[0]) == QZW::QZ_PRIM_QUADS ? 4 : 6;
            const auto* xyz = static_cast<const float*>(c.pointers[0]);
            const auto* uv = static_cast<const float*>(c.pointers[2]);
            for (int v = 0; v + perGlyph <= int(c.args[1]); v += perGlyph) {
                out.push_back({bound, int(uv[2 * v] * 64.0f + 0.5f), xyz[3 * v]});
            }
        }
        return out;
    }

    fonttest::MaterialOwner fonts;
    qz_test_support::RecordingGraphics graphics;
    qz_test_support::GameDrawWorld world{graphics};
};

}  // namespace node_test
