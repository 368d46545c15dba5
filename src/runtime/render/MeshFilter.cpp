/*
 * Gives the holder a private mesh on first request; own_ records that this is settled, so later
 * calls copy nothing.
 */
#include "runtime/render/MeshFilter.h"

namespace rt {

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (!mesh_) {
        mesh_ = std::make_shared<Mesh>();
        own_ = true;
    } else if (!own_) {
        auto copy = std::make_shared<Mesh>(*mesh_);
        copy->SetName(mesh_->name() + " Instance");
        mesh_ = std::move(copy);
        own_ = true;
    }
    return mesh_;
}

}  // namespace rt
