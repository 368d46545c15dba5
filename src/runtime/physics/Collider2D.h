#pragma once
// 2D colliders: shapes in the x-y plane that go with 2D bodies (bubbles carry a circle).
// They hold their shape and switch; 3D ray casts (Physics::Raycast) do not see them, and no
// contacts are solved between bodies.
#include "runtime/kernel/Object.h"

namespace rt {

class Rigidbody2D;

class Collider2D : public Component {
    RT_COMPONENT(Collider2D, Component, "rt.Collider2D")
public:
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool on) { isTrigger_ = on; }
    // Local offset of the shape from the object's origin.
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 o) { offset_ = o; }
    // The body on this object or an ancestor, or none.
    Ref<Rigidbody2D> attachedRigidbody() const;
    // True when the world point lies in the shape; false while disabled or inactive.
    virtual bool OverlapPoint(Vec2 worldPoint) const = 0;
    virtual Bounds bounds() const = 0;

private:
    bool isTrigger_ = false;
    Vec2 offset_{};
};

class CircleCollider2D : public Collider2D {
    RT_COMPONENT(CircleCollider2D, Collider2D, "rt.CircleCollider2D")
public:
    CircleCollider2D() = default;
    explicit CircleCollider2D(float radius) { SetRadius(radius); }
    float radius() const { return radius_; }
    void SetRadius(float r);  // negative and NaN become 0
    // World radius: the radius times the larger of the object's world x and y scale.
    float worldRadius() const;
    Vec2 worldCenter() const;
    bool OverlapPoint(Vec2 worldPoint) const override;
    Bounds bounds() const override;

private:
    float radius_ = 0.5f;
};

}  // namespace rt
