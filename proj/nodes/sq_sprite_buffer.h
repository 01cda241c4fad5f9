// QZW::CSqSpriteBuffer: a script node that draws every sprite and text below
// it as a few large batches. Each frame it walks its subtree, writes each
// visible sprite as six vertices of one joined triangle strip and lets each
// text lay its glyphs into the same arrays (allocated once by Create from the
// engine memory manager, never grown, shared with the buffer's script
// clones), and issues one draw per run of equal material (a text in a font of
// several pages is one run per page). Counts outside
// 1..kMaxSprites are refused. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "proj/nodes/sq_node.h"
#include "qzware/scene/math/qz_color.h"
#include "qzware/scene/math/qz_matrix.h"
#include "qzware/scene/math/qz_vector.h"

namespace QZW {

class CQzMaterial;
class CSqMaterial;

// The three vertex arrays of a batch, from the engine memory manager; the
// copies of a buffer share them and the last one returns them.
struct SqBatchArrays {
    SqBatchArrays() = default;
    SqBatchArrays(const SqBatchArrays&) = delete;
    SqBatchArrays& operator=(const SqBatchArrays&) = delete;
    ~SqBatchArrays();

    Vector3* positions = nullptr;
    Color* colours = nullptr;
    Vector2* texcoords = nullptr;
};

class CSqSpriteBuffer : public CSqNode {
public:
    static constexpr std::int32_t kMaxSprites = 65536;

    CSqSpriteBuffer() = default;
    // The script's clone: the same values and children, sharing the arrays.
    // Each copy writes a whole frame's batch and draws it before the next
    // copy's draw begins, so sharing them is safe.
    CSqSpriteBuffer(const CSqSpriteBuffer& other) = default;
    ~CSqSpriteBuffer() override;

    void Draw(IQzGraphics* g) override;

    // Replaces the arrays (this copy's share of the old ones ends first);
    // false when the count is refused or the memory is not there (no arrays
    // then).
    bool Create(std::int32_t count);
    // Ends this copy's share of the arrays.
    void ReleaseBuffers();

    // [SECTION] Script methods that do nothing on a buffer
    void SetColor(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
    void SetAlign(std::int32_t) {}
    void SetMargin(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
    void SetMaterial(CSqMaterial*) {}
    void SetSprite(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
    float GetTexWidth() const { return 0.0f; }
    float GetTexHeight() const { return 0.0f; }
    float GetWidth() const { return 0.0f; }
    float GetHeight() const { return 0.0f; }

    std::uint32_t spriteCapacity = 0;
    std::uint32_t vertexCapacity = 0;
    // The arrays of `arrays`, or null.
    Vector3* positions = nullptr;
    Color* colours = nullptr;
    Vector2* texcoords = nullptr;
    std::uint32_t written = 0;
    std::uint32_t first = 0;
    CQzMaterial* currentMaterial = nullptr;
    Matrix savedWorld;
    std::shared_ptr<SqBatchArrays> arrays;

private:
    void BuildBatch(CSqNode* node, const Matrix& parentMatrix, IQzGraphics* g);
    void AddSprite(class CSqSprite* sprite, const Matrix& w, IQzGraphics* g);
    // A text's glyphs, one run per page of its font under that page's
    // material (one run for a single-page font, as for a sprite).
    void AddText(class CSqFont* text, const Matrix& w, IQzGraphics* g);
    // The glyphs of one page; `leading`: the text's first page with a
    // material, whose material becomes current even when the text has no
    // glyph on it. False once the arrays are full.
    bool AddTextPage(class CSqFont* text, std::int32_t page, CQzMaterial* m, const Matrix& w,
                     IQzGraphics* g, bool leading);
    // Draws the pending run with the current material; without one the
    // pending vertices are dropped.
    void Flush(IQzGraphics* g);
};

}  // namespace QZW
