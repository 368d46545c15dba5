/*
 * Checks the helpers that fade, show, hide, spin and place scene objects. Fades work on one colour
 * target per object, found among its sprite, text or material, so the first test settles that
 * choice and the later ones build on it. Tweens move on only as Frames runs the engine, at 60
 * frames a second, and the tests run a frame more than a fade needs before they look at its end.
 * Log captures tell apart the failures that are reported from those that pass silently.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/render/Camera.h"
#include "runtime/render/Material.h"
#include "runtime/render/MeshFilter.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/Screen.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "support/EngineFixture.h"
#include "util/SceneObjectExt2.h"

using VHCommon::ColoredObject;
using VHCommon::SceneObjectExt2;

namespace {

class SceneObjectExt2Test : public plk::test::EngineTest {
protected:
    void SetUp() override {
        // The base fixture goes first, before objects and screen are touched; the screen is reset
        // because a test here sets its own size.
        EngineTest::SetUp();
        rt::Screen::Reset();
        atlas_ = std::make_shared<rt::SpriteCollection>("Test", 64, 64);
        // At 100 pixels a unit, 32 pixels make the 0.32 height that the placement test counts on.
        atlas_->AddRegion("dot", {0, 0, 32, 32});
    }
    // A plane drawn with a material of its own.
    rt::Ref<rt::GameObject> Plane(const char* name, bool withColor = true) {
        auto go = rt::GameObject::Create(name);
        go->AddComponent<rt::MeshFilter>();
        auto r = go->AddComponent<rt::MeshRenderer>();
        r->SetSharedMaterial(std::make_shared<rt::Material>("Dim", "Unlit", withColor));
        return go;
    }
    std::shared_ptr<rt::SpriteCollection> atlas_;
};

}  // namespace

TEST_F(SceneObjectExt2Test, ColourTargetIsTheSpriteThenTheTextThenTheMaterial) {
    auto sprite = rt::GameObject::Create("S");
    auto s = sprite->AddComponent<rt::SpriteRenderer>(atlas_, "dot");
    EXPECT_EQ(SceneObjectExt2::FindColoredObject(sprite).kind(), ColoredObject::Kind::Sprite);
    EXPECT_EQ(SceneObjectExt2::FindColoredObject(sprite).target(), s.get());

    auto text = rt::GameObject::Create("T");
    text->AddComponent<rt::TextMesh>("hi");
    EXPECT_EQ(SceneObjectExt2::FindColoredObject(text).kind(), ColoredObject::Kind::TextMesh);

    auto plane = Plane("Plane");
    auto r = plane->GetComponent<rt::MeshRenderer>();
    // Read before the search, because FindColoredObject gives the renderer its own material copy
    // and the shared one is needed for comparison.
    auto shared = r->sharedMaterial();
    auto found = SceneObjectExt2::FindColoredObject(plane);
    EXPECT_EQ(found.kind(), ColoredObject::Kind::Material);
    EXPECT_TRUE(r->hasMaterialInstance());  // the renderer's own copy, not the shared one
    EXPECT_NE(found.material(), shared);

    rt::LogCapture log;
    // A renderer whose material has no colour is reported in the log; an object with nothing to
    // draw and an empty reference give the same false result silently.
    EXPECT_FALSE(SceneObjectExt2::FindColoredObject(Plane("Flat", false)));
    EXPECT_TRUE(log.Contains("FindColoredObject Fail : Flat"));
    log.Clear();
    EXPECT_FALSE(SceneObjectExt2::FindColoredObject(rt::GameObject::Create("Empty")));
    EXPECT_FALSE(SceneObjectExt2::FindColoredObject(rt::Ref<rt::GameObject>()));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SceneObjectExt2Test, FadeInShowsAlphaZeroAtOnceAndReachesTheTarget) {
    auto plane = Plane("Backdrop");
    plane->SetActive(false);
    int completed = 0;
    rt::LogCapture log;
    auto tween = SceneObjectExt2::FadeIn(plane, 0.3f, 0.7f, [&] { ++completed; });
    ASSERT_TRUE(tween.IsActive());
    EXPECT_TRUE(log.Contains("RunFadeInTween"));
    // Taken after FadeIn, when the renderer already holds its own copy, since that copy is what
    // the fade changes.
    auto mat = plane->GetComponent<rt::MeshRenderer>()->sharedMaterial();
    EXPECT_EQ(mat->color(), rt::Color(1, 1, 1, 0));
    Frames(1);
    EXPECT_TRUE(plane->activeSelf());  // activated when the tween started
    // 0.3 seconds are 18 frames; with the one above, 19 have run.
    Frames(18);
    EXPECT_NEAR(mat->color().a, 0.7f, 1e-4f);
    EXPECT_EQ(completed, 1);

    // A new fade completes the running one first, without any of its callbacks: the fade-out's
    // end neither hides the renderer nor reports; the fade-in starts from alpha 0.
    int first = 0;
    auto r = plane->GetComponent<rt::MeshRenderer>();
    SceneObjectExt2::FadeOut(plane, 1, false, [&] { ++first; });
    // Three frames of sixty leave the fade-out well short of its end, so the next fade has to cut
    // it off.
    Frames(3);
    auto in = SceneObjectExt2::FadeIn(plane, 1, 1);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(r->enabled());
    EXPECT_EQ(mat->color().a, 0);
    // Runs past the time at which the replaced fade-out would have ended too, so a late callback
    // or a hidden renderer would show.
    Frames(61);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(r->enabled());
    EXPECT_EQ(mat->color().a, 1);
    EXPECT_FALSE(in.IsActive());
}

TEST_F(SceneObjectExt2Test, FadeOutDisablesTheRendererOrDeactivates) {
    auto go = rt::GameObject::Create("S");
    auto s = go->AddComponent<rt::SpriteRenderer>(atlas_, "dot");
    int done = 0;
    SceneObjectExt2::FadeOut(go, 0.2f, false, [&] { ++done; });
    Frames(13);
    EXPECT_EQ(s->color().a, 0);
    EXPECT_FALSE(s->enabled());
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(done, 1);

    // The first fade left the alpha at 0; this gives the second one a visible colour to start
    // from.
    s->SetColor(rt::Color::White());
    SceneObjectExt2::FadeOut(go, 0.2f, true, {});
    Frames(13);
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(SceneObjectExt2Test, ObjectsWithoutColourAndEmptyDeactivation) {
    auto empty = rt::GameObject::Create("Bare");
    int calls = 0;
    rt::LogCapture log;
    EXPECT_FALSE(SceneObjectExt2::FadeIn(empty, 0.3f, 1, [&] { ++calls; }).IsActive());
    EXPECT_TRUE(log.Contains("SceneObject [Bare] Has no color property"));
    // Longer than the 18 frames the fade would take, which shows that the callback is dropped and
    // not merely delayed.
    Frames(30);
    EXPECT_EQ(calls, 0);

    SceneObjectExt2::Deactivate(empty, false, [&] { ++calls; });
    EXPECT_TRUE(log.Contains("Deactivate On Empty sceneObejct"));
    // With nothing to hide the callback still runs, and at once, as no frame has passed since the
    // call.
    EXPECT_EQ(calls, 1);
    SceneObjectExt2::Deactivate(rt::Ref<rt::GameObject>(), true, [&] { ++calls; });
    EXPECT_EQ(calls, 1);  // nothing at all for none

    auto plane = Plane("P");
    auto r = plane->GetComponent<rt::MeshRenderer>();
    r->SetEnabled(false);
    plane->SetActive(false);
    // Has to undo both ways of hiding, the disabled renderer and the inactive object, since a
    // fade-out can leave either.
    SceneObjectExt2::Activate(plane);
    EXPECT_TRUE(plane->activeSelf());
    EXPECT_TRUE(r->enabled());
}

TEST_F(SceneObjectExt2Test, RoundTurnsFullCircles) {
    auto go = rt::GameObject::Create("Circle");
    // Two turns in one second: 30 frames are half of it and give 360 degrees. The angle is not
    // wrapped, so the end reads 720.
    SceneObjectExt2::Round(go, 2, 1, false);
    Frames(30);
    EXPECT_NEAR(go->transform().localEulerAngles().z, 360, 1e-2f);
    Frames(30);
    EXPECT_NEAR(go->transform().localEulerAngles().z, 720, 1e-2f);

    go->transform().SetLocalEulerAngles({0, 0, 0});
    auto spin = SceneObjectExt2::Round(go, 1, -0.5f, true);  // endless half-second turns, clockwise
    // 15 frames are a quarter of a second, half of a half-second turn; the negative duration makes
    // it -180.
    Frames(15);
    EXPECT_NEAR(go->transform().localEulerAngles().z, -180, 1e-2f);
    Frames(60);
    EXPECT_TRUE(spin.IsActive());
}

TEST_F(SceneObjectExt2Test, PositionFromBottomPutsTheLowerEdgeAboveTheViewsBottom) {
    rt::Screen::Set(720, 1280, 320);
    auto camGo = rt::GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->AddComponent<rt::Camera>()->SetOrthographicSize(5);
    auto go = rt::GameObject::Create("Banner");
    go->transform().SetLocalPosition({1, 2, 3});
    go->AddComponent<rt::SpriteRenderer>(atlas_, "dot");  // 0.32 high
    SceneObjectExt2::PositionFromBottom(go, 64);
    const rt::Vec3 p = go->transform().localPosition();
    EXPECT_FLOAT_EQ(p.x, 1);
    // The view is 10 units high over 1280 pixels, so 64 pixels are 0.5 units. Half the sprite's
    // height, 0.16, lifts its centre, and the bottom lies at -5, which gives -4.34.
    EXPECT_NEAR(p.y, 5.0f / 1280 * 2 * 64 + 0.16f - 5, 1e-5f);
    EXPECT_FLOAT_EQ(p.z, 3);
}
