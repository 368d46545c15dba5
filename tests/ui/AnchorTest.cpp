/*
 * Checks where the anchor components put objects, and how they scale them, for cameras with known
 * views. The table-driven tests build a small scene per row, let the component act on enable, a
 * frame later or through a direct call, and compare the transform with hand-worked numbers. They
 * destroy that scene before the next row so that no earlier camera is left to be found. Banner
 * flags, lists of registered anchors and the measured Marrow edges are static, so the fixture
 * resets them around each test.
 */
#include <gtest/gtest.h>

#include "runtime/render/Camera.h"
#include "runtime/render/Camera2D.h"
#include "runtime/render/Screen.h"
#include "support/EngineFixture.h"
#include "ui/BannerAnchor.h"
#include "ui/GUIAnchor2.h"
#include "ui/MarrowBannerAnchor.h"
#include "util/VHTool.h"

namespace {

class AnchorTest : public plk::test::EngineTest {
protected:
    // Both banner flags start as true because a later test sets true again and expects nothing to
    // move. With a flag left false by an earlier test, that call would count as a change.
    void SetUp() override {
        EngineTest::SetUp();
        rt::Screen::Reset();
        MarrowBannerAnchor::Reset();
        BannerAnchor::bannerActive = CustomBannerAnchor::bannerActive = true;
    }
    // The anchor lists are static and would carry entries into the next test, where the registered
    // count is checked exactly.
    void TearDown() override {
        rt::Screen::Reset();
        MarrowBannerAnchor::Reset();
        BannerAnchor::bannerAnchors.clear();
        CustomBannerAnchor::bannerAnchors.clear();
        EngineTest::TearDown();
    }
    // A 2D camera whose view is `height` world units tall (fit height), centre origin, at camera y.
    static rt::Ref<rt::Camera2D> Cam2D(const rt::Ref<rt::GameObject>& parent, float height, float camY = 0,
                                       bool main = false) {
        // The camera is a child of the given parent, so destroying the parent removes it as well.
        // The MainCamera tag is set on request, for the tests of code that is not handed a camera.
        auto go = rt::GameObject::Create("cam", parent);
        if (main) go->SetTag("MainCamera");
        go->transform().SetPosition({0, camY, 0});
        auto c = go->AddComponent<rt::Camera2D>();
        c->SetSizeMode(rt::Camera2D::SizeMode::OrthographicSize);
        // Orthographic size is half the view height, so a 19-unit view reaches 9.5 units above and
        // below the camera.
        c->SetOrthographicSize(height / 2);
        rt::Camera2D::ResolutionOverride o;
        o.autoScaleMode = rt::Camera2D::AutoScale::FitHeight;
        c->SetResolutionOverrides({o});
        // Computes the view at once, since some tests measure it before any frame has run.
        c->UpdateCameraMatrices();
        return c;
    }
};

TEST_F(AnchorTest, BannerAnchorsSitOnTheBottomEdge) {
    struct Case {
        int w, h;
        // The plain anchor lands on the lower edge, camY - view / 2. The custom one goes at most
        // 10 units below the camera: for a view of 24 at camY 3 the edge is 3 - 12 = -9, but the
        // custom bar stops at 3 - 10 = -7.
        float view, camY, plain, custom;
    } cases[] = {
        {720, 1280, 19, 0, -9.5f, -9.5f}, {720, 1280, 24, 0, -12, -10},  {1080, 2340, 24, 0, -12, -10},
        {1280, 720, 19, 0, -9.5f, -9.5f}, {1280, 720, 24, 3, -9, -7},    {720, 1280, 30, -2, -17, -12},
    };
    for (const Case& c : cases) {
        rt::Screen::Set(c.w, c.h, 320);
        auto member = rt::GameObject::Create("Member");
        Cam2D(member, c.view, c.camY);
        auto a = rt::GameObject::Create("Bar", member);
        a->transform().SetPosition({1, 5, 2});
        a->AddComponent<BannerAnchor>();
        auto b = rt::GameObject::Create("CustomBar", member);
        b->AddComponent<CustomBannerAnchor>();
        EXPECT_FLOAT_EQ(a->transform().position().y, 5);  // placed a frame later
        Frames(1);
        EXPECT_NEAR(a->transform().position().y, c.plain, 1e-4f) << c.w << "x" << c.h << " view " << c.view;
        EXPECT_NEAR(b->transform().position().y, c.custom, 1e-4f) << c.w << "x" << c.h << " view " << c.view;
        EXPECT_FLOAT_EQ(a->transform().position().x, 1);
        EXPECT_FLOAT_EQ(a->transform().position().z, 2);
        rt::DestroyImmediate(member);
    }
}

TEST_F(AnchorTest, OffsetIsMillimetresAboveTheEdgeAndBannerActiveChangesNothing) {
    auto member = rt::GameObject::Create("Member");
    auto cam = Cam2D(member, 19);
    auto bar = rt::GameObject::Create("Bar", member);
    // The bar stays inactive until its offset is set, so that its first placement already uses the
    // 5 millimetres.
    bar->SetActive(false);
    auto anchor = bar->AddComponent<BannerAnchor>();
    anchor->offsetMilli = 5;
    bar->SetActive(true);
    Frames(1);
    const float expect = -9.5f + VHCommon::VHTool::ConvertMillimeterToWorldLength(cam->camera().get(), 5);
    EXPECT_NEAR(bar->transform().position().y, expect, 1e-4f);
    EXPECT_GT(bar->transform().position().y, -9.5f);
    ASSERT_EQ(BannerAnchor::bannerAnchors.size(), 1u);

    // A height of 100 is far from the expected place, so it shows whether a call really moved the
    // bar. It is set again before the orientation change for the same reason.
    bar->transform().SetPosition({0, 100, 0});
    BannerAnchor::SetBannerActive(true);  // the same value: nothing placed
    EXPECT_FLOAT_EQ(bar->transform().position().y, 100);
    BannerAnchor::SetBannerActive(false);  // placed at once, at the same height
    EXPECT_NEAR(bar->transform().position().y, expect, 1e-4f);

    bar->transform().SetPosition({0, 100, 0});
    BannerAnchor::OrientationChanged(2);
    Frames(1);
    EXPECT_NEAR(bar->transform().position().y, expect, 1e-4f);
    // Disabling takes the anchor off the list, so static calls no longer reach it. The custom list
    // is separate and is empty here too.
    bar->SetActive(false);
    EXPECT_TRUE(BannerAnchor::bannerAnchors.empty());
    EXPECT_TRUE(CustomBannerAnchor::bannerAnchors.empty());
}

TEST_F(AnchorTest, AnchorWithoutACameraIsLeftAlone) {
    auto bar = rt::GameObject::Create("Lonely");
    bar->transform().SetPosition({0, 3, 0});
    bar->AddComponent<BannerAnchor>();
    // Two frames are one more than a normal placement needs, so an unchanged height is not just a
    // placement still to come.
    Frames(2);
    EXPECT_FLOAT_EQ(bar->transform().position().y, 3);
}

TEST_F(AnchorTest, MarrowBottomBarAndScreenSize) {
    struct Case {
        // The bar goes to the lower edge but no deeper than -10: a view of 25 would reach -12.5
        // and is held at -10, while 18 gives -9.
        float view, y;
    } cases[] = {{25, -10}, {18, -9}, {20, -10}};
    for (const Case& c : cases) {
        // The bottom edge is kept once measured, so without this reset the second row would still
        // see the first row's value.
        MarrowBannerAnchor::Reset();
        auto root = rt::GameObject::Create("Root");
        Cam2D(root, c.view, 0, true);
        auto bottom = rt::GameObject::Create("Bottom", root);
        bottom->transform().SetLocalPosition({3, 0, 1});
        MarrowBannerAnchor::SetBottomPosition(bottom);
        EXPECT_NEAR(bottom->transform().localPosition().y, c.y, 1e-4f) << c.view;
        EXPECT_FLOAT_EQ(bottom->transform().localPosition().x, 3);
        const rt::Vec2 size = MarrowBannerAnchor::GetScreenSize();
        EXPECT_NEAR(size.y, c.view, 1e-3f);
        EXPECT_NEAR(size.x, MarrowBannerAnchor::GetScreenSize2().x, 1e-5f);
        rt::DestroyImmediate(root);
    }
}

TEST_F(AnchorTest, MarrowBottomEdgeIsMeasuredOnce) {
    auto root = rt::GameObject::Create("Root");
    auto cam = Cam2D(root, 20, 0, true);
    EXPECT_NEAR(MarrowBannerAnchor::GetBannerPositionY(), -10, 1e-4f);
    cam->transform().SetPosition({0, 4, 0});
    EXPECT_NEAR(MarrowBannerAnchor::GetBannerPositionY(), -10, 1e-4f);
    // The bottom stays at the cached -10, while the top is first measured here, after the camera
    // has moved: 4 + 10 = 14. The height is therefore 14 - (-10) = 24, not the view's 20.
    EXPECT_NEAR(MarrowBannerAnchor::GetScreenSize().y, 24, 1e-3f);  // top measured now
}

TEST_F(AnchorTest, WidgetIntervalIsDefinedForEveryInterval) {
    auto top = rt::GameObject::Create("Top");
    auto bottom = rt::GameObject::Create("Bottom");
    struct Case {
        // The results fit a distance less 2 units, cut into equal steps no longer than the
        // interval. From 7 to -5 leaves 10, and an interval of 3 needs four steps of 2.5; an
        // interval of 20 gives one step of 10. Zero or negative intervals, and a distance of 2,
        // give 0.
        float top, bottom, interval, result;
    } cases[] = {
        {7, -5, 3, 2.5f}, {7, -5, 0, 0}, {7, -5, -10, 0}, {2, 0, 1, 0}, {2, 0, 0, 0}, {12, 0, 20, 10},
    };
    for (const Case& c : cases) {
        top->transform().SetLocalPosition({0, c.top, 0});
        bottom->transform().SetLocalPosition({0, c.bottom, 0});
        EXPECT_FLOAT_EQ(MarrowBannerAnchor::GetWidgetInterval(top, bottom, c.interval), c.result)
            << c.top << " " << c.bottom << " " << c.interval;
    }
}

TEST_F(AnchorTest, GuiAnchorAdjustsForTheAspect) {
    struct Case {
        rt::ScreenOrientation orientation;
        float aspect;
        bool left, right, top, bottom;
        // With orthographic size 10 and the portrait reference 2/3, a side anchor shifts by 10 *
        // (2/3 - 0.5625) = 1.041667. Top and bottom shift by 10 * ((2/3) / 0.5625 - 1) = 1.851852,
        // away from the centre. Landscape uses 1.5 as its reference: 10 * (1.777778 - 1.5) =
        // 2.777778.
        float dx, dy;
    } cases[] = {
        {rt::ScreenOrientation::Portrait, 0.5625f, true, false, false, false, 1.041667f, 0},
        {rt::ScreenOrientation::Portrait, 0.5625f, false, false, false, true, 0, -1.851852f},
        {rt::ScreenOrientation::Portrait, 0.5625f, false, false, true, false, 0, 1.851852f},
        {rt::ScreenOrientation::Portrait, 0.6666667f, true, false, false, true, 0, 0},  // the reference
        {rt::ScreenOrientation::Portrait, 1.7777778f, true, false, false, false, 1.041667f, 0},  // inverted
        {rt::ScreenOrientation::LandscapeLeft, 1.7777778f, false, true, false, false, 2.777778f, 0},
        {rt::ScreenOrientation::Portrait, 0.5625f, false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        rt::Screen::SetOrientation(c.orientation);
        auto camObj = rt::GameObject::Create("Main");
        camObj->SetTag("MainCamera");
        auto cam = camObj->AddComponent<rt::Camera>();
        cam->SetOrthographicSize(10);
        cam->SetAspect(c.aspect);
        auto go = rt::GameObject::Create("Item");
        // The component adjusts the object as it is enabled, so the anchor flags must be in place
        // first. No frame is run before the checks.
        go->SetActive(false);
        go->transform().SetPosition({1, 2, 3});
        auto a = go->AddComponent<GUIAnchor2>();
        a->anchor = {c.left, c.right, c.top, c.bottom};
        go->SetActive(true);
        EXPECT_NEAR(go->transform().position().x, 1 + c.dx, 1e-4f) << c.aspect;
        EXPECT_NEAR(go->transform().position().y, 2 + c.dy, 1e-4f) << c.aspect;
        EXPECT_FLOAT_EQ(go->transform().position().z, 3);
        rt::DestroyImmediate(go);
        rt::DestroyImmediate(camObj);
    }
}

TEST_F(AnchorTest, GuiAnchorScalesAndRespectsItsRange) {
    auto camObj = rt::GameObject::Create("Main");
    camObj->SetTag("MainCamera");
    auto cam = camObj->AddComponent<rt::Camera>();
    // An aspect of 0.5 against the reference 2/3 gives the factor 0.75 for HORIZON and ALL.
    // ORTH_HORIZON uses the inverse, 1.333333, on y and leaves x alone.
    cam->SetAspect(0.5f);
    auto make = [](GUIAnchor2::eScaleType scale, GUIAnchor2::Range range) {
        auto go = rt::GameObject::Create("Item");
        go->SetActive(false);
        go->transform().SetLocalScale({2, 2, 2});
        auto a = go->AddComponent<GUIAnchor2>();
        a->scale = scale;
        a->range = range;
        go->SetActive(true);
        return go;
    };
    EXPECT_NEAR(make(GUIAnchor2::eScaleType::HORIZON, {})->transform().localScale().x, 2 * 0.75f, 1e-4f);
    const rt::Vec3 all = make(GUIAnchor2::eScaleType::ALL, {})->transform().localScale();
    EXPECT_NEAR(all.y, 2 * 0.75f, 1e-4f);
    const rt::Vec3 orth = make(GUIAnchor2::eScaleType::ORTH_HORIZON, {})->transform().localScale();
    EXPECT_NEAR(orth.y, 2 * 1.3333334f, 1e-4f);
    EXPECT_FLOAT_EQ(orth.x, 2);
    EXPECT_FLOAT_EQ(make(GUIAnchor2::eScaleType::ALL, {0.5f, 2})->transform().localScale().x, 2);  // out of range
    EXPECT_EQ((GUIAnchor2::Range{0, 2}.ToString()), "min(0), max(2)");
    // Capture has to start before the object is enabled, because that is when the message is
    // logged.
    rt::LogCapture log;
    auto go = rt::GameObject::Create("Both");
    go->SetActive(false);
    go->AddComponent<GUIAnchor2>()->anchor = {true, true, false, false};
    go->SetActive(true);
    EXPECT_TRUE(log.Contains("Invalid Camera !!!"));
}

TEST_F(AnchorTest, AnchorPositionMovesTopAndBottomRowsOnNarrowViews) {
    struct Case {
        // Points 0 and 1 go to the top edge and 7 to the bottom edge, at 10 and -10 for a view of
        // 20, with x set to 0. Point 4 keeps its place. The width-to-height ratio decides as well:
        // 720 / 1280 = 0.5625 moves the object, 720 / 1200 = 0.6 does not.
        int w, h, point;
        rt::Vec3 expect;
    } cases[] = {
        {720, 1280, 1, {0, 10, 0}}, {720, 1280, 7, {0, -10, 0}}, {720, 1280, 4, {5, 5, 0}},
        {720, 1200, 1, {5, 5, 0}},  {900, 2000, 0, {0, 10, 0}},
    };
    for (const Case& c : cases) {
        rt::Screen::Set(c.w, c.h, 320);
        auto root = rt::GameObject::Create("Root");
        auto cam = Cam2D(root, 20);
        auto go = rt::GameObject::Create("Anchored");
        go->SetActive(false);
        go->transform().SetLocalPosition({5, 5, 0});
        auto a = go->AddComponent<AnchorPosition>();
        a->GlimCam = cam;
        a->anchorPoint = c.point;
        go->SetActive(true);
        const rt::Vec3 p = go->transform().localPosition();
        EXPECT_NEAR(p.x, c.expect.x, 1e-4f) << c.w << "x" << c.h << " " << c.point;
        EXPECT_NEAR(p.y, c.expect.y, 1e-4f) << c.w << "x" << c.h << " " << c.point;
        rt::DestroyImmediate(go);
        rt::DestroyImmediate(root);
    }
}

}  // namespace
