// The spotlight transition's overlay drawn in the real window: outside the closing circle the
// screen is black, inside it the scene shows, and the circle is round and centred. The pictures
// stay in the build folder (shots/spotlight_*.png) to be looked at.
#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "runtime/kernel/SceneManager.h"
#include "runtime/render/Camera.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/store/Resources.h"
#include "runtime/time/Time.h"
#include "runtime/tween/Tween.h"
#include "scene/GUISceneSpotlight.h"
#include "scene/PlaneMeshObject.h"
#include "scene/Transition.h"
#include "support/WindowFixture.h"

namespace {

constexpr uint32_t kScene = 0xc04020;

class WindowSpotlightTest : public plk::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        rt::Templates::Clear();
        rt::Tweens::KillAllNow();
    }
    void TearDown() override {
        SpotlightTransitionBase::SetOverlay({}, {});
        GUISceneSpotlight::_spotlight.reset();
        GUISceneSpotlight::_plane.reset();
        GUISceneSpotlight::_spot.reset();
        GUISceneSpotlight::_cam.reset();
        GUISceneSpotlight::_spotImg.reset();
        rt::Templates::Clear();
        WindowTest::TearDown();
    }
    // A scene of one colour over the whole view, on fixed steps.
    void BuildScene() {
        rt::Time::SetClock(std::make_unique<rt::FixedStepClock>());
        rt::SceneManager::Register("Lit", [] {
            auto camObj = rt::GameObject::Create("Camera");
            camObj->SetTag("MainCamera");
            camObj->transform().SetPosition({0, 0, -10});
            camObj->AddComponent<rt::Camera>();
            auto bg = rt::GameObject::Create("Background");
            bg->AddComponent<rt::MeshRenderer>();
            auto plane = bg->AddComponent<PlaneMeshObject>();
            plane->region = {-4, -6, 8, 12};
            plane->colors = std::vector<rt::Color>(4, rt::Color{0xc0 / 255.f, 0x40 / 255.f, 0x20 / 255.f, 1});
        });
        rt::SceneManager::LoadSceneNow("Lit");
        GUISceneSpotlight::Install();
        Frames(2);
    }
    void Save(const std::string& name) {
        const std::filesystem::path shots = std::filesystem::path(PLK_TEST_BINARY_DIR) / "shots";
        std::filesystem::create_directories(shots);
        ASSERT_TRUE(rt::Backend::Current()->SaveScreenshot((shots / name).string()));
    }
};

TEST_F(WindowSpotlightTest, TheClosingCircleIsRoundCentredAndBlackOutside) {
    OpenWindow();  // 360 x 640
    BuildScene();
    auto before = Screenshot();
    ASSERT_TRUE(Near(before->At(180, 320), kScene));
    ASSERT_TRUE(Near(before->At(5, 5), kScene));

    GUISceneSpotlight::Show(1.0f, "Spotlight");
    // Half the time: the window is a quarter of its start size (an ease out), its rim just past
    // the view's corners, which it started twice the diagonal away from.
    Frames(30);
    Save("spotlight_half.png");
    auto half = Screenshot();
    ASSERT_TRUE(half->s);
    EXPECT_TRUE(Near(half->At(180, 320), kScene));

    Frames(12);  // 0.7 s: about a fifth of the view's diagonal
    Save("spotlight_late.png");
    auto late = Screenshot();
    ASSERT_TRUE(late->s);
    const float scale = GUISceneSpotlight::_spot->transform().localScale().x;
    ASSERT_GT(scale, 0.5f);
    // The circle's radius in window pixels (64 a world unit in this window).
    const float r = scale * 64;
    ASSERT_LT(r, 170);
    EXPECT_TRUE(Near(late->At(180, 320), kScene)) << "the centre";
    EXPECT_TRUE(Near(late->At(5, 5), 0x000000)) << "a corner";
    EXPECT_TRUE(Near(late->At(354, 634), 0x000000)) << "the other corner";
    // Round and centred: inside just within the radius, black just beyond, in eight directions.
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * rt::kPi / 4 + 0.1f;
        const int xi = static_cast<int>(std::lround(180 + (r - 4) * std::cos(a)));
        const int yi = static_cast<int>(std::lround(320 + (r - 4) * std::sin(a)));
        const int xo = static_cast<int>(std::lround(180 + (r + 4) * std::cos(a)));
        const int yo = static_cast<int>(std::lround(320 + (r + 4) * std::sin(a)));
        EXPECT_TRUE(Near(late->At(xi, yi), kScene)) << "inside, direction " << k;
        EXPECT_TRUE(Near(late->At(xo, yo), 0x000000)) << "outside, direction " << k;
    }

    Frames(30);  // closed: black all over
    Save("spotlight_closed.png");
    auto closed = Screenshot();
    EXPECT_TRUE(Near(closed->At(180, 320), 0x000000));
    EXPECT_TRUE(Near(closed->At(100, 500), 0x000000));
}

}  // namespace

namespace {

// The star (concave) and the turned hexagon cut their own shapes: the scene at the centre,
// black between the star's points and at the corners.
TEST_F(WindowSpotlightTest, TheStarAndHexagonWindowsShowTheSceneOnlyInsideThem) {
    OpenWindow();
    BuildScene();
    for (const char* mode : {"StarSpotlight", "HexagonSpotlight"}) {
        SCOPED_TRACE(mode);
        GUISceneSpotlight::Show(1.0f, mode);
        Frames(42);
        Save(std::string("spotlight_") + mode + ".png");
        auto shot = Screenshot();
        ASSERT_TRUE(shot->s);
        const float r = GUISceneSpotlight::_spot->transform().localScale().x * 64;
        EXPECT_TRUE(Near(shot->At(180, 320), kScene));
        EXPECT_TRUE(Near(shot->At(180, static_cast<int>(320 - r * 0.4f)), kScene));  // towards the top
        EXPECT_TRUE(Near(shot->At(5, 5), 0x000000));
        EXPECT_TRUE(Near(shot->At(180, static_cast<int>(320 + r * 1.1f)), 0x000000));
        if (std::string(mode) == "StarSpotlight") {
            // Between the top point and the next (18 degrees), beyond the inner radius of 0.5.
            const float a = 18 * rt::kDeg2Rad, d = r * 0.75f;
            EXPECT_TRUE(Near(shot->At(static_cast<int>(180 + d * std::sin(a)), static_cast<int>(320 - d * std::cos(a))), 0x000000));
            EXPECT_TRUE(Near(shot->At(180, static_cast<int>(320 - r * 0.9f)), kScene));  // inside the top point
        }
        Frames(30);
        GUISceneSpotlight::Completed();
    }
}

}  // namespace
