/*
 * Checks a component that renders its camera on demand into a texture, either a new one or one
 * passed in. Make builds the object switched off, sets the fields and then wakes it, because
 * waking reads them. The background is opaque red, so a pixel that was written can be told from an
 * untouched one, which is all zero.
 */
#include <gtest/gtest.h>

#include "runtime/render/Camera.h"
#include "runtime/render/Screen.h"
#include "support/EngineFixture.h"
#include "ui/RenderTextureCamera.h"

namespace {

class RenderTextureCameraTest : public plk::test::EngineTest {
protected:
    rt::Ref<RenderTextureCamera> Make(bool fullScreen, int w = 64, int h = 32) {
        auto go = rt::GameObject::Create("RenderCamera");
        go->SetActive(false);
        camera = go->AddComponent<rt::Camera>();
        camera->SetBackgroundColor(rt::Color(1, 0, 0, 1));
        auto rtc = go->AddComponent<RenderTextureCamera>();
        rtc->useFullScreen = fullScreen;
        rtc->width = w;
        rtc->height = h;
        go->SetActive(true);
        return rtc;
    }
    // The camera of the latest Make call; each call replaces it.
    rt::Ref<rt::Camera> camera;
};

TEST_F(RenderTextureCameraTest, WakingSwitchesTheCameraOffAndTakesTheScreenSize) {
    auto rtc = Make(true);
    EXPECT_FALSE(camera->enabled());
    EXPECT_EQ(rtc->width, rt::Screen::width());
    EXPECT_EQ(rtc->height, rt::Screen::height());
    EXPECT_EQ(Make(false)->width, 64);
}

TEST_F(RenderTextureCameraTest, BuildRendersOnceIntoANewTexture) {
    auto rtc = Make(false, 64, 32);
    rtc->useMipMap = true;
    auto tex = rtc->BuildTexture2D();
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 64);
    EXPECT_EQ(tex->height(), 32);
    EXPECT_EQ(tex->format(), rt::TextureFormat::ARGB32);
    EXPECT_TRUE(tex->mipChain());
    EXPECT_EQ(tex->applyCount(), 1);
    // The last pixel of a 64 x 32 image, so the copy reached the far corner.
    EXPECT_EQ(tex->GetPixel32(63, 31), (rt::Color32{255, 0, 0, 255}));
    EXPECT_EQ(rtc->renderCount(), 1);
    EXPECT_EQ(RenderTextureCamera::ActiveTarget(), nullptr);  // the previous target is active again
}

TEST_F(RenderTextureCameraTest, BuildIntoAGivenTextureFillsThePartThatFits) {
    auto rtc = Make(false, 4, 4);
    rt::Texture2D small(2, 8);
    rtc->BuildTexture2D(small);
    // A 4 x 4 render and a 2 x 8 texture share 2 columns and 4 rows: (1, 3) is the last pixel
    // filled and (1, 4) lies just above it.
    EXPECT_EQ(small.GetPixel32(1, 3), (rt::Color32{255, 0, 0, 255}));
    EXPECT_EQ(small.GetPixel32(1, 4), (rt::Color32{0, 0, 0, 0}));
    EXPECT_EQ(small.applyCount(), 1);
}

TEST_F(RenderTextureCameraTest, ClearRendersNothingAndRestoresTheMask) {
    auto rtc = Make(false);
    camera->SetCullingMask(1 << 5);
    rtc->Clear();
    EXPECT_EQ(rtc->lastRenderedRenderers(), 0);
    EXPECT_EQ(camera->cullingMask(), 1 << 5);
    // Clearing still counts as one camera render, although no renderer is drawn.
    EXPECT_EQ(rtc->renderCount(), 1);
}

TEST_F(RenderTextureCameraTest, SizesOutOfRangeGiveAnEmptyTexture) {
    // Zero, negative and one past the maximum: each is refused before rendering, and the caller
    // still gets a texture object, of width 0, rather than null.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{-5, 10}, std::pair{10, rt::Texture2D::kMaxSize + 1}}) {
        auto rtc = Make(false, w, h);
        rt::LogCapture log;
        auto tex = rtc->BuildTexture2D();
        ASSERT_TRUE(tex);
        EXPECT_EQ(tex->width(), 0);
        EXPECT_EQ(rtc->renderCount(), 0);
        EXPECT_TRUE(log.ContainsPart("size out of range"));
    }
}

}  // namespace
