// The toggle switch: state, slides, colour, knob size and drags, on scripted touches.
#include <gmock/gmock.h>

#include <memory>

#include "UIKitFixture.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/render/SpriteCollection.h"
#include "ui/GlimUIBuilders.h"
#include "ui/IOSSwitch.h"

namespace {

class SwitchTest : public plk::test::UIKitTest {
protected:
    // A back plate 2 units wide and a knob 0.8 wide (100 pixels a unit).
    void BuildSwitch(bool on = false) {
        Build([this, on] {
            auto c = std::make_shared<rt::SpriteCollection>("SwitchSprites", 512, 256);
            c->AddRegion("back", {0, 0, 200, 80});
            c->AddRegion("front", {0, 100, 200, 80});
            c->AddRegion("knob", {300, 0, 80, 80});
            sw_ = ui::MakeIOSSwitch({}, {.collection = c, .backSprite = "back", .frontSprite = "front",
                                         .knobSprite = "knob", .on = on, .camera = cam_});
        });
        // The scene builder ran before cam_ was known: give the switch its camera now.
        sw_->cam = cam_;
    }
    float KnobX() const { return sw_->handler->transform().localPosition().x; }
    GlimUIItem& KnobItem() const { return *sw_->handler->GetComponent<GlimUIItem>(); }
    rt::Vec3 KnobWorldCentre() const { return sw_->handler->bounds().center; }

    rt::Ref<IOSSwitch> sw_;
};

TEST_F(SwitchTest, KnobPositionsComeFromThePlateAndKnobWidths) {
    BuildSwitch();
    EXPECT_NEAR(sw_->handlerWidePosX(), 0.2f, 1e-5f);
    EXPECT_NEAR(sw_->handlerSmallPosX(), 1.1f, 1e-5f);
    EXPECT_FALSE(sw_->IsOn());
    EXPECT_NEAR(KnobX(), -1.1f, 1e-5f);  // resting off layout applied at once
    EXPECT_EQ(sw_->handler->anchor(), GlimSlicedSprite::Anchor::MiddleLeft);
    EXPECT_EQ(sw_->handlerWideSize(), (rt::Vec2{96, 80}));
}

TEST_F(SwitchTest, TurningOnSlidesTheKnobAndTintsTheBackPlate) {
    BuildSwitch();
    Frames(20);  // the start-up colour and front tweens have played out
    sw_->SetIsOn(true);
    EXPECT_TRUE(sw_->IsOn());
    EXPECT_TRUE(rt::Tweens::IsTweening("iOSSwitch"));
    sw_->SetIsOn(false);  // refused while the slide runs
    EXPECT_TRUE(sw_->IsOn());
    Frames(6);
    EXPECT_GT(KnobX(), -1.1f);
    EXPECT_LT(KnobX(), 0.2f);
    Frames(6);  // 0.2 s: the slide ends on the resting on layout
    EXPECT_FALSE(rt::Tweens::IsActive("iOSSwitch"));
    EXPECT_NEAR(KnobX(), 1.1f, 1e-5f);
    EXPECT_EQ(sw_->handler->anchor(), GlimSlicedSprite::Anchor::MiddleRight);
    EXPECT_EQ(sw_->bgBack->color(), sw_->bgBackOnColor);  // 0.15 s colour tween done
    // The knob's box follows the drawn knob after the anchor change.
    EXPECT_NEAR(sw_->handler->GetComponent<rt::BoxCollider>()->center().x, -0.4f, 1e-5f);
    sw_->SetIsOn(true);  // the state it has: nothing starts
    EXPECT_FALSE(rt::Tweens::IsActive("iOSSwitch"));
}

TEST_F(SwitchTest, InitWithOnStateDuringASlideEndsInTheAskedState) {
    BuildSwitch();
    sw_->SetIsOn(true);
    Frames(3);  // mid-slide towards on
    sw_->InitWithOnState(false);
    EXPECT_FALSE(sw_->IsOn());
    EXPECT_FALSE(rt::Tweens::IsActive("iOSSwitch"));
    EXPECT_NEAR(KnobX(), -1.1f, 1e-5f);
    EXPECT_EQ(sw_->handler->anchor(), GlimSlicedSprite::Anchor::MiddleLeft);
    Frames(12);
    EXPECT_EQ(sw_->bgBack->color(), sw_->bgBackOffColor);
}

TEST_F(SwitchTest, InitWithOnStateOnASwitchInThatStateAppliesTheRestingLayout) {
    BuildSwitch(true);
    sw_->handler->transform().SetLocalPosition({0, 0, 0});
    sw_->InitWithOnState(true);
    EXPECT_TRUE(sw_->IsOn());
    EXPECT_NEAR(KnobX(), 1.1f, 1e-5f);
}

TEST_F(SwitchTest, DraggingTheKnobAcrossTheCentreTurnsItOnAndIsNoTap) {
    BuildSwitch();
    const rt::Vec3 knob = KnobWorldCentre();
    const int f = Next();
    PressAt(f, knob);
    MoveTo(f + 1, {knob.x + 0.2f, 0, 0});  // within 0.3: nothing yet
    MoveTo(f + 2, {0.5f, 0, 0});
    Release(f + 20);
    Frames(2);
    EXPECT_TRUE(sw_->isPressed());
    EXPECT_FALSE(sw_->IsOn());
    EXPECT_TRUE(KnobItem().sendMessageTarget);
    Frames(1);
    EXPECT_TRUE(sw_->IsOn());
    EXPECT_FALSE(KnobItem().sendMessageTarget);  // the drag decided: no tap message for this touch
    Frames(18);
    EXPECT_TRUE(sw_->IsOn());  // the release sent no "Switch"
    EXPECT_FALSE(sw_->isPressed());
    EXPECT_EQ(KnobItem().sendMessageTarget.get(), &sw_->gameObject());
}

TEST_F(SwitchTest, AShortDragChangesNothingAndATapSwitches) {
    BuildSwitch();
    const rt::Vec3 knob = KnobWorldCentre();
    int f = Next();
    PressAt(f, knob);
    MoveTo(f + 1, {knob.x + 0.3f, 0, 0});
    Frames(3);
    EXPECT_FALSE(sw_->IsOn());
    EXPECT_TRUE(KnobItem().sendMessageTarget);
    Release(Next());
    Frames(1);
    EXPECT_TRUE(sw_->IsOn());  // the release over the knob is its tap: "Switch"
}

TEST_F(SwitchTest, TheKnobWidensOverFiftyMillisecondsAndShrinksOverFourHundred) {
    BuildSwitch();
    const int f = Next();
    PressAt(f, KnobWorldCentre());
    Frames(1);
    EXPECT_EQ(sw_->handler->dimensions(), (rt::Vec2{80, 80}));
    Frames(3);  // 3 UI frames of 1/60 s pass 0.05 s
    EXPECT_EQ(sw_->handler->dimensions(), (rt::Vec2{96, 80}));
    Release(Next());
    Frames(12);
    EXPECT_GT(sw_->handler->dimensions().x, 80);
    Frames(14);  // 24 frames: 0.4 s
    EXPECT_EQ(sw_->handler->dimensions(), (rt::Vec2{80, 80}));
}

TEST_F(SwitchTest, WithoutAPressDurationTheKnobJumpsBetweenSizes) {
    BuildSwitch();
    sw_->handlerScaleTweenSec = 0;
    sw_->ButtonDown();
    EXPECT_EQ(sw_->handler->dimensions(), (rt::Vec2{96, 80}));
    sw_->ButtonUp();
    EXPECT_EQ(sw_->handler->dimensions(), (rt::Vec2{80, 80}));
    EXPECT_NEAR(KnobX(), -1.1f, 1e-5f);
}

}  // namespace
