#pragma once
// Draws the mesh of the object's MeshFilter; its local bounds are that mesh's bounds (zero
// without a filter or a mesh).
#include "runtime/MeshFilter.h"
#include "runtime/Renderer.h"

namespace rt {

class MeshRenderer : public Renderer {
    RT_COMPONENT(MeshRenderer, Renderer, "rt.MeshRenderer")
public:
    Bounds localBounds() const override;
};

}  // namespace rt
