/*
 * Checks the coordinate conversions of an orthographic Camera and the sizing rules that Camera2D
 * puts on top of one. Most expectations come from a 720 x 1280 screen, with Screen::Set() used to
 * show what follows a screen change. The plain camera tests cover conversions between world,
 * screen and viewport, picking rays, clamped view rectangles and camera ordering. The Camera2D
 * tests choose a scale mode through resolution overrides, then compare the computed extents with
 * what the host camera shows. Degenerate sizes are included because a division by zero would
 * otherwise spread infinities or NaN through the results.
 */
#include <cmath>
#include <vector>

#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Camera2D.h"
#include "runtime/input/Input.h"
#include "runtime/physics/Physics.h"
#include "runtime/render/Screen.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

class CameraTest : public plk::test::EngineTest {
protected:
    // The size is half the visible height in world units, so a size of 5 shows 10 units from
    // bottom to top.
    static Ref<Camera> MakeCamera(Vec3 pos, float size, std::string name = "Cam") {
        auto go = GameObject::Create(std::move(name));
        go->transform().SetPosition(pos);
        auto cam = go->AddComponent<Camera>();
        cam->SetOrthographicSize(size);
        return cam;
    }
};

// Compares component by component, so a failure names the axis that is off. The default tolerance
// of 0.001 leaves room for float rounding in the conversions.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST_F(CameraTest, ScreenCornersMapToTheViewOfTheGivenSize) {
    // 720 x 1280 portrait: aspect 0.5625, so size 8 shows 9 x 16 units.
    auto cam = MakeCamera({3, -2, -10}, 8);
    EXPECT_FLOAT_EQ(cam->aspect(), 0.5625f);
    // The z of a screen point is the distance in front of the camera, not a world z: the camera
    // stands at z -10, so 10 lands on world z 0. The left edge is 3 - 8 * 0.5625 = -1.5 and the
    // bottom is -2 - 8 = -10.
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 10}), {3 - 4.5f, -10, 0});
    ExpectNear(cam->ScreenToWorldPoint({720, 1280, 10}), {3 + 4.5f, 6, 0});
    ExpectNear(cam->ScreenToWorldPoint({360, 640, 10}), {3, -2, 0});
    // Viewport coordinates run from 0 to 1, so (1, 0) is the lower right corner: x is 3 + 4.5 =
    // 7.5, and a depth of 0.3 gives z -10 + 0.3 = -9.7.
    ExpectNear(cam->ViewportToWorldPoint({1, 0, 0.3f}), {7.5f, -10, -9.7f});
    ExpectNear(cam->WorldToViewportPoint({3, -2, 0}), {0.5f, 0.5f, 10});
}

TEST_F(CameraTest, WorldScreenAndViewportRoundTripsUnderRotation) {
    // No rotation, a quarter roll, a half turn and a mixed rotation. The mixed one catches a wrong
    // axis order that single-axis turns would let through.
    const Vec3 rotations[] = {{0, 0, 0}, {0, 0, 90}, {0, 180, 0}, {30, 45, 10}};
    const Vec3 points[] = {{0, 0, 0}, {1.5f, -3, 2}, {-7, 11, 40}};
    for (Vec3 r : rotations) {
        auto cam = MakeCamera({1, 2, -10}, 6);
        cam->transform().SetLocalEulerAngles(r);
        for (Vec3 p : points) {
            SCOPED_TRACE(testing::Message() << "rotation " << r.x << "," << r.y << "," << r.z);
            ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p)), p);
            ExpectNear(cam->ViewportToWorldPoint(cam->WorldToViewportPoint(p)), p);
            // The trip is also made starting from the screen, which checks that depth survives as
            // well as x and y.
            const Vec3 s{100, 900, 4};
            ExpectNear(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s)), s);
        }
        // Removes this round's camera at once, so the next rotation starts without it.
        DestroyImmediate(cam->gameObjectRef());
    }
}

TEST_F(CameraTest, RayThroughAScreenPointStartsOnTheNearPlaneAndHitsWhatIsDrawnThere) {
    auto cam = MakeCamera({0, 0, -10}, 5);
    auto box = GameObject::Create("Box");
    box->transform().SetPosition({2, 3, 0});
    box->AddComponent<BoxCollider>(Vec3{1, 1, 1});

    // With size 5 the half width is 2.8125 units, so the point lands at x 360 + 360 * 2 / 2.8125 =
    // 616 and y 640 + 640 * 3 / 5 = 1024.
    const Vec3 screen = cam->WorldToScreenPoint({2, 3, 0});
    Ray ray = cam->ScreenPointToRay(screen);
    ExpectNear(ray.origin, {2, 3, -9.7f});
    ExpectNear(ray.direction, {0, 0, 1});
    auto hit = Physics::Raycast(ray, cam->farClipPlane());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject()->name(), "Box");
    // The distance counts from the ray's origin on the near plane, not from the camera: the box's
    // front face is at z -0.5, and -0.5 - (-9.7) = 9.2.
    EXPECT_NEAR(hit->distance, 9.2f, 1e-4f);

    // A camera turned to look back along -z sees x mirrored.
    cam->transform().SetPosition({0, 0, 10});
    cam->transform().SetLocalEulerAngles({0, 180, 0});
    ray = cam->ScreenPointToRay(cam->WorldToScreenPoint({2, 3, 0}));
    ExpectNear(ray.direction, {0, 0, -1});
    // The point that was 256 pixels right of the centre is now 256 to its left, at x 104.
    EXPECT_LT(cam->WorldToScreenPoint({2, 3, 0}).x, 360.f);
    EXPECT_TRUE(Physics::Raycast(ray));
}

TEST_F(CameraTest, ViewportRectAndPixelSizeFollowTheScreen) {
    auto cam = MakeCamera({0, 0, -10}, 5);
    cam->SetRect({0.5f, 0, 0.75f, 0.5f});  // clamped to the screen: x 0.5..1
    // The left edge is kept and the width is cut: 0.5 + 0.75 would reach 1.25, so 0.5 remains. In
    // pixels that is half of 720 and half of 1280.
    EXPECT_EQ(cam->rect(), (Rect{0.5f, 0, 0.5f, 0.5f}));
    EXPECT_EQ(cam->pixelRect(), (Rect{360, 0, 360, 640}));
    EXPECT_EQ(cam->pixelWidth(), 360);
    EXPECT_EQ(cam->pixelHeight(), 640);
    // (540, 320) is the middle of the camera's own pixel rectangle, so it maps to the point
    // straight ahead. Screen points are measured from the screen's corner, not the rectangle's.
    ExpectNear(cam->ScreenToWorldPoint({540, 320, 10}), {0, 0, 0});
    Screen::Set(1080, 1920, 480);
    EXPECT_EQ(cam->pixelWidth(), 540);
    // A set aspect overrides the one derived from the pixel rectangle until ResetAspect() brings
    // the derived one back.
    cam->SetAspect(2);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
    cam->ResetAspect();
    EXPECT_FLOAT_EQ(cam->aspect(), 540.f / 960.f);
}

TEST_F(CameraTest, DegenerateViewsGiveFiniteCentres) {
    auto cam = MakeCamera({1, 1, -10}, 5);
    Screen::Set(0, 0, 0);
    EXPECT_EQ(cam->pixelWidth(), 0);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.f);
    // With no screen to divide by, any offset is meaningless, so the point falls back to the
    // view's centre at the requested depth.
    ExpectNear(cam->ScreenToWorldPoint({100, 100, 10}), {1, 1, 0});
    Screen::Reset();
    cam->SetOrthographicSize(0);
    const Vec3 s = cam->WorldToScreenPoint({50, -3, 0});
    // A view of zero height cannot place a point sideways, so it lands in the middle of the
    // screen; its depth of 10 is still real.
    ExpectNear(s, {360, 640, 10});
    cam->SetOrthographicSize(NAN);  // refused
    EXPECT_EQ(cam->orthographicSize(), 0.f);
}

TEST_F(CameraTest, AllCamerasAreTheEnabledOnesByDepthAndMainIsTagged) {
    auto a = MakeCamera({}, 5, "A");
    auto b = MakeCamera({}, 5, "B");
    auto c = MakeCamera({}, 5, "C");
    a->SetDepth(3);
    b->SetDepth(-1);
    c->SetDepth(3);
    auto names = [] {
        std::vector<std::string> out;
        for (auto& cam : Camera::allCameras()) out.push_back(cam->name());
        return out;
    };
    // Lower depth comes first. A and C share depth 3 and keep the order in which they were
    // created.
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_FALSE(Camera::main());

    c->gameObject().SetTag("MainCamera");
    a->gameObject().SetTag("MainCamera");
    // C was tagged first, yet A is returned: the choice among tagged cameras follows the camera
    // order, not the order of tagging.
    EXPECT_EQ(Camera::main()->name(), "A");
    a->SetEnabled(false);
    EXPECT_EQ(Camera::main()->name(), "C");
    // Deactivating the object takes its camera out of the list just as disabling the component
    // does. B is still listed but has no tag, so there is no main camera.
    c->gameObject().SetActive(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"B"}));
    EXPECT_FALSE(Camera::main());
    DestroyImmediate(b->gameObjectRef());
    EXPECT_EQ(Camera::allCamerasCount(), 0);
}

// --- 2D toolkit camera ----------------------------------------------------------------------

namespace {
struct ScaleCase {
    Camera2D::AutoScale mode;
    float width, height;  // expected extents in world units at 100 pixels per unit
};
}  // namespace

// FitWidth shows 1280 / 1.125 = 1137.78 native pixels of height, or 11.3778 units; FitHeight shows
// 720 / 1.3333 = 540 across, or 5.4 units. FitVisible takes the smaller scale so the whole design
// stays in view, and Fill takes the larger so the design covers the screen. StretchToFit scales
// the axes separately, and the last two modes use one screen pixel per native pixel.
TEST_F(CameraTest, AutoScaleModesGiveTheVisibleExtents) {
    // Design 640 x 960 on a 720 x 1280 screen: 1.125 screen pixels per native pixel across,
    // 1.333 down.
    const ScaleCase cases[] = {
        {Camera2D::AutoScale::FitWidth, 6.4f, 11.3778f},   {Camera2D::AutoScale::FitHeight, 5.4f, 9.6f},
        {Camera2D::AutoScale::FitVisible, 6.4f, 11.3778f}, {Camera2D::AutoScale::Fill, 5.4f, 9.6f},
        {Camera2D::AutoScale::StretchToFit, 6.4f, 9.6f},   {Camera2D::AutoScale::None, 7.2f, 12.8f},
        {Camera2D::AutoScale::PixelPerfect, 7.2f, 12.8f},
    };
    auto go = GameObject::Create("Cam2D");
    auto cam2d = go->AddComponent<Camera2D>();
    ASSERT_TRUE(cam2d->camera());  // the host camera is added
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // The override's width and height keep their defaults, which match whatever screen is set.
        Camera2D::ResolutionOverride o;
        o.autoScaleMode = c.mode;
        cam2d->SetResolutionOverrides({o});
        EXPECT_EQ(cam2d->autoScaleMode(), c.mode);
        const Rect e = cam2d->screenExtents();
        EXPECT_NEAR(e.width, c.width, 1e-3f);
        EXPECT_NEAR(e.height, c.height, 1e-3f);
        EXPECT_NEAR(e.x, -c.width / 2, 1e-3f);  // centre origin
        EXPECT_NEAR(e.y, -c.height / 2, 1e-3f);
        // The host camera shows exactly the extents.
        const Vec3 bottomLeft = cam2d->camera()->ScreenToWorldPoint({0, 0, 0});
        // The object stands at the world origin, so world coordinates and extents can be compared
        // directly.
        EXPECT_NEAR(bottomLeft.x, e.xMin(), 1e-3f);
        EXPECT_NEAR(bottomLeft.y, e.yMin(), 1e-3f);
        EXPECT_NEAR(cam2d->camera()->orthographicSize(), c.height / 2, 1e-3f);
    }
}

TEST_F(CameraTest, BottomLeftOriginCentresTheViewOnTheDesignBox) {
    Screen::Set(1080, 1920, 480);
    auto go = GameObject::Create("Cam2D");
    go->transform().SetPosition({10, 20, -10});
    auto cam2d = go->AddComponent<Camera2D>();
    cam2d->SetPixelsPerMeter(48);
    cam2d->SetOrthographicOrigin(Camera2D::Origin::BottomLeft);
    Camera2D::ResolutionOverride o;
    o.autoScaleMode = Camera2D::AutoScale::FitWidth;
    cam2d->SetResolutionOverrides({o});
    // Fit width: the screen shows 1137.8 native pixels of height, 20 + 3.70 units.
    const Rect n = cam2d->nativeScreenExtents();
    // The native extents ignore the screen: 640 / 48 = 13.3333 and 960 / 48 = 20 units.
    EXPECT_NEAR(n.width, 13.3333f, 1e-3f);
    EXPECT_NEAR(n.height, 20.f, 1e-3f);
    const Rect e = cam2d->screenExtents();
    EXPECT_NEAR(e.x, 0.f, 1e-3f);
    // The scale is 1080 / 640 = 1.6875, so 1920 / 1.6875 / 48 = 23.7037 units are visible. The
    // surplus of 3.7037 is split evenly, 1.85185 below the design box and as much above it.
    EXPECT_NEAR(e.height, 23.7037f, 1e-3f);
    EXPECT_NEAR(e.y, -1.85185f, 1e-3f);
    ExpectNear(cam2d->camera()->ScreenToWorldPoint({0, 0, 10}), {10, 20 - 1.85185f, 0});
    ExpectNear(cam2d->camera()->ScreenToWorldPoint({1080, 1920, 10}), {10 + 13.3333f, 20 + 21.85185f, 0});
    // Ortho-size mode: native height 960 spans 2 x 10 units, the same 48 pixels per unit.
    cam2d->SetPixelsPerMeter(1);
    // In this mode the pixel density comes from the orthographic size, so the value of 1 just set
    // has no influence: 960 / (2 * 10) = 48.
    cam2d->SetSizeMode(Camera2D::SizeMode::OrthographicSize);
    cam2d->SetOrthographicSize(10);
    EXPECT_NEAR(cam2d->effectivePixelsPerMeter(), 48.f, 1e-4f);
    EXPECT_NEAR(cam2d->screenExtents().height, 23.7037f, 1e-3f);
}

TEST_F(CameraTest, InheritedSettingsComeFromTheOtherCameraButZoomStaysOwn) {
    auto rootGo = GameObject::Create("Root2D");
    auto root = rootGo->AddComponent<Camera2D>();
    Camera2D::ResolutionOverride fitHeight;
    fitHeight.autoScaleMode = Camera2D::AutoScale::FitHeight;
    root->SetResolutionOverrides({fitHeight});
    root->SetOrthographicOrigin(Camera2D::Origin::BottomLeft);

    auto childGo = GameObject::Create("Child2D");
    auto child = childGo->AddComponent<Camera2D>();
    child->SetInheritSettings(root);
    child->SetZoomFactor(2);
    // Settings are read through this camera, so later changes on the root reach the child without
    // being copied.
    EXPECT_EQ(&child->settingsCamera(), root.get());
    EXPECT_EQ(child->autoScaleMode(), Camera2D::AutoScale::FitHeight);
    EXPECT_NEAR(child->screenExtents().height, 4.8f, 1e-4f);  // 9.6 halved by the zoom

    root->SetNativeResolution(960, 640);  // the observer's landscape switch
    // The width is 960 / 100 = 9.6 although the child's zoom is 2: zoom narrows the screen
    // extents, not the native ones.
    EXPECT_NEAR(child->nativeScreenExtents().width, 9.6f, 1e-4f);
    EXPECT_EQ(child->nativeResolutionWidth(), 640);  // its own setting is untouched

    // A loop falls back to the camera's own settings instead of hanging.
    root->SetInheritSettings(child);
    EXPECT_EQ(&child->settingsCamera(), child.get());
    EXPECT_EQ(&root->settingsCamera(), root.get());
}

TEST_F(CameraTest, FirstMatchingOverrideIsCurrent) {
    auto cam2d = GameObject::Create("Cam2D")->AddComponent<Camera2D>();
    Camera2D::ResolutionOverride exact;
    exact.name = "720x1280";
    exact.width = 720;
    exact.height = 1280;
    exact.autoScaleMode = Camera2D::AutoScale::FitHeight;
    Camera2D::ResolutionOverride any;
    any.autoScaleMode = Camera2D::AutoScale::FitWidth;
    // Order decides: were the catch-all listed first, it would match this screen too and hide the
    // exact entry.
    cam2d->SetResolutionOverrides({exact, any});
    EXPECT_EQ(cam2d->currentResolutionOverride().name, "720x1280");
    Screen::Set(1080, 1920, 480);
    // The mode is worked out from the current screen when asked, so it changes before any frame
    // has run.
    EXPECT_EQ(cam2d->autoScaleMode(), Camera2D::AutoScale::FitWidth);
    // The host camera picks the new screen up on the next frame.
    Frames(1);
    EXPECT_NEAR(cam2d->camera()->orthographicSize(), cam2d->screenExtents().height / 2, 1e-4f);
    cam2d->SetResolutionOverrides({});
    EXPECT_EQ(cam2d->autoScaleMode(), Camera2D::AutoScale::FitVisible);  // built-in fallback
}

TEST_F(CameraTest, DegenerateToolkitSettingsStayFinite) {
    auto cam2d = GameObject::Create("Cam2D")->AddComponent<Camera2D>();
    cam2d->SetNativeResolution(0, -5);
    cam2d->SetPixelsPerMeter(0);
    cam2d->SetZoomFactor(0);
    Screen::Set(0, 0, 0);
    const Rect e = cam2d->screenExtents();
    // All four values are checked because each could go wrong alone, for example a finite width
    // with an infinite origin.
    EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.width) && std::isfinite(e.height));
    EXPECT_TRUE(std::isfinite(cam2d->camera()->ScreenToWorldPoint({1, 1, 0}).x));
}

TEST_F(CameraTest, DisablingTheToolkitCameraRestoresThePlainView) {
    auto go = GameObject::Create("Cam2D");
    auto cam = go->AddComponent<Camera>();
    auto cam2d = go->AddComponent<Camera2D>();
    EXPECT_EQ(cam2d->camera(), cam);  // the existing camera is used
    EXPECT_TRUE(cam->hasCustomProjection());
    // The toolkit works by giving the host a custom projection; disabling must take it away, or
    // the plain camera would keep the toolkit's view.
    cam2d->SetEnabled(false);
    EXPECT_FALSE(cam->hasCustomProjection());
    EXPECT_EQ(Camera2D::Instance(), nullptr);
    cam2d->SetEnabled(true);
    // Enabling registers the camera as the instance again, undoing the null seen while it was
    // disabled.
    EXPECT_EQ(Camera2D::Instance(), cam2d);
}
