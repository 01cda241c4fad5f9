// Script text node (see the header).
#include "proj/nodes/sq_font.h"

#include "proj/nodes/sq_material.h"
#include "proj/nodes/sq_sprite.h"
#include "qzware/scene/font/bitmap_font.h"
#include "qzware/scene/interface/iqz_game_manager.h"
#include "qzware/scene/interface/iqz_graphics.h"
#include "qzware/scene/material/qz_material.h"
#include "qzware/scene/mesh/qz_mesh.h"
#include "qzware/scene/resource/resource_manager.h"

namespace QZW {

CSqFont::CSqFont()
    : textMesh(std::make_shared<CQzMesh>()),
      pageMeshes(std::make_shared<std::vector<std::unique_ptr<CQzMesh>>>()) {}

CSqFont::~CSqFont() = default;

acGraphics::CBitmapFont* CSqFont::LoadedFont() const {
    return font && font->IsLoaded() ? font : nullptr;
}

CQzMaterial* CSqFont::PageMaterial() const {
    acGraphics::CBitmapFont* f = LoadedFont();
    return f ? f->GetPageMaterial(0) : nullptr;
}

bool CSqFont::AnyDirty() const {
    for (std::uint8_t d : dirty) {
        if (d) {
            return true;
        }
    }
    return false;
}

void CSqFont::PushToFont(acGraphics::CBitmapFont& f) const {
    f.colour[0] = colour.r;
    f.colour[1] = colour.g;
    f.colour[2] = colour.b;
    f.colour[3] = SqScaledAlpha(colour.a, AlphaByte());
    f.lineHeight = std::uint16_t(fontHeight);
    f.limitLength = limitLength;
}

void CSqFont::LayOut(acGraphics::CBitmapFont& f) {
    PushToFont(f);
    // The pages met so far; the n-th goes into mesh n (the text mesh first).
    std::vector<std::uint32_t> pages;
    const auto meshFor = [&](std::uint32_t page) -> CQzMesh* {
        std::size_t n = 0;
        while (n < pages.size() && pages[n] != page) {
            ++n;
        }
        if (n == pages.size()) {
            pages.push_back(page);
        }
        if (n == 0) {
            return textMesh.get();
        }
        while (pageMeshes->size() < n) {
            pageMeshes->push_back(std::make_unique<CQzMesh>());
        }
        return (*pageMeshes)[n - 1].get();
    };
    f.WriteByPage(meshFor, 0.0f, text.c_str(), align, 0.0f, 0.0f);
}

void CSqFont::ApplyTarget() {
    if (CQzMaterial* m = textMesh->GetMaterial()) {
        m->frameBufferId = std::int32_t(targetFrameBufferId);
    }
    for (const auto& mesh : *pageMeshes) {
        CQzMaterial* m = mesh->GetMaterial();
        if (m && !mesh->GetBlock(1).positions.empty()) {
            m->frameBufferId = std::int32_t(targetFrameBufferId);
        }
    }
}

void CSqFont::Draw(IQzGraphics* g) {
    const bool anyDirty = AnyDirty();
    for (std::uint8_t& d : dirty) {
        d = 0;
    }
    if (anyDirty) {
        textMesh->Clear();
        for (const auto& mesh : *pageMeshes) {
            mesh->Clear();
        }
        acGraphics::CBitmapFont* f = LoadedFont();
        if (f && !hidden && AlphaByte() != 0) {
            LayOut(*f);
        }
    }
    ApplyTarget();
    if (visible) {
        UpdateMatrix();
    }
    g->PushMatrix();
    g->MultMatrix(matrix);
    if (batched == 0) {
        CQzNode::DrawTree(textMesh.get(), g);
        for (const auto& mesh : *pageMeshes) {
            if (!mesh->GetBlock(1).positions.empty()) {
                CQzNode::DrawTree(mesh.get(), g);
            }
        }
    }
}

void CSqFont::ApplyColor(Vector3* positions, Vector2* uvs, std::int32_t* count,
                         std::int32_t capacity, std::int32_t page) {
    *count = 0;
    acGraphics::CBitmapFont* f = LoadedFont();
    if (!f) {
        return;
    }
    PushToFont(*f);
    f->WriteBox(positions, uvs, 0.0f, text.c_str(), align, count, capacity, 0.0f, page);
}

void CSqFont::Hide() {
    if (!hidden) {
        dirty[kDirtyVisibility] = 1;
    }
    hidden = 1;
    CSqNode::Hide();
}

void CSqFont::Show() {
    if (hidden) {
        dirty[kDirtyVisibility] = 1;
    }
    hidden = 0;
    CSqNode::Show();
}

void CSqFont::SetAlpha(std::int32_t value, bool recursive) {
    if (value != alpha) {
        dirty[kDirtyColour] = 1;
    }
    CSqNode::SetAlpha(value, recursive);
}

// [SECTION] Script methods

void CSqFont::SetText(const std::string& value) {
    if (value != text) {
        dirty[kDirtyText] = 1;
    }
    text = value;
}

void CSqFont::SetAlign(std::int32_t value) {
    if (value != align) {
        dirty[kDirtyLayout] = 1;
    }
    align = value;
}

void CSqFont::SetAlignY(std::int32_t value) {
    if (value != alignY) {
        dirty[kDirtyLayout] = 1;
    }
    alignY = value;
}

void CSqFont::SetLimitLength(std::int32_t value) {
    if (value != limitLength) {
        dirty[kDirtyText] = 1;
    }
    limitLength = value;
}

void CSqFont::SetFontHeight(std::int32_t value) {
    if (value != fontHeight) {
        dirty[kDirtyHeight] = 1;
    }
    fontHeight = value;
}

void CSqFont::SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const Color next(r, g, b, a);
    if (!(next == colour)) {
        dirty[kDirtyColour] = 1;
    }
    colour = next;
    SetAlpha(a, false);
}

void CSqFont::SetTargetFrameBufferId(std::int32_t id) {
    if (acGraphics::CBitmapFont* f = LoadedFont()) {
        f->SetTargetFrameBufferId(id);
        targetFrameBufferId = std::uint32_t(id);
    }
}

bool CSqFont::LoadFont(const std::string& fileName) {
    IQzGameManager* manager = SqGameManager();
    const bool ch = fileName == kRegularFace && manager && manager->GetLanguage() == kLanguageCh;
    font = CResourceManager::GetInstance()->GetFont(ch ? kRegularFaceCh : fileName);
    const std::int32_t height = font ? std::int32_t(std::int16_t(font->lineHeight)) : 0;
    if (height != fontHeight) {
        dirty[kDirtyHeight] = 1;
    }
    fontHeight = height;
    return true;
}

float CSqFont::GetTextWidth() const {
    acGraphics::CBitmapFont* f = LoadedFont();
    return f ? f->MeasureText(text.c_str()) * scale.x : 0.0f;
}

void CSqFont::UpdateOption() {
    position.x = panePos.x;
    if (alignY == 1) {
        position.y = panePos.y - paneSize.y * 0.5f * paneScale.y;
    }
    scale = Vector3(paneScale.x, paneScale.y, 1.0f);
}

}  // namespace QZW
