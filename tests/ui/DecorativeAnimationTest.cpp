// Frame counts here hold whichever of tweens and waiting routines runs first in a frame: every
// check sits well inside a tween's span or at least two frames past its end.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/render/ParticleSystem.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "support/EngineFixture.h"
#include "ui/AnimateDirection.h"
#include "ui/AnimateShine.h"
#include "ui/CommonAnimation.h"
#include "ui/DestroyParticles.h"
#include "ui/PuddingAnimation.h"

namespace {

class DecorativeAnimationTest : public plk::test::EngineTest {
protected:
    std::shared_ptr<rt::SpriteCollection> atlas = [] {
        auto c = std::make_shared<rt::SpriteCollection>("Deco", 64, 64, 100);
        c->AddRegion("dot", {0, 0, 10, 10});
        return c;
    }();
    static void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60))); }
    static float ScaleX(const rt::Ref<rt::GameObject>& go) { return go->transform().localScale().x; }
    // A shine wired to its arrow before it is enabled, so that the enable starts its cycle.
    std::pair<rt::Ref<rt::SpriteRenderer>, rt::Ref<ChangeShine>> EnabledShine() {
        auto arrowObj = rt::GameObject::Create("ArrowShine");
        auto arrow = arrowObj->AddComponent<rt::SpriteRenderer>(atlas, "dot");
        auto go = rt::GameObject::Create("Shine");
        go->SetActive(false);
        auto cs = go->AddComponent<ChangeShine>();
        cs->arrow1 = arrow;
        go->SetActive(true);
        return {arrow, cs};
    }
};

TEST_F(DecorativeAnimationTest, DirectionPulsesWhileEnabledAndStopsWhereItIs) {
    auto go = rt::GameObject::Create("Arrow");
    go->AddComponent<AnimateDirection>();
    Seconds(0.25f);
    const float rising = ScaleX(go);
    EXPECT_GT(rising, 1.03f);
    EXPECT_LT(rising, 1.1f);
    Seconds(0.27f);  // just past the top
    EXPECT_NEAR(ScaleX(go), 1.1f, 0.01f);
    Seconds(0.5f);  // back down, and the loop begins again
    EXPECT_NEAR(ScaleX(go), 1.0f, 0.01f);
    Seconds(0.2f);
    go->SetActive(false);
    const float stopped = ScaleX(go);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(ScaleX(go), stopped);
    go->SetActive(true);  // from the captured scale again
    EXPECT_FLOAT_EQ(ScaleX(go), 1.0f);
}

TEST_F(DecorativeAnimationTest, ScaleUpAndDownWaitsForItsStart) {
    auto go = rt::GameObject::Create("Combo");
    go->transform().SetLocalScale({2, 2, 1});
    auto a = go->AddComponent<AnimateScaleUpAndDown>();
    Seconds(1);
    EXPECT_FLOAT_EQ(ScaleX(go), 2.0f);
    a->StartAnimation();
    Seconds(0.44f);
    EXPECT_NEAR(ScaleX(go), 1.1f, 0.01f);  // an absolute up-scale
    a->StopAnimation();
    const float s = ScaleX(go);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(ScaleX(go), s);
}

TEST_F(DecorativeAnimationTest, FadeScaleGrowsAndFadesTogether) {
    auto go = rt::GameObject::Create("Ring");
    auto sprite = go->AddComponent<rt::SpriteRenderer>(atlas, "dot");
    sprite->SetColor({1, 0, 0, 1});
    go->AddComponent<AnimateFadeScale>();
    EXPECT_EQ(sprite->color(), rt::Color::White());
    Seconds(0.15f);
    // Half way with the default out-quad ease: 0.75 of the change.
    EXPECT_NEAR(ScaleX(go), 1.75f, 0.06f);
    EXPECT_NEAR(sprite->color().a, 0.25f, 0.06f);
    go->SetActive(false);  // completes the running pass, then stops
    Seconds(0.2f);
    const float s = ScaleX(go);
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(ScaleX(go), s);
}

TEST_F(DecorativeAnimationTest, UpDownBobsByItsOffsetAndBack) {
    auto go = rt::GameObject::Create("Hand");
    go->transform().SetLocalPosition({1, 2, 0});
    go->AddComponent<AnimateUpDown>();
    Seconds(0.98f);
    EXPECT_NEAR(go->transform().localPosition().y, 2.15f, 0.003f);
    Seconds(1.05f);
    EXPECT_NEAR(go->transform().localPosition().y, 2.0f, 0.003f);
    EXPECT_FLOAT_EQ(go->transform().localPosition().x, 1.0f);
}

TEST_F(DecorativeAnimationTest, ShinesTurnByTheirRates) {
    auto rays = rt::GameObject::Create("Rays");
    rays->SetActive(false);
    auto shine = rays->AddComponent<AnimateShine>();
    shine->animateSec = 1;
    rays->SetActive(true);
    auto spinner = rt::GameObject::Create("Spinner");
    auto rot = spinner->AddComponent<ShineRotate>();
    rot->zSpeed = 60;
    Seconds(0.5f);
    EXPECT_NEAR(rays->transform().localEulerAngles().z, 45, 2);
    EXPECT_NEAR(spinner->transform().localRotation().ToEuler().z, 30, 0.5f);
    Seconds(1.55f);  // the second quarter turn is under way: past 90, relative to where it was
    EXPECT_GT(rays->transform().localEulerAngles().z, 90 + 45);
    // Disabled in the third quarter turn: that turn runs out, no further one begins.
    rays->SetActive(false);
    Seconds(2);
    EXPECT_NEAR(rays->transform().localEulerAngles().z, 270, 0.01f);
}

TEST_F(DecorativeAnimationTest, ChangeShineCyclesAboutEverySevenSeconds) {
    auto [arrow, cs] = EnabledShine();
    EXPECT_FLOAT_EQ(arrow->color().a, 0.0f);
    // Frames at which a shine begins. The opening fade-out restarts the wait when it ends at 1 s,
    // so the first shine comes a second or two after the enable; later ones every ~7 s.
    std::vector<int> starts;
    float peak = 0;
    bool was = cs->isAnimation;
    for (int f = 1; f <= 60 * 16; ++f) {
        Frames(1);
        if (cs->isAnimation && !was) starts.push_back(f);
        was = cs->isAnimation;
        peak = std::max(peak, arrow->color().a);
    }
    ASSERT_GE(starts.size(), 2u);
    EXPECT_GT(starts[0], 60);
    EXPECT_LE(starts[0], 2 * 60 + 5);
    EXPECT_NEAR(starts[1] - starts[0], 7 * 60, 4);
    EXPECT_NEAR(peak, 0.7f, 0.001f);
}

TEST_F(DecorativeAnimationTest, ChangeShineStopFadesOutAndHoldsUntilStarted) {
    auto [arrow, cs] = EnabledShine();
    Seconds(4.5f);  // in the hold
    ASSERT_NEAR(arrow->color().a, 0.7f, 0.001f);
    cs->StopAnimation();
    Seconds(0.5f);
    EXPECT_NEAR(arrow->color().a, 0.35f, 0.03f);
    Seconds(10);
    EXPECT_FLOAT_EQ(arrow->color().a, 0.0f);
    EXPECT_TRUE(cs->isAnimation);
    cs->StartAnimation();
    Seconds(2.2f);
    EXPECT_NEAR(arrow->color().a, 0.7f, 0.02f);
}

TEST_F(DecorativeAnimationTest, PuddingPlaysOnceAndReturns) {
    auto go = rt::GameObject::Create("Jelly");
    go->SetActive(false);
    go->transform().SetLocalScale({2, 2, 2});
    auto p = go->AddComponent<PuddingAnimation>();
    p->playOnce = true;
    go->SetActive(true);
    Seconds(0.65f);
    EXPECT_NEAR(go->transform().localScale().x, 1.02f, 0.001f);  // absolute target
    Seconds(0.04f);
    EXPECT_NEAR(go->transform().localScale().y, 0.97f, 0.002f);
    EXPECT_NEAR(go->transform().localScale().x, 1.02f, 0.001f);  // x does not return by itself
    Seconds(0.7f);
    EXPECT_EQ(go->transform().localScale(), (rt::Vec3{2, 2, 2}));
}

TEST_F(DecorativeAnimationTest, PuddingBreathesAndResetsWhenDisabled) {
    auto go = rt::GameObject::Create("Jelly");
    go->AddComponent<PuddingAnimation>();
    Seconds(0.62f);
    EXPECT_NEAR(go->transform().localScale().x, 1.02f, 0.002f);
    Seconds(0.6f);
    EXPECT_NEAR(go->transform().localScale().x, 1.0f, 0.002f);  // yoyo back
    go->SetActive(false);
    EXPECT_EQ(go->transform().localScale(), rt::Vec3::One());
    Seconds(0.3f);
    EXPECT_EQ(go->transform().localScale(), rt::Vec3::One());
    // Do on an object without one adds it.
    auto other = rt::GameObject::Create("Other");
    ASSERT_TRUE(PuddingAnimation::Do(other));
    EXPECT_TRUE(other->GetComponent<PuddingAnimation>());
}

TEST_F(DecorativeAnimationTest, CommonFadeBlinksOnceASecondUntilStopped) {
    auto go = rt::GameObject::Create("Blink");
    auto sprite = go->AddComponent<rt::SpriteRenderer>(atlas, "dot");
    sprite->SetColor({1, 1, 1, 0.5f});
    CommonAnimation::StartFadeInOutAnimation(*sprite, 0.5f);
    EXPECT_EQ(sprite->color(), rt::Color::White());
    Seconds(0.49f);
    EXPECT_NEAR(sprite->color().a, 0.3f, 0.01f);
    Seconds(0.5f);
    EXPECT_NEAR(sprite->color().a, 1.0f, 0.01f);
    Seconds(0.28f);
    CommonAnimation::StopFadeInOutAnimation(*sprite);
    const float a = sprite->color().a;
    EXPECT_LT(a, 0.9f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(sprite->color().a, a);
}

TEST_F(DecorativeAnimationTest, ParticleCleanUp) {
    auto timed = rt::GameObject::Create("Timed");
    timed->AddComponent<rt::ParticleSystem>()->SetDuration(0.5f);
    timed->AddComponent<DestroyParticles>();
    auto bare = rt::GameObject::Create("Bare");
    bare->AddComponent<ParticleAutoDestroy>();
    auto done = rt::GameObject::Create("Done");
    auto ps = done->AddComponent<rt::ParticleSystem>();
    ps->SetDuration(0.2f);
    ps->SetLoop(false);
    ps->SetRateOverTime(0);
    ps->Play();
    done->AddComponent<ParticleAutoDestroy>();
    Seconds(0.4f);
    EXPECT_TRUE(timed);
    Seconds(0.2f);
    EXPECT_FALSE(timed);
    EXPECT_FALSE(done);
    Seconds(2);
    EXPECT_TRUE(bare);
}

}  // namespace
