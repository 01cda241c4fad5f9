// The engine sprite and mesh that the copies of a script node share (a
// script clone is a member-wise copy). Whichever copy hands one a material
// or a texture, the engine node keeps it valid itself: a material that dies
// is taken off it, and a sprite holds the texture it draws in the texture
// list. So no copy's death leaves a shared node drawing with a freed one.
// Game thread only.
#pragma once

#include "proj/nodes/sq_material.h"
#include "qzware/scene/mesh/qz_mesh.h"
#include "qzware/scene/sprite/qz_sprite.h"

namespace QZW {

class IQzTexture;

// An engine node (sprite or mesh) that forgets the material it draws with
// when that material dies.
template <class Engine>
class SqMaterialWatching : public Engine, public ISqMaterialUser {
public:
    SqMaterialWatching() = default;
    ~SqMaterialWatching() override {
        if (watched) {
            watched->RemoveUser(this);
        }
    }

    // The engine node's material := `m` (null: none), watched from now on.
    void UseMaterial(CSqMaterial* m) {
        if (watched) {
            watched->RemoveUser(this);
        }
        watched = m;
        if (m) {
            m->AddUser(this);
        }
        Engine::SetMaterial(m);
    }
    void OnMaterialGone(CSqMaterial* gone) override {
        if (watched == gone) {
            watched = nullptr;
            Engine::SetMaterial(nullptr);
        }
    }

private:
    CSqMaterial* watched = nullptr;
};

using SqSharedMesh = SqMaterialWatching<CQzMesh>;

class SqSharedSprite : public SqMaterialWatching<CQzSprite> {
public:
    SqSharedSprite() = default;
    ~SqSharedSprite() override;

    // Holds the texture the sprite draws now (call after anything that may
    // change it), letting go of the one held before.
    void HoldDrawnTexture() { SqReholdTexture(held, GetTexture()); }

private:
    IQzTexture* held = nullptr;
};

}  // namespace QZW
