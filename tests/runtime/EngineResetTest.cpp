// Engine::Reset (what every EngineTest fixture runs first) leaves the play kit as a fresh process
// has it: no tween, no touch or key, default physics settings, the default screen.
#include <gtest/gtest.h>

#include <limits>

#include "runtime/physics/BoxCollider.h"
#include "runtime/input/Input.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/render/Screen.h"
#include "runtime/input/ScriptedInput.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

// The fixture has already reset the engine once before each body, so every test starts from
// defaults, spoils them, and calls Reset again itself.
class EngineResetTest : public plk::test::EngineTest {};

TEST_F(EngineResetTest, TweensOfPlainValuesAreDroppedWithoutCallbacks) {
    // A getter/setter tween is tied to no object, so destroying the scene alone would leave it.
    static float value = 0;  // outlives the test, as a service's field would
    value = 0;
    int callbacks = 0;
    Tween t = Tweens::To([] { return value; }, [](float v) { value = v; }, 1.0f, 1.0f)
                  .SetId("Fade")
                  .OnComplete([&] { ++callbacks; })
                  .OnKill([&] { ++callbacks; });
    // The sequence has a number as its id and the tween a string, so both kinds of lookup are
    // checked after the reset.
    auto seq = Sequence::Create().SetId(7);
    seq.AppendInterval(0.5f).AppendCallback([&] { ++callbacks; });
    Frames(3);
    const float reached = value;
    // Proves the tween was really running. Had it not moved, the later check that the value stays
    // put would pass for nothing.
    ASSERT_GT(reached, 0);

    Engine::Reset();
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(Tweens::IsActive("Fade"));
    EXPECT_FALSE(Tweens::IsActive(7));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    // Any tween that survived would move the value or fire a callback in these frames.
    Frames(60);
    EXPECT_EQ(value, reached);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(EngineResetTest, PhysicsSettingsReturnToTheirDefaults) {
    // Each setting is given a value other than its default, so a setting that Reset misses shows
    // up below.
    Physics::SetGravity2D({0, -1});
    Physics::SetMaxTranslationSpeed2D(3);
    Physics::SetQueriesHitTriggers(false);
    Physics::SetAutoSimulation2D(false);
    auto box = GameObject::Create("Box");
    box->AddComponent<BoxCollider>();
    ASSERT_EQ(Physics::colliderCount(), 1u);

    Engine::Reset();
    EXPECT_EQ(Physics::gravity2D(), Vec2(0, Physics::kDefaultGravityY));
    EXPECT_EQ(Physics::maxTranslationSpeed2D(), 100.0f);
    EXPECT_TRUE(Physics::queriesHitTriggers());
    EXPECT_TRUE(Physics::autoSimulation2D());
    EXPECT_EQ(Physics::colliderCount(), 0u);

    // Bodies made after the reset fall again in the engine's own step.
    auto ball = GameObject::Create("Ball");
    ball->AddComponent<Rigidbody2D>();
    // No test code steps the physics, so a ball below 0 shows that both automatic simulation and
    // gravity are back.
    Frames(10);
    EXPECT_LT(ball->transform().position().y, 0);
}

TEST_F(EngineResetTest, InputForgetsHeldTouchesKeysAndScriptedEvents) {
    // This reference is used again after the reset, which therefore has to empty the scripted
    // input and not replace it.
    auto& in = ScriptedInput::Get();
    const int f = ScriptedInput::NextFrame();
    in.Press(f, {100, 200});
    in.KeyDown(f, KeyCode::Space);
    // The releases are scheduled 100 frames ahead, so after two frames the touch and the key are
    // still held and two events are still waiting.
    in.Release(f + 100);
    in.KeyUp(f + 100, KeyCode::Space);
    Input::SetMultiTouchEnabled(false);
    Frames(2);
    ASSERT_EQ(Input::touchCount(), 1);
    ASSERT_TRUE(Input::GetKey(KeyCode::Space));
    ASSERT_TRUE(Input::GetMouseButton(0));

    Engine::Reset();
    EXPECT_EQ(in.pending(), 0u);
    EXPECT_TRUE(Input::multiTouchEnabled());
    EXPECT_EQ(Input::touchCount(), 0);
    // One more frame is run because leftover input could also surface only when the next frame is
    // read.
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));  // released by the reset, not by a key-up
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(EngineResetTest, ScreenReturnsToThePortraitPhone) {
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::height(), 1280);
    EXPECT_EQ(Screen::dpi(), 320.0f);
    Screen::Set(1920, 1080, 0);
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    Engine::Reset();
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::height(), 1280);
    EXPECT_EQ(Screen::dpi(), 320.0f);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
}

TEST_F(EngineResetTest, NonsenseScreenFactsReadAsNotReported) {
    Screen::Set(-5, 1280, -1);
    EXPECT_EQ(Screen::width(), 0);
    EXPECT_EQ(Screen::dpi(), 0.0f);
    // NaN slips past a plain "less than zero" test, and infinity below is positive, so each needs
    // its own case besides the negative numbers. All of them read as 0, the value for "not
    // reported".
    Screen::Set(720, -1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Screen::height(), 0);
    EXPECT_EQ(Screen::dpi(), 0.0f);
    Screen::Set(720, 1280, std::numeric_limits<float>::infinity());
    EXPECT_EQ(Screen::dpi(), 0.0f);
}

}  // namespace
