// One part of a loaded script model: its engine mesh and script material
// (owned, and shared by the model's script clones: the material counts its
// shares, the part nodes keep the mesh), the animation chunks it found in
// the model file (parsed records of a file the copies keep), the matrix node
// that the model queues on a draw layer, and the collision flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "qzware/scene/mesh/qz_mesh.h"
#include "qzware/scene/model/qz_model_bin.h"
#include "qzware/scene/node/qz_node.h"

namespace QZW {

class CSqMaterial;

// A model file the model keeps while its parts' chunks are read in place:
// the engine buffer of the whole file (freed through the file manager when
// the last copy of the model lets it go) and what the reader found in it.
struct SqModelImage {
    void* buffer = nullptr;
    std::size_t size = 0;
    QzModelFile file;

    const std::uint8_t* Bytes() const { return static_cast<const std::uint8_t*>(buffer); }
};

// The node a model queues for one part: identity, no child limit, the
// part's mesh its only child. It keeps that mesh alive, so a mesh that
// copies of a model share lives until the last node that may draw it goes.
class SqModelPartNode : public CQzMatrixNode {
public:
    explicit SqModelPartNode(std::shared_ptr<CQzMesh> partMesh) : mesh(std::move(partMesh)) {
        AppendChild(mesh.get());
    }

    std::shared_ptr<CQzMesh> mesh;
};

struct SqModelPart {
    // Kept alive by partNode (and the part nodes of the model's copies).
    CQzMesh* mesh = nullptr;
    CSqMaterial* material = nullptr;
    const QzModelMeshAnim* meshAnimChunk = nullptr;
    const QzModelSkin* skinChunk = nullptr;
    // The file the chunks belong to (null when the part has none).
    const SqModelImage* image = nullptr;
    // One per copy of the model; the model's matrix is copied in at Draw.
    // Held by pointer so parts can move.
    std::unique_ptr<SqModelPartNode> partNode;
    bool colActive = true;
};

}  // namespace QZW
