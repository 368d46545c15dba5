/*
 * Steps 2D rigid bodies through engine frames of 1/60 s, or through direct Simulate2D calls, and
 * compares where they end up with values worked out by hand. The tests make their bodies through
 * the fixture's Body helper, set type, mass, forces or switches, advance time and read the
 * transform or the body back. The expected positions rest on velocity being updated before
 * position within a step, so another order of integration would shift them.
 */
#include <cmath>

#include "runtime/physics/Physics.h"
#include "runtime/physics/Rigidbody2D.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

class RigidbodyTest : public plk::test::EngineTest {
protected:
    // The object is placed before the component is added, so the body starts out from pos. The
    // defaults give a dynamic body at the origin.
    static Ref<Rigidbody2D> Body(Vec3 pos = {}, RigidbodyType2D type = RigidbodyType2D::Dynamic) {
        auto go = GameObject::Create("Body");
        go->transform().SetPosition(pos);
        return go->AddComponent<Rigidbody2D>(type);
    }
};

}  // namespace

TEST_F(RigidbodyTest, DynamicBodyFallsBelowTheFloorOnTheExpectedFrame) {
    // Semi-implicit Euler at 1/60 s under 9.81: after n frames y = -9.81 / 3600 * n (n + 1) / 2,
    // which first passes -1 at n = 27.
    auto body = Body({0, 0, 3});
    int frames = 0;
    // The limit of 100 ends the loop even if the body never falls; the count would then be 100 and
    // the comparison with 27 would fail.
    while (body->transform().position().y >= -1 && frames < 100) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 27);
    EXPECT_NEAR(body->transform().position().y, -9.81f / 3600 * 27 * 28 / 2, 1e-4f);
    EXPECT_NEAR(body->velocity().y, -9.81f * 27 / 60, 1e-4f);
    EXPECT_EQ(body->transform().position().z, 3.f);  // the plane of motion is x-y
}

TEST_F(RigidbodyTest, BodyTypesAndSwitchesDecideWhatMoves) {
    struct Case {
        const char* name;
        RigidbodyType2D type;
        bool simulated, enabled, active;
        // In 60 frames a falling body covers 9.81 / 3600 * 60 * 61 / 2 = 9.81 * 61 / 120, about
        // 4.99 units, while a speed of 1 carries it 1 unit along x.
        Vec2 expected;  // after 60 frames, starting at rest with velocity (1, 0)
    } cases[] = {
        {"dynamic", RigidbodyType2D::Dynamic, true, true, true, {1, -9.81f * 61 / 120}},
        {"kinematic", RigidbodyType2D::Kinematic, true, true, true, {1, 0}},
        {"static", RigidbodyType2D::Static, true, true, true, {0, 0}},
        {"not simulated", RigidbodyType2D::Dynamic, false, true, true, {0, 0}},
        {"disabled", RigidbodyType2D::Dynamic, true, false, true, {0, 0}},
        {"inactive", RigidbodyType2D::Dynamic, true, true, false, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto body = Body({}, c.type);
        // Set for all the cases, so a body that stays put is held by its type or by a switch and
        // not by a lack of speed.
        body->SetVelocity({1, 0});
        body->SetSimulated(c.simulated);
        body->SetEnabled(c.enabled);
        body->gameObject().SetActive(c.active);
        Frames(60);
        const Vec3 p = body->transform().position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f);
        DestroyImmediate(body->gameObjectRef());
    }
}

TEST_F(RigidbodyTest, ImpulseChangesVelocityAtOnceAndForceOverOneStep) {
    // A dropped bubble: mass 0.1, gravity scale 4, thrown up by an impulse of 0.5.
    auto bubble = Body();
    bubble->SetGravityScale(4);
    bubble->SetMass(0.1f);
    bubble->AddForce({0.05f, 0.5f}, ForceMode2D::Impulse);
    // Read before any frame has run: the impulse is divided by the mass at once, 0.05 / 0.1 = 0.5
    // and 0.5 / 0.1 = 5.
    EXPECT_NEAR(bubble->velocity().x, 0.5f, 1e-6f);
    EXPECT_NEAR(bubble->velocity().y, 5.f, 1e-6f);
    Frames(1);
    EXPECT_NEAR(bubble->velocity().y, 5.f - 4 * 9.81f / 60, 1e-5f);
    EXPECT_GT(bubble->transform().position().y, 0.f);

    auto pushed = Body();
    pushed->SetGravityScale(0);
    pushed->SetMass(2);
    pushed->AddForce({120, 0});  // 60 units/s^2 for one frame
    // A plain force only acts in the next step, where it adds 120 / 2 / 60 = 1 to the speed.
    EXPECT_EQ(pushed->velocity().x, 0.f);
    Frames(1);
    EXPECT_NEAR(pushed->velocity().x, 1.f, 1e-5f);
    Frames(1);
    EXPECT_NEAR(pushed->velocity().x, 1.f, 1e-5f);  // the force was used up
}

TEST_F(RigidbodyTest, StepUsesScaledTimeAndTheCurrentTransform) {
    auto body = Body();
    body->SetGravityScale(0);
    body->SetVelocity({6, 0});
    Time::SetTimeScale(0);
    Frames(10);
    EXPECT_EQ(body->transform().position().x, 0.f);
    Time::SetTimeScale(2);
    // Double time makes this frame 2 / 60 s long, so the body moves 6 * 2 / 60 = 0.2.
    Frames(1);
    EXPECT_NEAR(body->transform().position().x, 0.2f, 1e-5f);
    Time::SetTimeScale(1);

    // Code that moves the object (a pool re-parenting a view) is respected.
    auto board = GameObject::Create("Board");
    board->transform().SetPosition({100, 0, 0});
    // Passing false keeps the local position of 0.2, which puts the body at 100.2; the next step
    // adds 6 / 60 = 0.1. A body that stepped from a position remembered earlier would throw the
    // object back to about 0.3.
    body->gameObject().SetParent(board, false);
    Frames(1);
    EXPECT_NEAR(body->transform().position().x, 100.3f, 1e-4f);
    // The jump leaves the velocity alone, so the next frame takes x from -5 to -4.9.
    body->SetPosition({-5, 2});
    Frames(1);
    EXPECT_NEAR(body->position().x, -4.9f, 1e-4f);
    EXPECT_NEAR(body->position().y, 2.f, 1e-5f);
}

TEST_F(RigidbodyTest, StaticBodiesKeepNoVelocityAndKinematicOnesFollowMoves) {
    auto body = Body();
    body->SetVelocity({3, 3});
    body->SetBodyType(RigidbodyType2D::Static);
    EXPECT_EQ(body->velocity(), (Vec2{0, 0}));
    // The impulse on a static body must be dropped, not stored, or it would show up once the body
    // is dynamic again.
    body->AddForce({0, 10}, ForceMode2D::Impulse);
    body->SetBodyType(RigidbodyType2D::Dynamic);
    EXPECT_EQ(body->velocity(), (Vec2{0, 0}));

    body->SetIsKinematic(true);
    body->MovePosition({4, 5});
    body->MoveRotation(90);
    // One frame is enough to reach both targets, and the exact match on y shows that gravity does
    // not pull a kinematic body.
    Frames(1);
    EXPECT_EQ(body->position(), (Vec2{4, 5}));
    EXPECT_NEAR(body->rotation(), 90.f, 1e-3f);

    body->SetAngularVelocity(60);
    // 60 degrees per second over 3 / 60 s adds 3 degrees to the 90 reached before.
    Frames(3);
    EXPECT_NEAR(body->rotation(), 93.f, 1e-2f);
}

TEST_F(RigidbodyTest, BadValuesAreRefusedAndSpeedIsCapped) {
    auto body = Body();
    body->SetMass(0);
    EXPECT_FLOAT_EQ(body->mass(), 0.0001f);
    // Zero was raised to the smallest mass, 0.0001, but NaN is ignored and leaves that value
    // standing.
    body->SetMass(NAN);
    EXPECT_FLOAT_EQ(body->mass(), 0.0001f);
    body->SetGravityScale(NAN);
    EXPECT_EQ(body->gravityScale(), 1.f);
    // One bad component refuses the whole vector, so the valid 1 in y has no effect either.
    body->AddForce({NAN, 1}, ForceMode2D::Impulse);
    body->SetVelocity({INFINITY, 0});
    EXPECT_EQ(body->velocity(), (Vec2{0, 0}));

    body->SetMass(1);
    body->SetGravityScale(0);
    // The impulse asks for a speed of 1000. The step cuts it to 100 before moving the body, which
    // is why the distance is 100 / 60 and not 1000 / 60.
    body->AddForce({1000, 0}, ForceMode2D::Impulse);
    Frames(1);
    EXPECT_NEAR(body->velocity().x, 100.f, 1e-3f);
    EXPECT_NEAR(body->position().x, 100.f / 60, 1e-4f);

    Physics::Simulate2D(NAN);
    Physics::Simulate2D(-1);
    EXPECT_NEAR(body->position().x, 100.f / 60, 1e-4f);
}

TEST_F(RigidbodyTest, ManualSimulationWhenAutomaticStepsAreOff) {
    auto body = Body();
    Physics::SetAutoSimulation2D(false);
    Frames(5);
    EXPECT_EQ(body->position().y, 0.f);
    Physics::SetGravity2D({0, -10});
    // Taken as one step of 0.5 s: the speed becomes -10 * 0.5 = -5 and the position -5 * 0.5 =
    // -2.5. Splitting the time into smaller steps would give a shorter fall.
    Physics::Simulate2D(0.5f);
    EXPECT_NEAR(body->position().y, -2.5f, 1e-5f);
}
