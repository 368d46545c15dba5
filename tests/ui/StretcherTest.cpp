/*
 * Checks how stretch components fit a sprite or a whole object to a 2D camera's view at several
 * screen sizes. A sizing test sets the screen, builds a camera and an object, assigns the
 * component's public fields and runs one frame before it reads the result. Stretcher sets the
 * renderer's scale or a sliced sprite's dimensions, BGStretch the renderer's scale and GlimStretch
 * the transform's scale. The screen size is global, so the fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include "runtime/render/Camera2D.h"
#include "runtime/render/Screen.h"
#include "runtime/render/SpriteRenderer.h"
#include "support/EngineFixture.h"
#include "ui/GlimSlicedSprite.h"
#include "ui/Stretcher.h"

namespace {

class StretcherTest : public plk::test::EngineTest {
protected:
    // gtest builds a new fixture object for each test, so each gets its own atlas. With a sprite
    // of one unit, an expected scale equals the covered size in units.
    std::shared_ptr<rt::SpriteCollection> atlas = [] {
        auto c = std::make_shared<rt::SpriteCollection>("Stretch", 256, 256, 100);
        c->AddRegion("bg", {0, 0, 100, 100});  // 1 x 1 unit
        return c;
    }();
    void TearDown() override {
        rt::Screen::Reset();
        EngineTest::TearDown();
    }
    // A 2D camera whose view is 20 units tall (fit height); its width follows the screen.
    static rt::Ref<rt::Camera2D> ViewCam(rt::Camera2D::AutoScale mode = rt::Camera2D::AutoScale::FitHeight) {
        auto go = rt::GameObject::Create("cam");
        auto c = go->AddComponent<rt::Camera2D>();
        c->SetSizeMode(rt::Camera2D::SizeMode::OrthographicSize);
        c->SetOrthographicSize(10);
        rt::Camera2D::ResolutionOverride o;
        o.autoScaleMode = mode;
        c->SetResolutionOverrides({o});
        return c;
    }
    template <class T>
    rt::Ref<T> Background(const rt::Ref<rt::Camera2D>& cam, bool sprite = true) {
        auto go = rt::GameObject::Create("BG");
        if (sprite) go->AddComponent<rt::SpriteRenderer>(atlas, "bg");
        auto s = go->AddComponent<T>();
        s->cam = cam;
        return s;
    }
};

// With a fit-height camera the view width is 20 * w / h: 1080 x 1920 gives 11.25. Stretcher, and
// BGStretch without rateMaintain, fill each axis separately. BGStretch with it and GlimStretch use
// the larger side for both axes, so the square sprite covers the view undistorted.
TEST_F(StretcherTest, ScaleStretchersForScreenSizes) {
    struct Case {
        int w, h;
        float viewW;
    } cases[] = {{720, 1440, 10}, {1080, 1920, 11.25f}, {1440, 720, 40}};
    for (const Case& c : cases) {
        rt::Screen::Set(c.w, c.h, 320);
        auto cam = ViewCam();
        auto plain = Background<Stretcher>(cam);
        auto bg = Background<BGStretch>(cam);
        auto loose = Background<BGStretch>(cam);
        loose->rateMaintain = false;
        auto glim = Background<GlimStretch>(cam);
        Frames(1);
        const float big = std::max(c.viewW, 20.0f);
        auto spriteScale = [](const rt::Component& s) { return s.GetComponent<rt::SpriteRenderer>()->scale(); };
        EXPECT_NEAR(spriteScale(*plain).x, c.viewW, 1e-3f) << c.w;
        EXPECT_NEAR(spriteScale(*plain).y, 20, 1e-3f);
        // The stretch goes into the renderer's scale, so the transform, and with it any child
        // object, keeps its size.
        EXPECT_EQ(plain->transform().localScale(), rt::Vec3::One());
        EXPECT_NEAR(spriteScale(*bg).x, big, 1e-3f) << c.w;
        EXPECT_NEAR(spriteScale(*bg).y, big, 1e-3f);
        EXPECT_NEAR(spriteScale(*loose).x, c.viewW, 1e-3f);
        EXPECT_NEAR(spriteScale(*loose).y, 20, 1e-3f);
        EXPECT_NEAR(glim->transform().localScale().x, big, 1e-3f) << c.w;
        EXPECT_NEAR(glim->transform().localScale().z, big, 1e-3f);
        for (auto& root : rt::AllRootObjects()) rt::DestroyImmediate(root);
    }
}

// The target comes from the 640 x 960 native resolution and the 1080 x 1920 screen. FitWidth holds
// 640 and gives a height of 640 * 1920 / 1080 = 1137.78; FitHeight holds 960 and gives a width of
// 960 * 1080 / 1920 = 540. FitVisible leaves the dimensions alone.
TEST_F(StretcherTest, SlicedDimensionsFollowTheFitMode) {
    struct Case {
        rt::Camera2D::AutoScale mode;
        STRETCH_SIDE side;
        // With HORIZONTAL, keeping the rate turns the 2:1 start of 400 x 200 into 640 x 320. With
        // VIRTICAL the width stays 400 either way, and under FitWidth the height changes only when
        // the flag is set.
        bool keep;
        rt::Vec2 expect;
    } cases[] = {
        {rt::Camera2D::AutoScale::FitWidth, STRETCH_SIDE::HORIZONTAL, true, {640, 320}},
        {rt::Camera2D::AutoScale::FitWidth, STRETCH_SIDE::HORIZONTAL, false, {640, 200}},
        {rt::Camera2D::AutoScale::FitWidth, STRETCH_SIDE::VIRTICAL, false, {400, 200}},
        {rt::Camera2D::AutoScale::FitWidth, STRETCH_SIDE::VIRTICAL, true, {400, 1137.7778f}},
        {rt::Camera2D::AutoScale::FitWidth, STRETCH_SIDE::BOTH, true, {640, 1137.7778f}},
        {rt::Camera2D::AutoScale::FitHeight, STRETCH_SIDE::VIRTICAL, false, {400, 960}},
        {rt::Camera2D::AutoScale::FitHeight, STRETCH_SIDE::HORIZONTAL, true, {540, 270}},
        {rt::Camera2D::AutoScale::FitHeight, STRETCH_SIDE::BOTH, false, {540, 960}},
        {rt::Camera2D::AutoScale::FitVisible, STRETCH_SIDE::BOTH, true, {400, 200}},
    };
    rt::Screen::Set(1080, 1920, 320);
    for (const Case& c : cases) {
        auto camObj = rt::GameObject::Create("cam");
        auto cam = camObj->AddComponent<rt::Camera2D>();
        cam->SetNativeResolution(640, 960);
        rt::Camera2D::ResolutionOverride o;
        o.autoScaleMode = c.mode;
        cam->SetResolutionOverrides({o});
        auto go = rt::GameObject::Create("Panel");
        auto sliced = go->AddComponent<GlimSlicedSprite>(atlas, "bg");
        sliced->SetDimensions({400, 200});
        auto s = go->AddComponent<Stretcher>();
        s->cam = cam;
        s->side = c.side;
        s->rateMaintain = c.keep;
        Frames(1);
        EXPECT_NEAR(sliced->dimensions().x, c.expect.x, 1e-2f) << int(c.mode) << " " << int(c.side) << " " << c.keep;
        EXPECT_NEAR(sliced->dimensions().y, c.expect.y, 1e-2f) << int(c.mode) << " " << int(c.side) << " " << c.keep;
        rt::DestroyImmediate(go);
        rt::DestroyImmediate(camObj);
    }
}

TEST_F(StretcherTest, PropertiesByNameAndObjectsWithoutRenderers) {
    auto go = rt::GameObject::Create("Panel");
    auto sliced = go->AddComponent<GlimSlicedSprite>(atlas, "bg");
    EXPECT_EQ(Stretcher::GetPropValue(*sliced, "dimensions"), (rt::Vec2{50, 50}));
    EXPECT_TRUE(Stretcher::SetPropValue(*sliced, "dimensions", {70, 80}));
    EXPECT_EQ(sliced->dimensions(), (rt::Vec2{70, 80}));
    // A missing property reads as a default Vec2, which a caller can't tell from a real value;
    // only SetPropValue reports the miss.
    EXPECT_EQ(Stretcher::GetPropValue(*sliced, "nothing"), (rt::Vec2{}));
    auto other = go->AddComponent<Stretcher>();
    EXPECT_EQ(Stretcher::GetPropValue(*other, "dimensions"), (rt::Vec2{}));
    EXPECT_FALSE(Stretcher::SetPropValue(*other, "dimensions", {1, 1}));

    rt::Screen::Set(720, 1440, 320);
    auto cam = ViewCam();
    auto empty = Background<Stretcher>(cam, false);
    // A scale other than one shows that Stretcher leaves the transform untouched when there is no
    // renderer to size.
    empty->transform().SetLocalScale({3, 3, 3});
    auto emptyBg = Background<BGStretch>(cam, false);
    Frames(1);
    EXPECT_EQ(empty->transform().localScale(), (rt::Vec3{3, 3, 3}));
    EXPECT_EQ(emptyBg->transform().localScale(), rt::Vec3::One());
}

TEST_F(StretcherTest, GlimStretchCountsItsOwnPosition) {
    rt::Screen::Set(720, 1440, 320);
    auto cam = ViewCam();
    auto root = rt::GameObject::Create("Root");
    auto child = rt::GameObject::Create("Child", root);
    child->transform().SetLocalPosition({1.5f, 0, 0});  // spans 1..2 on x; with the origin 0..2
    child->AddComponent<rt::SpriteRenderer>(atlas, "bg");
    EXPECT_NEAR(GlimStretch::GetRenderBound(*root).size().x, 2, 1e-5f);
    auto g = root->AddComponent<GlimStretch>();
    g->cam = cam;
    Frames(1);
    // bounds 2 x 1 against a view of 10 x 20: 2 / 1 > 0.5, so c = 20 / 1.
    EXPECT_NEAR(root->transform().localScale().x, 20, 1e-4f);
}

}  // namespace
