// Button press effects: the canvas hover scale through the event system, the elastic press
// tween of a touch item and the colour button of a press-hold button.
#include <gmock/gmock.h>

#include <memory>

#include "UIKitFixture.h"
#include "runtime/canvas/Canvas.h"
#include "runtime/canvas/EventSystem.h"
#include "runtime/canvas/Image.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/render/TextMesh.h"
#include "ui/ButtonEffects.h"
#include "ui/GlimUIBuilders.h"

namespace {

// Keeps the hover scale component at hand so that tests can either send it scripted touches
// through the event system or call its handlers directly.
class EffectsTest : public plk::test::UIKitTest {
protected:
    // An overlay canvas with a 200 x 100 image at the screen's centre (360, 640) carrying a
    // hover scale, and the event system.
    void BuildCanvasButton() {
        Build([this] {
            rt::GameObject::Create("EventSystem")->AddComponent<rt::EventSystem>();
            auto canvas = rt::GameObject::Create("Canvas");
            canvas->AddComponent<rt::Canvas>();
            auto btn = rt::GameObject::Create("Button", canvas);
            auto img = btn->AddComponent<rt::Image>();
            img->rectTransform().SetSizeDelta({200, 100});
            scale_ = btn->AddComponent<UButtonScale>();
        });
    }
    // Reading x alone is enough here because the tests expect the same factor on each axis.
    float Scale() const { return scale_->transform().localScale().x; }
    rt::Ref<UButtonScale> scale_;
};

TEST_F(EffectsTest, AHoverScaleGrowsWhilePressedAndOverAndShrinksWhenTheFingerLeaves) {
    BuildCanvasButton();
    auto& in = rt::ScriptedInput::Get();
    // Next() gives the number of the first frame still to run, so Frames(7) plays f to f + 6. Each
    // later block of 8 frames ends 7 frames after the touch event inside it began, for example f +
    // 8 to f + 14, which is long enough for the tween to finish.
    const int f = Next();
    in.Press(f, {360, 640});
    // The button spans x from 260 to 460, so 600 is outside it and 370 below is inside.
    in.Move(f + 8, {600, 640});  // off the button, still pressed
    in.Move(f + 16, {370, 640});  // back on
    in.Release(f + 24, {370, 640});
    Frames(7);
    EXPECT_FLOAT_EQ(Scale(), 1.1f);
    Frames(8);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    Frames(8);
    EXPECT_FLOAT_EQ(Scale(), 1.1f);
    Frames(8);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(scale_->IsTweening());
}

TEST_F(EffectsTest, AReleaseOutsideLeavesItAtRestAndDisablingMidTweenRestoresTheScale) {
    BuildCanvasButton();
    auto& in = rt::ScriptedInput::Get();
    const int f = Next();
    in.Press(f, {360, 640});
    in.Move(f + 8, {600, 640});
    in.Release(f + 9, {600, 640});
    Frames(20);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    // Called directly, without a touch, so that the tween can be stopped at a known point: two
    // frames in, it is still running. Disabling must then put the scale back in the same call, as
    // no frame runs before the check.
    scale_->OnHoverOver();
    Frames(2);
    EXPECT_TRUE(scale_->IsTweening());
    scale_->SetEnabled(false);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(scale_->IsTweening());
}

// Being at the target already counts as done. Without this case a repeated hover would run a tween
// from 1.1 to 1.1 and report itself as busy.
TEST_F(EffectsTest, HoverAtTheHoverScaleStartsNoTween) {
    BuildCanvasButton();
    scale_->transform().SetLocalScale(scale_->hoverScale);
    scale_->OnHoverOver();
    EXPECT_FALSE(scale_->IsTweening());
}

TEST_F(EffectsTest, AButtonTweenWithoutADurationSwitchesScalesAtOnce) {
    rt::Ref<ButtonTween> bt;
    Build([&] {
        auto go = rt::GameObject::Create("Play");
        auto item = ui::AddTouchItem(go, {});
        bt = ui::AddButtonTween(go, item, {.9f, .9f, .9f}, 0);
    });
    const int f = Next();
    PressAt(f, {0, 0, 0});
    Release(f + 1);
    Frames(1);
    // One frame after the press the scale is already at its target, so the change is made
    // directly. Tweens are looked up by object name, hence the query for "Play".
    EXPECT_FLOAT_EQ(bt->transform().localScale().x, 0.9f);
    EXPECT_FALSE(rt::Tweens::IsActive("Play"));
    Frames(1);
    EXPECT_FLOAT_EQ(bt->transform().localScale().x, 1.0f);
}

// Tweens are keyed by the object's name and not by the object, so two buttons that share a name
// also share the call that completes their tweens.
TEST_F(EffectsTest, TwoButtonTweensOfOneNameCompleteEachOthersTweens) {
    rt::Ref<ButtonTween> a, b;
    Build([&] {
        auto ga = rt::GameObject::Create("Twin");
        a = ui::AddButtonTween(ga, ui::AddTouchItem(ga, {}), {.9f, .9f, .9f}, 1.3f);
        auto gb = rt::GameObject::Create("Twin");
        // Two units aside, so that the press at the origin reaches a alone.
        gb->transform().SetPosition({2, 0, 0});
        b = ui::AddButtonTween(gb, ui::AddTouchItem(gb, {}), {.8f, .8f, .8f}, 1.3f);
    });
    const int f = Next();
    PressAt(f, {0, 0, 0});  // a springs towards 0.9 over 1.3 s
    // The tween lasts 1.3 s, about 78 frames, so after 5 it is still on its way and a jump to the
    // end can be told from a normal finish.
    Frames(5);
    ASSERT_TRUE(rt::Tweens::IsActive("Twin"));
    EXPECT_NE(a->transform().localScale().x, 0.9f);
    b->ButtonDown();  // b has no tween of its own running: nothing is completed
    EXPECT_NE(a->transform().localScale().x, 0.9f);
    b->ButtonUp();  // b's tween runs: every "Twin" tween jumps to its end, a's too
    // Both scales are read before another frame runs, so they show the completed press tweens and
    // nothing that follows.
    EXPECT_FLOAT_EQ(a->transform().localScale().x, 0.9f);
    EXPECT_FLOAT_EQ(b->transform().localScale().x, 0.8f);
}

TEST_F(EffectsTest, AColorButtonTakesTheTextMeshColourAsOriginalAndTintsBoth) {
    rt::Ref<ColorButton> cb;
    rt::Ref<rt::SpriteRenderer> sprite;
    rt::Ref<rt::TextMesh> text;
    Build([&] {
        auto c = std::make_shared<rt::SpriteCollection>("CB", 128, 128);
        c->AddRegion("btn", {0, 0, 100, 100});
        auto button = ui::MakeGlimButton({}, {.name = "Buy", .collection = c, .upSprite = "btn", .targetScale = 1});
        // The label carries a sprite and a text with different colours, so the checks can tell
        // which one was taken as the original. After the release the sprite gets the text's colour
        // too and does not return to its own 0.2 grey.
        auto label = rt::GameObject::Create("Label", button->gameObjectRef());
        sprite = label->AddComponent<rt::SpriteRenderer>(c, "btn");
        sprite->SetColor({0.2f, 0.2f, 0.2f, 1});
        text = label->AddComponent<rt::TextMesh>("Buy");
        text->SetColor({0.4f, 0.6f, 0.8f, 1});
        cb = ui::AddColorButton(button->gameObjectRef(), button, label,
                                {.down = {1, 0, 0, 1}, .upColorOriginal = true});
    });
    EXPECT_EQ(cb->originalColor, (rt::Color{0.4f, 0.6f, 0.8f, 1}));
    const int f = Next();
    PressAt(f, {0, 0, 0});
    Release(f + 2);
    // Frame f holds the press. The two frames after the checks are f + 1 and f + 2, and the second
    // brings the release.
    Frames(1);
    EXPECT_EQ(sprite->color(), (rt::Color{1, 0, 0, 1}));
    EXPECT_EQ(text->color(), (rt::Color{1, 0, 0, 1}));
    Frames(2);
    EXPECT_EQ(sprite->color(), (rt::Color{0.4f, 0.6f, 0.8f, 1}));
    EXPECT_EQ(text->color(), (rt::Color{0.4f, 0.6f, 0.8f, 1}));
}

TEST_F(EffectsTest, ARandomColorButtonDrawsFromThePalette) {
    rt::Ref<ColorButton> cb;
    Build([&] {
        auto button = ui::MakeGlimButton({}, {.name = "Any", .targetScale = 1});
        auto t = rt::GameObject::Create("T");
        t->AddComponent<rt::TextMesh>("x");
        cb = ui::AddColorButton(button->gameObjectRef(), button, t, {.random = true});
    });
    // The handler is called without touches, and a colour is read after each press. Only
    // membership in the palette is checked, since two draws in a row may be equal.
    for (int i = 0; i < 5; ++i) {
        cb->OnMsgButtonDown(*cb->button);
        EXPECT_NE(std::find(ColorButton::colors.begin(), ColorButton::colors.end(), cb->downColor), ColorButton::colors.end());
    }
}

}  // namespace
