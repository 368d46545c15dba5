#pragma once
// Press effects of buttons. None of them acts: the button they sit on does.
//  - UButton (abstract): turns a canvas button's pointer events into OnHoverOver (pressed and
//    over) and OnHoverOut (left during the press, or the press ended on it); UButtonScale
//    answers with a scale tween to `hoverScale` and back.
//  - ButtonTween: springs a touch item's object to `onDownScale` on press and back on release
//    with an elastic ease; its tween id is the object's name, so two objects of one name
//    complete each other's tweens.
//  - ColorButton: tints a target (sprite, sliced sprite, text mesh) while a GlimButton is held,
//    optionally with a colour drawn from a fixed palette.
#include <array>

#include "runtime/canvas/CanvasEvent.h"
#include "runtime/canvas/EventTrigger.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/tween/Tween.h"
#include "ui/GlimButton.h"
#include "ui/GlimSlicedSprite.h"
#include "ui/GlimUIItem.h"

class UButton : public rt::Component {
    RT_COMPONENT(UButton, rt::Component, "UButton")
public:
    rt::Ref<rt::EventTrigger> et;
    bool isIn = false;
    bool isDown = false;

    void AddEvent(rt::EventTriggerType type, std::function<void(rt::PointerEventData&)> fn);
    void OnPointerEnter(rt::PointerEventData&);
    void OnPointerDown(rt::PointerEventData&);
    void OnPointerUp(rt::PointerEventData&);
    void OnPointerExit(rt::PointerEventData&);

    virtual void Initialize() {}
    virtual void OnHoverOver() = 0;
    virtual void OnHoverOut() = 0;

protected:
    void Awake() override;
};

class UButtonScale : public UButton {
    RT_COMPONENT(UButtonScale, UButton, "UButtonScale")
public:
    rt::Tween tweener;
    rt::Vec3 orgScale{1, 1, 1};
    rt::Vec3 hoverScale{1.1f, 1.1f, 1.1f};
    float tweenDuration = 0.1f;

    bool IsTweening() const { return tweener.IsActive(); }
    void Initialize() override { orgScale = transform().localScale(); }
    void OnHoverOver() override { TweenTo(hoverScale); }
    void OnHoverOut() override { TweenTo(orgScale); }

protected:
    void OnDisable() override;

private:
    void TweenTo(rt::Vec3 scale);
};

class ButtonTween : public rt::Component {
    RT_COMPONENT(ButtonTween, rt::Component, "ButtonTween")
public:
    rt::Ref<GlimUIItem> uiItem;
    rt::Vec3 onDownScale{0.9f, 0.9f, 0.9f};
    float tweenDuration = 1.3f;
    rt::Vec3 onUpScale{1, 1, 1};
    rt::Vec3 tweenTargetScale{1, 1, 1};
    bool internalTweenInProgress = false;

    bool UseOnReleaseInsteadOfOnUp() const { return useOnReleaseInsteadOfOnUp_; }
    void InternalSetUseOnReleaseInsteadOfOnUp(bool state) { useOnReleaseInsteadOfOnUp_ = state; }
    void ButtonDown();
    void ButtonUp();
    void TweenButton();
    void OnCompleteTween() { internalTweenInProgress = false; }

protected:
    void Awake() override { onUpScale = transform().localScale(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    bool useOnReleaseInsteadOfOnUp_ = false;
    rt::Ref<GlimUIItem> subscribed_;
    int downId_ = 0, upId_ = 0;
    bool upOnRelease_ = false;
};

class ColorButton : public rt::Component {
    RT_COMPONENT(ColorButton, rt::Component, "ColorButton")
public:
    static constexpr std::array<rt::Color, 6> colors{rt::Color{1, 0, 0, 1}, rt::Color{0, 1, 0, 1},
                                                     rt::Color{0, 0, 1, 1}, rt::Color{0, 1, 1, 1},
                                                     rt::Color{1, 0, 1, 1}, rt::Color{1, 0.92156863f, 0.015686275f, 1}};
    rt::Ref<GlimButton> button;
    rt::Ref<rt::GameObject> targetObject;
    bool upColorOriginal = false;
    rt::Color downColor = rt::Color::White();
    rt::Color upColor = rt::Color::White();
    rt::Color originalColor = rt::Color::White();
    rt::Ref<rt::SpriteRenderer> sprite;
    rt::Ref<GlimSlicedSprite> slicedSprite;
    rt::Ref<rt::TextMesh> textMesh;
    bool randomColor = false;

    void SetOriginalColor();
    void ChangeColor(rt::Color c);
    void OnMsgButtonDown(GlimButton&);
    void OnMsgButtonUp(GlimButton&);

protected:
    void Awake() override;
    void Start() override { SetOriginalColor(); }
    void OnDestroy() override;

private:
    rt::Color DrawColor();
    int downId_ = 0, upId_ = 0;
};
