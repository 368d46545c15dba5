/*
 * Turns velocities, accumulated forces and one-shot move requests into transform changes, once per
 * Step. The setters filter out non-finite values before they reach the stored state, and Step
 * consumes the pending force and moves. Position and rotation are not stored here: the transform
 * holds them, so each step starts from wherever the object is now. Physics knows a body from
 * OnEnable until OnDisable or destruction.
 */
#include "runtime/physics/Rigidbody2D.h"

#include <cmath>

#include "runtime/physics/Physics.h"

namespace rt {

namespace {
constexpr float kMinMass = 0.0001f;
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

// Physics holds a raw pointer, so a body destroyed while still registered must leave the list
// here. OnDisable clears the flag, which prevents a second removal.
Rigidbody2D::~Rigidbody2D() {
    if (registered_) Physics::RemoveBody(this);
}

void Rigidbody2D::OnEnable() {
    Physics::EnsureHooked();
    registered_ = true;
    Physics::AddBody(this);
}

void Rigidbody2D::OnDisable() {
    if (registered_) Physics::RemoveBody(this);
    registered_ = false;
}

// Switching to kinematic keeps the velocity and drops only the pending force; a body that leaves
// static starts from rest.
void Rigidbody2D::SetBodyType(RigidbodyType2D t) {
    if (t == type_) return;
    type_ = t;
    if (t == RigidbodyType2D::Static) {
        velocity_ = {};
        angularVelocity_ = 0;
        force_ = {};
    }
    if (t != RigidbodyType2D::Dynamic) force_ = {};
}

void Rigidbody2D::SetGravityScale(float s) {
    if (std::isfinite(s)) gravityScale_ = s;
}

// The lower bound keeps the divisions by mass_ in AddForce and Step away from zero.
void Rigidbody2D::SetMass(float m) { mass_ = (std::isnan(m) || m < kMinMass) ? kMinMass : m; }
void Rigidbody2D::SetDrag(float d) { drag_ = (std::isnan(d) || d < 0) ? 0.f : d; }
void Rigidbody2D::SetAngularDrag(float d) { angularDrag_ = (std::isnan(d) || d < 0) ? 0.f : d; }

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (type_ == RigidbodyType2D::Static || !Finite(v)) return;
    velocity_ = v;
}

void Rigidbody2D::SetAngularVelocity(float w) {
    if (type_ == RigidbodyType2D::Static || !std::isfinite(w)) return;
    angularVelocity_ = w;
}

Vec2 Rigidbody2D::position() const { return transform().position().xy(); }

void Rigidbody2D::SetPosition(Vec2 p) {
    if (!Finite(p)) return;
    Transform& t = transform();
    t.SetPosition({p.x, p.y, t.position().z});
}

float Rigidbody2D::rotation() const { return transform().eulerAngles().z; }

void Rigidbody2D::SetRotation(float degrees) {
    if (!std::isfinite(degrees)) return;
    Transform& t = transform();
    Vec3 e = t.eulerAngles();
    t.SetRotation(Quat::Euler({e.x, e.y, degrees}));
}

void Rigidbody2D::MovePosition(Vec2 p) {
    if (!Finite(p)) return;
    hasMovePosition_ = true;
    movePosition_ = p;
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!std::isfinite(degrees)) return;
    hasMoveRotation_ = true;
    moveRotation_ = degrees;
}

void Rigidbody2D::AddForce(Vec2 f, ForceMode2D mode) {
    if (type_ != RigidbodyType2D::Dynamic || !Finite(f)) return;
    if (mode == ForceMode2D::Impulse)
        velocity_ += f / mass_;
    else
        force_ += f;
}

void Rigidbody2D::Step(float dt, Vec2 gravity, float maxSpeed) {
    if (!simulated_ || type_ == RigidbodyType2D::Static) {
        // Pending moves are dropped, so the body does not jump to an old target once it is
        // simulated again.
        hasMovePosition_ = hasMoveRotation_ = false;
        return;
    }
    if (type_ == RigidbodyType2D::Dynamic) {
        // Velocity changes before position, so the new velocity already moves the body in this
        // step: from rest, with gravity -9.81, no drag and dt 0.02, v.y becomes -0.1962 and y
        // changes by about -0.0039.
        velocity_ += (gravity * gravityScale_ + force_ / mass_) * dt;
        // This factor stays between 0 and 1 however long the frame, so drag never reverses the
        // motion: drag 1 and dt 0.5 give 1 / 1.5.
        velocity_ *= 1.0f / (1.0f + drag_ * dt);
        angularVelocity_ *= 1.0f / (1.0f + angularDrag_ * dt);
    }
    force_ = {};
    if (!Finite(velocity_)) velocity_ = {};
    const float speed = velocity_.Length();
    if (speed > maxSpeed) velocity_ *= maxSpeed / speed;
    if (freezeRotation_) angularVelocity_ = 0;

    Transform& t = transform();
    // A requested move replaces the velocity's motion for this step only; the velocity itself is
    // kept.
    if (hasMovePosition_) {
        hasMovePosition_ = false;
        t.SetPosition({movePosition_.x, movePosition_.y, t.position().z});
    } else if (velocity_.x != 0 || velocity_.y != 0) {
        Vec3 p = t.position();
        t.SetPosition({p.x + velocity_.x * dt, p.y + velocity_.y * dt, p.z});
    }
    if (hasMoveRotation_) {
        hasMoveRotation_ = false;
        SetRotation(moveRotation_);
    } else if (angularVelocity_ != 0 && std::isfinite(angularVelocity_)) {
        t.SetRotation(Quat::Euler({0, 0, angularVelocity_ * dt}) * t.rotation());
    }
}

}  // namespace rt
