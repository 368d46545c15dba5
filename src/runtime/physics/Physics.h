#pragma once
// Scene queries and the 2D body simulation.
//
// Ray casts (3D) run over the registry of colliders that are enabled on objects active in the
// hierarchy: a collider joins it in OnEnable and leaves it in OnDisable, so a disabled collider
// or one on an inactive object is never hit. The registry keeps each collider's shape and its
// world-to-local transform packed together, and checks the cached transform against the live
// local transforms of the object and its parents on every cast: a moved, scaled, rotated or
// re-parented object is seen at once (no sync step), while a cast over a still scene does no
// matrix work and allocates nothing.
//
// Rules, as callers rely on them:
//  - The layer mask is tested against the collider's object layer: bit (1 << layer).
//  - A hit's distance is measured from the ray's origin along its (normalised) direction; hits
//    farther than maxDistance are left out. A negative or NaN maxDistance finds nothing.
//  - A box that contains the ray's origin is not hit (the ray starts inside it).
//  - Equal distances keep the order in which the colliders were enabled.
//  - Triggers are hit unless queriesHitTriggers is switched off.
//  - 2D colliders (CircleCollider2D) are not part of these 3D casts.
//
// 2D bodies (Rigidbody2D) are integrated once per frame in the Physics phase (see Engine.h) with
// the scaled frame delta, in every backend, headless included.
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"

namespace rt {

class Collider;
class Rigidbody2D;

struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};  // always normalised (zero when built from a zero vector)
    Ray() = default;
    Ray(Vec3 o, Vec3 d) : origin(o), direction(d.Normalized()) {}
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct RaycastHit {
    Ref<Collider> collider;
    Vec3 point;
    Vec3 normal;  // world-space normal of the face that was entered
    float distance = 0;
    // The hit collider's object, or null once it is gone.
    GameObject* gameObject() const;
    Transform* transform() const;
};

class Physics {
public:
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int kAllLayers = -1;
    // Every layer except "Ignore Raycast" (layer 2): the mask used when none is given.
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest hit, or none. Does not allocate.
    static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity,
                                             int layerMask = kDefaultRaycastLayers);
    // Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              int layerMask = kDefaultRaycastLayers);
    // The same into a caller's buffer (cleared first; its capacity is reused). Returns the count.
    static size_t RaycastAll(const Ray& ray, std::vector<RaycastHit>& results, float maxDistance = kInfinity,
                             int layerMask = kDefaultRaycastLayers);

    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool on);

    // Colliders that ray casts currently consider.
    static size_t colliderCount();

    // --- 2D bodies ---
    // Gravity of the 2D simulation in world units per second squared: (0, -9.81) unless set.
    static constexpr float kDefaultGravityY = -9.81f;
    static Vec2 gravity2D();
    static void SetGravity2D(Vec2 g);
    // Bodies never move faster than this (world units per second), so one long frame cannot
    // throw a body through the whole scene. Default 100.
    static float maxTranslationSpeed2D();
    static void SetMaxTranslationSpeed2D(float unitsPerSecond);
    // While on (the default) the engine integrates bodies every frame; tests may switch it off
    // and call Simulate2D themselves.
    static bool autoSimulation2D();
    static void SetAutoSimulation2D(bool on);
    // Advances every simulated body by dt seconds. Non-finite or non-positive dt does nothing.
    static void Simulate2D(float dt);

    // Settings back to their defaults (for tests; colliders and bodies are left as they are,
    // they leave the registries when they are disabled or destroyed).
    static void Reset();

    // Registers the Physics-phase hook (once per process). Bodies call it when they are enabled.
    static void EnsureHooked();

private:
    friend class Collider;
    friend class Rigidbody2D;
    static void AddCollider(Collider* c);
    static void RemoveCollider(Collider* c);
    static void UpdateShape(Collider* c);
    static std::optional<RaycastHit> CastOne(const Collider& c, const Ray& ray, float maxDistance);
    static void AddBody(Rigidbody2D* b);
    static void RemoveBody(Rigidbody2D* b);
};

}  // namespace rt
