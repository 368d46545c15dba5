#pragma once
// The mesh holder of an object: the mesh its MeshRenderer (or sprite) draws.
//
// sharedMesh() is the mesh as set, possibly shared with other holders. mesh() is this holder's
// own mesh: the first call copies a shared mesh (named "<name> Instance") and keeps the copy, so
// edits through it touch this object only; a mesh handed over with SetMesh is already this
// holder's own. With no mesh at all, mesh() makes an empty one.
#include <memory>

#include "runtime/render/Mesh.h"
#include "runtime/kernel/Object.h"

namespace rt {

class MeshFilter : public Component {
    RT_COMPONENT(MeshFilter, Component, "rt.MeshFilter")
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> m) {
        mesh_ = std::move(m);
        own_ = false;
    }
    std::shared_ptr<Mesh> mesh();
    void SetMesh(std::shared_ptr<Mesh> m) {
        mesh_ = std::move(m);
        own_ = true;
    }

private:
    std::shared_ptr<Mesh> mesh_;
    bool own_ = false;
};

}  // namespace rt
