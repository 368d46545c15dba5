/*
 * Holds a box's centre and size, reports each change through ShapeChanged, and answers local ray
 * tests with Slab.
 */
#include "runtime/physics/BoxCollider.h"

namespace rt {

void BoxCollider::SetCenter(Vec3 c) {
    center_ = c;
    ShapeChanged();
}

void BoxCollider::SetSize(Vec3 s) {
    size_ = s;
    ShapeChanged();
}

bool BoxCollider::LocalRaycast(Vec3 o, Vec3 d, float maxT, float& t, Vec3& localNormal) const {
    const Bounds b = LocalBounds();
    int axis = -1;
    float sign = 0;
    if (!Slab(o, d, b.center, b.extents, maxT, t, axis, sign)) return false;
    localNormal = {};
    (axis == 0 ? localNormal.x : axis == 1 ? localNormal.y : localNormal.z) = sign;
    return true;
}

Bounds BoxCollider::LocalBounds() const {
    // Slab needs h >= 0, so signs are dropped: size (-2, 4, 0) gives half-size (1, 2, 0).
    return {center_, {std::fabs(size_.x) * 0.5f, std::fabs(size_.y) * 0.5f, std::fabs(size_.z) * 0.5f}};
}

}  // namespace rt
