#pragma once
// A 2D physics body: moves its object in the x-y plane (z is left alone).
//
// Each frame, in the Physics phase, every enabled and simulated body on an active object is
// advanced by the scaled frame delta dt (semi-implicit Euler, as 2D physics engines step):
//   dynamic:   v += (gravity * gravityScale + accumulated force / mass) * dt
//              v *= 1 / (1 + drag * dt)
//              position += v * dt;  angle += angularVelocity * dt (likewise with angularDrag)
//   kinematic: moves by its velocity only (no gravity, no forces)
//   static:    never moves; its velocities read as zero
// Gravity is Physics::gravity2D(), (0, -9.81) world units per s^2 unless set. Velocities are
// capped at Physics::maxTranslationSpeed2D(). The position is read from the transform at every
// step, so code that moves the object (or a pool that re-parents it) is respected.
// Bodies do not collide with one another: no contacts are solved.
#include "runtime/kernel/Object.h"

namespace rt {

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D { Force = 0, Impulse = 1 };

class Rigidbody2D : public Component {
    RT_COMPONENT(Rigidbody2D, Component, "rt.Rigidbody2D")
public:
    Rigidbody2D() = default;
    explicit Rigidbody2D(RigidbodyType2D type) : type_(type) {}
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return type_; }
    // Becoming static clears the velocities and the pending force.
    void SetBodyType(RigidbodyType2D t);
    bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool on) { SetBodyType(on ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic); }

    // A body that is not simulated keeps its state but is not moved.
    bool simulated() const { return simulated_; }
    void SetSimulated(bool on) { simulated_ = on; }

    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float s);  // non-finite values are refused
    // Mass in kilograms; values below 0.0001 (and NaN) become 0.0001.
    float mass() const { return mass_; }
    void SetMass(float m);
    float drag() const { return drag_; }
    void SetDrag(float d);  // negative and NaN become 0
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float d);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool on) { freezeRotation_ = on; }

    Vec2 velocity() const { return type_ == RigidbodyType2D::Static ? Vec2{} : velocity_; }
    void SetVelocity(Vec2 v);  // ignored for static bodies and non-finite values
    float angularVelocity() const { return type_ == RigidbodyType2D::Static ? 0.f : angularVelocity_; }  // deg/s
    void SetAngularVelocity(float degPerSecond);

    // World position (x, y) and rotation about z in degrees, read from and written to the transform.
    Vec2 position() const;
    void SetPosition(Vec2 p);
    float rotation() const;
    void SetRotation(float degrees);
    // Moves the body to p (or turns it to an angle) at the next step, for kinematic motion.
    void MovePosition(Vec2 p);
    void MoveRotation(float degrees);

    // Force: accumulated and applied over the next step (dynamic bodies only).
    // Impulse: changes the velocity at once by impulse / mass (dynamic bodies only).
    // Non-finite values are ignored.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics;
    void Step(float dt, Vec2 gravity, float maxSpeed);

    RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
    bool simulated_ = true;
    bool registered_ = false;
    bool freezeRotation_ = false;
    float gravityScale_ = 1;
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    Vec2 velocity_{};
    float angularVelocity_ = 0;
    Vec2 force_{};
    bool hasMovePosition_ = false;
    Vec2 movePosition_{};
    bool hasMoveRotation_ = false;
    float moveRotation_ = 0;
};

}  // namespace rt
