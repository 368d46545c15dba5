#pragma once
// A box in its object's local space, by centre and size; the object's world position, rotation
// and scale (and those of its parents) place it in the world.
#include <cmath>
#include <utility>

#include "runtime/physics/Collider.h"

namespace rt {

class BoxCollider : public Collider {
    RT_COMPONENT(BoxCollider, Collider, "rt.BoxCollider")
public:
    BoxCollider() : Collider(true) {}
    explicit BoxCollider(Vec3 size, Vec3 center = {}) : Collider(true), center_(center), size_(size) {}

    Vec3 center() const { return center_; }
    void SetCenter(Vec3 c);
    // Negative sizes count as their magnitude. A new box is 1 x 1 x 1.
    Vec3 size() const { return size_; }
    void SetSize(Vec3 s);

    // Slab test of o + t d against the box c +- h (h >= 0): the entry t in [0, maxT], the axis
    // entered (0, 1, 2) and the sign of that face's normal. A ray starting inside the box does
    // not hit it; a box of zero thickness is still hit on its plane.
    static bool Slab(Vec3 o, Vec3 d, Vec3 c, Vec3 h, float maxT, float& t, int& axis, float& sign) {
        const float oc[3] = {o.x - c.x, o.y - c.y, o.z - c.z};
        const float dd[3] = {d.x, d.y, d.z};
        const float hh[3] = {h.x, h.y, h.z};
        float tEnter = -Physics::kInfinity, tExit = Physics::kInfinity;
        axis = -1;
        for (int k = 0; k < 3; ++k) {
            if (dd[k] == 0) {
                if (oc[k] < -hh[k] || oc[k] > hh[k]) return false;
                continue;
            }
            const float inv = 1.0f / dd[k];
            float t1 = (-hh[k] - oc[k]) * inv, t2 = (hh[k] - oc[k]) * inv;
            if (t1 > t2) std::swap(t1, t2);
            if (t1 > tEnter) {
                tEnter = t1;
                axis = k;
                sign = dd[k] > 0 ? -1.0f : 1.0f;
            }
            if (t2 < tExit) tExit = t2;
            if (tEnter > tExit) return false;
        }
        if (axis < 0 || !(tEnter >= 0) || tEnter > maxT) return false;
        t = tEnter;
        return true;
    }

protected:
    bool LocalRaycast(Vec3 o, Vec3 d, float maxT, float& t, Vec3& localNormal) const override;
    Bounds LocalBounds() const override;

private:
    Vec3 center_{};
    Vec3 size_{1, 1, 1};
};

}  // namespace rt
