#pragma once
// Draws the mesh of the object's MeshFilter; its local bounds are that mesh's bounds (zero
// without a filter or a mesh).
#include "runtime/render/MeshFilter.h"
#include "runtime/render/Renderer.h"

namespace rt {

class MeshRenderer : public Renderer {
    RT_COMPONENT(MeshRenderer, Renderer, "rt.MeshRenderer")
public:
    Bounds localBounds() const override;
};

}  // namespace rt
