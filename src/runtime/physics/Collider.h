#pragma once
// Base of the 3D colliders that ray casts see (see Physics.h for the rules of a cast).
#include <optional>

#include "runtime/kernel/Object.h"
#include "runtime/physics/Physics.h"

namespace rt {

class Collider : public Component {
    RT_COMPONENT(Collider, Component, "rt.Collider")
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool on);

    // A ray cast against this collider alone, whatever its layer. None while the collider is
    // disabled or its object inactive.
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = Physics::kInfinity) const;

    // World-space axis-aligned bounds; empty bounds at the object's position while disabled.
    Bounds bounds() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

    // The shape in the collider's local space: its local box (centre and half-size) and the
    // ray test. LocalRaycast returns the entry parameter t in [0, maxT] of o + t * d and the
    // local normal of the face entered. A box shape (boxShape = true) is tested by the cast
    // loop itself against LocalBounds, without the virtual call.
    virtual bool LocalRaycast(Vec3 o, Vec3 d, float maxT, float& t, Vec3& localNormal) const = 0;
    virtual Bounds LocalBounds() const = 0;
    explicit Collider(bool boxShape = false) : boxShape_(boxShape) {}
    // Subclasses call this whenever their shape changes.
    void ShapeChanged();

private:
    friend class Physics;
    friend struct ColliderShapeCall;
    friend struct ColliderWatch;
    bool isTrigger_ = false;
    bool boxShape_ = false;
    int slot_ = -1;  // index in the cast registry while enabled on an active object
    // While registered: the transform whose watch lists it (none once that transform is gone)
    // and the next registered collider of the same object (the transform's watch is the first).
    Transform* watched_ = nullptr;
    Collider* nextWatched_ = nullptr;
};

}  // namespace rt
