// The opt-out dialog in a real window (SDL's offscreen driver): taps reach its tick and its
// save button through the canvas event system, and the tick is drawn as the answer stands.
#include <gmock/gmock.h>

#include "consent/ConsentFixture.h"
#include "runtime/canvas/RectTransform.h"
#include "runtime/store/Store.h"
#include "support/WindowFixture.h"
#include "ui/CanvasManager.h"

namespace {

using plk::test::ConsentWorldOf;
using plk::test::WindowTest;

class ConsentWindowTest : public ConsentWorldOf<WindowTest> {
protected:
    static constexpr int kW = 360, kH = 640;  // half the virtual screen

    // The window pixel at a fraction of an element's rectangle (0, 0 its bottom-left).
    static SDL_Point At(const rt::GameObject& go, float fx, float fy) {
        const auto c = rt::RectTransform::Of(const_cast<rt::GameObject&>(go))->GetWorldCorners();
        const float x = c[0].x + (c[2].x - c[0].x) * fx, y = c[0].y + (c[2].y - c[0].y) * fy;
        return {static_cast<int>(x * kW / rt::Screen::width()), kH - static_cast<int>(y * kH / rt::Screen::height())};
    }
    void Tap(SDL_Point p) {
        PushMotion(p.x, p.y);
        Frames(1);
        PushButton(true, p.x, p.y);
        Frames(1);
        PushButton(false, p.x, p.y);
        Frames(2);
    }
    // Whether a pixel near `p` has the tick's green.
    bool GreenNear(SDL_Point p) {
        auto shot = Screenshot();
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (Near(shot->At(p.x + dx, p.y + dy), 0x28963c, 40)) return true;
        return false;
    }
};

TEST_F(ConsentWindowTest, TapsTickTheAnswerAndSaveClosesTheDialog) {
    OpenWindow(kW, kH);
    VHConsent::ShowOptOutAdsSetting({});
    Frames(2);
    auto dialog = VHConsent::instance->consentTargetingAds;
    ASSERT_TRUE(dialog);
    auto row = TransformFindExtensions::FindDeepChild(dialog->gameObject(), "targetingAds");
    auto check = TransformFindExtensions::FindDeepChild(*row, "check");
    auto save = TransformFindExtensions::FindDeepChild(dialog->gameObject(), "save");
    ASSERT_TRUE(row && check && save);
    // The tick's corner, where its two strokes meet.
    const SDL_Point corner = At(*check, 0.42f, 0.30f);
    EXPECT_FALSE(GreenNear(corner));

    Tap(At(*row, 0.7f, 0.5f));  // on the row's words: the whole row is the tap target
    EXPECT_EQ(rt::Store::GetString("Targeting_Ads_Agreed"), "yes");
    EXPECT_TRUE(GreenNear(corner));

    Tap(At(*save, 0.5f, 0.5f));
    EXPECT_FALSE(Scene::IsLocked());
    EXPECT_FALSE(dialog->gameObject().activeSelf());
    EXPECT_EQ(rt::Store::GetString("Targeting_Ads_Agreed"), "yes");
}

}  // namespace
