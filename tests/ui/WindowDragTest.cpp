// Mouse drags in the real window move a scroll area's content by the dragged distance and
// throw a toggle switch's knob across, through the same event queue a desktop fills.
#include <gmock/gmock.h>

#include <memory>

#include "runtime/input/Input.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/time/Time.h"
#include "runtime/tween/Tween.h"
#include "support/WindowFixture.h"
#include "ui/GlimUIBuilders.h"
#include "ui/GlimUICamera.h"
#include "ui/GlimUIManager.h"
#include "ui/GlimUISceneLink.h"
#include "ui/GlimUIScrollableArea.h"
#include "ui/IOSSwitch.h"

namespace {

// The 360 x 640 window shows the 10-unit-high view at 64 window pixels a world unit.
constexpr float kPixelsPerUnit = 64;

class WindowDragTest : public plk::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        rt::Tweens::KillAllNow();
        rt::Input::Reset();
        GlimUISceneLink::Reset();
    }
    void TearDown() override {
        rt::Tweens::KillAllNow();
        GlimUISceneLink::Reset();
        WindowTest::TearDown();
    }
    static int WinX(float x) { return static_cast<int>(180 + x * kPixelsPerUnit); }
    static int WinY(float y) { return static_cast<int>(320 - y * kPixelsPerUnit); }

    // A vertical scroll area in the upper half (window 3, content 10) and a switch below it.
    // The window's wall clock is swapped for fixed steps, so the slides and coasts take the
    // same number of frames on a busy machine.
    void Build() {
        rt::Time::SetClock(std::make_unique<rt::FixedStepClock>());
        rt::SceneManager::Register("Drag", [this] {
            auto camObj = rt::GameObject::Create("UICamera");
            camObj->SetTag("MainCamera");
            camObj->transform().SetPosition({0, 0, -10});
            camObj->AddComponent<rt::Camera>();
            camObj->AddComponent<GlimUICamera>();
            rt::GameObject::Create("GlimUIManager")->AddComponent<GlimUIManager>();
            area_ = ui::MakeScrollableArea({}, {.name = "List",
                                                .position = {0, 1.5f, 0},
                                                .visibleLength = 3,
                                                .contentLength = 10,
                                                .backgroundSize = {4, 3}});
            auto c = std::make_shared<rt::SpriteCollection>("SwitchSprites", 512, 256);
            c->AddRegion("back", {0, 0, 200, 80});
            c->AddRegion("front", {0, 100, 200, 80});
            c->AddRegion("knob", {300, 0, 80, 80});
            sw_ = ui::MakeIOSSwitch({}, {.position = {0, -3, 0}, .collection = c, .backSprite = "back",
                                         .frontSprite = "front", .knobSprite = "knob"});
        });
        rt::SceneManager::LoadSceneNow("Drag");
        sw_->cam = rt::GameObject::Find("UICamera")->GetComponent<rt::Camera>();
        Frames(20);  // the switch's start-up tweens have played out
    }
    // Press at (x, y), move by (dx, dy) window pixels in `steps` frames, one move a frame.
    void Drag(int x, int y, int dx, int dy, int steps) {
        PushButton(true, x, y);
        Frames(1);
        for (int i = 1; i <= steps; ++i) {
            PushMotion(x + dx * i / steps, y + dy * i / steps);
            Frames(1);
        }
    }

    ui::ScrollAreaParts area_;
    rt::Ref<IOSSwitch> sw_;
};

TEST_F(WindowDragTest, AMouseDragMovesTheScrollContentByTheDraggedDistance) {
    OpenWindow();
    Build();
    ASSERT_EQ(area_.area->ContentContainerOffset().y, 0);
    // 128 window pixels upwards: 2 world units.
    Drag(WinX(0), WinY(1.5f), 0, -128, 16);
    EXPECT_TRUE(area_.area->IsMovingScroll());
    EXPECT_NEAR(area_.area->ContentContainerOffset().y, 2.0f, 0.05f);
    EXPECT_NEAR(area_.area->Value(), 2.0f / 7, 0.01f);
    PushButton(false, WinX(0), WinY(1.5f) - 128);
    Frames(1);
    EXPECT_FALSE(area_.area->isBackgroundButtonDown());
    // Released while moving: the content coasts on, further along, and stays in range.
    Frames(400);  // a damped coast takes a few seconds
    const float rest = area_.area->ContentContainerOffset().y;
    EXPECT_GT(rest, 2.0f);
    EXPECT_LE(rest, 7.0f + 1e-3f);
    EXPECT_FALSE(area_.area->isRegistered());
}

TEST_F(WindowDragTest, AMouseDragOfTheKnobAcrossTheCentreTurnsTheSwitchOn) {
    OpenWindow();
    Build();
    ASSERT_FALSE(sw_->IsOn());
    const rt::Vec3 knob = sw_->handler->bounds().center;
    ASSERT_LT(knob.x, 0);
    // From the knob (left, off) to 0.8 units right of the switch's centre.
    const int x0 = WinX(knob.x), y0 = WinY(knob.y);
    Drag(x0, y0, WinX(0.8f) - x0, 0, 8);
    PushButton(false, WinX(0.8f), y0);
    Frames(30);
    EXPECT_TRUE(sw_->IsOn());
    EXPECT_FALSE(sw_->isPressed());
    EXPECT_FALSE(rt::Tweens::IsActive("iOSSwitch"));
    EXPECT_NEAR(sw_->handler->transform().localPosition().x, sw_->handlerSmallPosX(), 1e-4f);
    // A click on the knob, now on the right, turns it off again.
    const rt::Vec3 knobOn = sw_->handler->bounds().center;
    ASSERT_GT(knobOn.x, 0);
    PushButton(true, WinX(knobOn.x), WinY(knobOn.y));
    Frames(2);
    PushButton(false, WinX(knobOn.x), WinY(knobOn.y));
    Frames(30);
    EXPECT_FALSE(sw_->IsOn());
}

}  // namespace
