/*
 * Answers point and bounds queries for 2D circles from the live transform, with no cached world
 * values to refresh after a move.
 */
#include "runtime/physics/Collider2D.h"

#include <cmath>

#include "runtime/physics/Rigidbody2D.h"

namespace rt {

Ref<Rigidbody2D> Collider2D::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody2D>(); }

void CircleCollider2D::SetRadius(float r) { radius_ = (std::isnan(r) || r < 0) ? 0.f : r; }

float CircleCollider2D::worldRadius() const {
    Vec3 s = transform().lossyScale();
    // A radius of 0.5 under scale (2, -3) becomes 1.5, as fabs makes a mirrored axis count by its
    // magnitude.
    return radius_ * std::max(std::fabs(s.x), std::fabs(s.y));
}

Vec2 CircleCollider2D::worldCenter() const {
    return transform().TransformPoint(Vec3{offset().x, offset().y, 0}).xy();
}

bool CircleCollider2D::OverlapPoint(Vec2 p) const {
    if (!isActiveAndEnabled()) return false;
    const float r = worldRadius();
    // Comparing squares avoids a square root; a point exactly on the rim counts as inside.
    return (p - worldCenter()).SqrLength() <= r * r;
}

Bounds CircleCollider2D::bounds() const {
    Vec3 c = transform().TransformPoint(Vec3{offset().x, offset().y, 0});
    if (!isActiveAndEnabled()) return {c, {}};
    const float r = worldRadius();
    return {c, {r, r, 0}};
}

}  // namespace rt
