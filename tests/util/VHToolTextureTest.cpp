/*
 * Checks VHTool's camera length conversions, its canvas pixel rate and its texture helpers. The
 * tests set the global screen size and DPI where a result depends on them, call a static helper
 * and compare the returned lengths, pixels or log lines. The fixture resets the screen around each
 * test, so no size or DPI carries over. Texture rows are counted from the bottom, so a higher y is
 * nearer the top.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/render/Camera.h"
#include "runtime/render/Camera2D.h"
#include "runtime/canvas/Canvas.h"
#include "runtime/canvas/Image.h"
#include "runtime/render/Screen.h"
#include "runtime/render/Texture2D.h"
#include "support/EngineFixture.h"
#include "util/VHTool.h"

using VHCommon::VHTool;

namespace {

class VHToolTextureTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Runs after the base set-up, and in TearDown before the base tear-down, so the screen is
        // reset while the engine fixture is up.
        rt::Screen::Reset();
    }
    void TearDown() override {
        rt::Screen::Reset();
        EngineTest::TearDown();
    }
    static std::shared_ptr<rt::Texture2D> Solid(rt::Color c, int w = 1, int h = 1) {
        return VHTool::CreateDummyTexture(w, h, c);
    }
};

}  // namespace

TEST_F(VHToolTextureTest, PixelAndMillimetreConversionsWithDpiZero) {
    rt::Screen::Set(720, 1280, 0);
    auto cam = rt::GameObject::Create("Cam")->AddComponent<rt::Camera>();
    cam->SetOrthographicSize(5);
    rt::LogCapture log;
    EXPECT_FLOAT_EQ(VHTool::ConvertPixelToMillimeter(cam.get(), 160), 25.4f);  // 160 dpi assumed
    EXPECT_TRUE(log.Contains("This device is not supported. Default DPI Return."));
    // Orthographic size is half the view height, so size 5 shows 10 world units over 1280 pixels,
    // and 64 pixels are 0.5 units.
    EXPECT_FLOAT_EQ(VHTool::ConvertPixelToWorldLength(cam.get(), 64), 10.0f / 1280 * 64);
    // At the assumed 160 dpi, 0.5 mm is about 3.15 pixels, or about 0.0246 units.
    EXPECT_FLOAT_EQ(VHTool::ConvertMillimeterToWorldLength(cam.get(), 0.5f), 10.0f / 1280 * (160 / 25.4f) * 0.5f);

    EXPECT_EQ(VHTool::ConvertPixelToMillimeter(nullptr, 160), -1);
    EXPECT_EQ(VHTool::ConvertPixelToWorldLength(nullptr, 1), -1);
    EXPECT_EQ(VHTool::ConvertMillimeterToWorldLength(nullptr, 1), -1);

    rt::Screen::Set(720, 1280, 320);
    // 320 pixels at a reported 320 dpi are one inch; the assumed 160 would give 50.8.
    EXPECT_FLOAT_EQ(VHTool::ConvertPixelToMillimeter(cam.get(), 320), 25.4f);
}

TEST_F(VHToolTextureTest, WorldLengthOfA2DToolkitCameraComesFromItsExtents) {
    rt::Screen::Set(720, 1280, 320);
    auto go = rt::GameObject::Create("Cam2D");
    auto cam = go->AddComponent<rt::Camera>();
    auto cam2d = go->AddComponent<rt::Camera2D>();
    const float extentsHeight = cam2d->screenExtents().height;
    // With a height of 0 the comparison below would hold for a helper that just returns 0.
    ASSERT_GT(extentsHeight, 0);
    EXPECT_FLOAT_EQ(VHTool::ConvertPixelToWorldLength(cam.get(), 100), extentsHeight / 1280 * 100);
}

TEST_F(VHToolTextureTest, CanvasPixelRateFollowsTheLongSide) {
    auto scaler = rt::GameObject::Create("Canvas")->AddComponent<rt::CanvasScaler>();
    scaler->referenceResolution = {360, 640};
    rt::Screen::Set(720, 1280, 320);
    EXPECT_FLOAT_EQ(VHTool::GetRateCanvasPixel(scaler.get()), 2);
    rt::Screen::Set(1280, 720, 320);
    // In landscape the long side is the width, so it is divided by the reference width: 1280 / 360
    // is about 3.56. The heights would give 720 / 640 = 1.125.
    EXPECT_FLOAT_EQ(VHTool::GetRateCanvasPixel(scaler.get()), 1280.0f / 360);
    // There is nothing to divide by here, so the rate falls back to 1.
    scaler->referenceResolution = {0, 0};
    EXPECT_EQ(VHTool::GetRateCanvasPixel(scaler.get()), 1);
}

TEST_F(VHToolTextureTest, DummyTextureIsOneAppliedColour) {
    auto t = VHTool::CreateDummyTexture(32, 32, rt::Color::Black());
    EXPECT_EQ(t->width(), 32);
    EXPECT_EQ(t->format(), rt::TextureFormat::RGBA32);
    EXPECT_EQ(t->applyCount(), 1);
    for (const rt::Color& c : t->GetPixels()) ASSERT_EQ(c, rt::Color::Black());
}

TEST_F(VHToolTextureTest, MergePutsTexturesLeftToRightTopToBottom) {
    const rt::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white = rt::Color::White();
    rt::Texture2D target(4, 4);
    // Two columns and two rows split the 4 x 4 target into cells of 2 x 2 pixels. The first two
    // textures land at y 2 and 3, the last two at y 0 and 1.
    ASSERT_TRUE(VHTool::MergeTexture2D(target, {Solid(red), Solid(green), Solid(blue), Solid(white, 2, 2)}, 2, 2));
    EXPECT_EQ(target.GetPixel(0, 3), red);    // top left
    EXPECT_EQ(target.GetPixel(3, 3), green);  // top right
    EXPECT_EQ(target.GetPixel(1, 0), blue);   // bottom left
    EXPECT_EQ(target.GetPixel(2, 1), white);  // bottom right
    EXPECT_EQ(target.applyCount(), 1);

    // Cells no texture covers become transparent black.
    ASSERT_TRUE(VHTool::MergeTexture2D(target, {Solid(red)}, 2, 2));
    // This pixel was white after the first merge, so old contents are cleared too.
    EXPECT_EQ(target.GetPixel(3, 0), rt::Color::Clear());

    // Nearest samples: a 2 x 1 source over a 2 x 2 cell.
    auto stripe = rt::Texture2D::Create(2, 1);
    stripe->SetPixel(0, 0, red);
    stripe->SetPixel(1, 0, blue);
    rt::Texture2D small(2, 2);
    ASSERT_TRUE(VHTool::MergeTexture2D(small, {stripe}, 1, 1));
    // The source has one row, so y 1 reads row 0 again, while x 0 and 1 map straight to its two
    // columns.
    EXPECT_EQ(small.GetPixel(0, 1), red);
    EXPECT_EQ(small.GetPixel(1, 1), blue);

    // More textures than cells: refused, the target keeps its pixels.
    rt::LogCapture log;
    const auto before = target.GetPixels();
    EXPECT_FALSE(VHTool::MergeTexture2D(target, {Solid(red), Solid(red), Solid(red), Solid(red), Solid(green)}, 2, 2));
    EXPECT_EQ(target.GetPixels(), before);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(VHToolTextureTest, NonTransparentKeepsColoursAndFillsAlpha) {
    auto t = rt::Texture2D::Create(2, 1);
    t->SetPixel(0, 0, {0.2f, 0.4f, 0.6f, 0});
    VHTool::ConvertToNonTransparent(*t);
    // 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153.
    EXPECT_EQ(t->GetPixel32(0, 0), (rt::Color32{51, 102, 153, 255}));
    EXPECT_EQ(t->GetPixel32(1, 0), (rt::Color32{0, 0, 0, 255}));
    EXPECT_EQ(t->applyCount(), 1);
}

TEST_F(VHToolTextureTest, GuiTextureObjectIsScaledToTheTexturesAspect) {
    rt::Screen::Set(720, 1280, 320);
    auto image = VHTool::MakeGUITexture(rt::Texture2D::Create(64, 32), 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->gameObject().name(), "rt.UI.Image");
    EXPECT_FALSE(image->sprite());  // the texture is not attached
    // Screen ratio 1280 / 720, texture aspect 64 / 32 = 2 and height 2 multiply to about 7.11. The
    // x and y position is half the scale.
    const float w = (1280.0f / 720) * 2 * 2;
    const rt::Vec3 s = image->transform().localScale();
    EXPECT_FLOAT_EQ(s.x, w);
    EXPECT_FLOAT_EQ(s.y, 2);
    const rt::Vec3 p = image->transform().position();
    EXPECT_FLOAT_EQ(p.x, w / 2);
    EXPECT_FLOAT_EQ(p.y, 1);
    EXPECT_FLOAT_EQ(p.z, 0.5f);
    // It is kept across scene changes.
    EXPECT_EQ(image->gameObject().scene(), rt::SceneManager::SurvivingScene());

    rt::LogCapture log;
    EXPECT_FALSE(VHTool::MakeGUITexture(nullptr, 1));
    EXPECT_TRUE(log.Contains("MakeGUITexture: no texture"));
}
