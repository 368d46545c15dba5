/*
 * Ties a collider's enabled state to the cast registry: enabling adds it, disabling removes it,
 * and slot_ >= 0 marks it as registered in between.
 */
#include "runtime/physics/Collider.h"

#include <cmath>

namespace rt {

Collider::~Collider() {
    if (slot_ >= 0) Physics::RemoveCollider(this);
}

void Collider::OnEnable() { Physics::AddCollider(this); }

void Collider::OnDisable() { Physics::RemoveCollider(this); }

void Collider::SetIsTrigger(bool on) {
    isTrigger_ = on;
    // The registry keeps its own copy of the flag, which UpdateShape renews.
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (slot_ >= 0) Physics::UpdateShape(this);
}

std::optional<RaycastHit> Collider::Raycast(const Ray& ray, float maxDistance) const {
    return Physics::CastOne(*this, ray, maxDistance);
}

Bounds Collider::bounds() const {
    const Transform& tf = transform();
    if (slot_ < 0) return Bounds{tf.position(), {}};
    const Mat4 m = tf.localToWorldMatrix();
    const Bounds lb = LocalBounds();
    const Vec3 c = lb.center, e = lb.extents;
    Bounds out;
    out.center = m.MultiplyPoint(c);
    const float* W = m.m;  // column-major
    // Absolute values stop terms cancelling: half-size (1, 1, 1) turned 45 degrees about z gives
    // 0.707 + 0.707 = 1.414 in x and y.
    out.extents = {std::fabs(W[0]) * e.x + std::fabs(W[4]) * e.y + std::fabs(W[8]) * e.z,
                   std::fabs(W[1]) * e.x + std::fabs(W[5]) * e.y + std::fabs(W[9]) * e.z,
                   std::fabs(W[2]) * e.x + std::fabs(W[6]) * e.y + std::fabs(W[10]) * e.z};
    return out;
}

}  // namespace rt
