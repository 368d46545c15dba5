#pragma once
// IOSSwitch: an on/off switch of the world-space interface. The back plate's colour shows the
// state; the front plate shrinks away while the knob is held and comes back on release in the
// off state; the knob (a sliced sprite with its own touch item) grows wider while held, slides
// right for on and left for off, and can be dragged across: a drag of more than 0.3 world units
// that ends right of the switch's centre turns it on, left of it off. A decided drag clears the
// knob item's message target for the rest of the touch, so it never also counts as a tap; the
// release restores it.
// The knob's slide carries the tween id "iOSSwitch" (shared by every switch); InitWithOnState
// completes those slides at once so the resting layout is applied.
#include <optional>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/time/Routine.h"
#include "runtime/tween/Tween.h"
#include "ui/GlimSlicedSprite.h"
#include "ui/GlimUIItem.h"

class IOSSwitch : public rt::Component {
    RT_COMPONENT(IOSSwitch, rt::Component, "IOSSwitch")
public:
    enum class SWITCH_STATE { NOTHING = 0, ON = 1, OFF = 2 };
    static constexpr float ANIMATION_SEC = 0.15f;
    static constexpr float SCALE_UP_TWEEN_MULTIPLE = 8;
    static constexpr const char* TWEEN_ID = "iOSSwitch";
    static constexpr rt::Vec3 OUTOFSCREEN_POS{-9999, -9999, -9999};
    static constexpr float DRAG_THRESHOLD = 0.3f;

    static void BindHandlers(rt::HandlerTable& h) { h.Add("Switch", &IOSSwitch::Switch); }

    // --- scene settings --------------------------------------------------------------------
    rt::Ref<GlimUIItem> uiItem;  // the knob's touch item
    bool canButtonBeHeldDown = true;
    rt::Ref<rt::SpriteRenderer> bgFront;
    rt::Ref<rt::SpriteRenderer> bgBack;
    rt::Ref<GlimSlicedSprite> handler;
    rt::Color frontBgColor = rt::Color::White();
    rt::Color bgBackOffColor{0.5f, 0.5f, 0.5f, 1};
    rt::Color bgBackOnColor{0.29803923f, 0.84313726f, 0.39215687f, 1};
    bool showOffScaleTween = true;
    bool useOnOverlay = false;
    float handlerMovingTweenSec = 0.2f;
    float handlerOffsetX = 0.1f;
    rt::Ref<rt::Camera> cam;
    float handlerScaleTweenSec = 0.05f;
    // Set by builders: the state shown (InitWithOnState) once the switch has woken.
    std::optional<bool> startState;
    GlimSlicedSprite::Anchor anchorML = GlimSlicedSprite::Anchor::MiddleLeft;
    GlimSlicedSprite::Anchor anchorMR = GlimSlicedSprite::Anchor::MiddleRight;

    bool IsOn() const { return isOn_; }
    // Ignored while the knob's slide runs or when the value is the state.
    void SetIsOn(bool on);
    void InitWithOnState(bool enable);
    void Switch();
    bool UseOnReleaseInsteadOfOnUp() const { return useOnReleaseInsteadOfOnUp_; }
    void InternalSetUseOnReleaseInsteadOfOnUp(bool state) { useOnReleaseInsteadOfOnUp_ = state; }

    void ButtonDown();
    void ButtonUp();
    SWITCH_STATE GetSwitchState();
    void TrackingTouchForSwitch();
    void AnimateSwitchHandler(bool on);
    void AnimateBgFrontToDownSize(bool state);
    void FixHandlerColliderBounds();
    void InitData();

    bool isPressed() const { return isPressed_; }
    bool internalTweenInProgress() const { return internalTweenInProgress_; }
    float handlerWidePosX() const { return handlerWidePosX_; }
    float handlerSmallPosX() const { return handlerSmallPosX_; }
    rt::Vec2 handlerSmallSize() const { return handlerSmallSize_; }
    rt::Vec2 handlerWideSize() const { return handlerWideSize_; }
    const rt::Tween& tweener() const { return tweener_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    rt::Task ScaleTween();
    void StartScaleTween();
    void ChooseCamera();
    void RestLayout();

    bool useOnReleaseInsteadOfOnUp_ = true;
    bool internalTweenInProgress_ = false;
    float tweenTimeElapsed_ = 0;
    rt::Vec2 handlerSmallSize_, handlerWideSize_, tweenTargetScale_, tweenStartingScale_;
    rt::Vec3 handlerPos_;
    rt::Vec3 startTouchPos_ = OUTOFSCREEN_POS;
    rt::Tween tweener_;
    bool isOn_ = false;
    bool isPressed_ = false;
    float handlerWidePosX_ = 0;
    float handlerSmallPosX_ = 0;
    float _handlerScaleTweenSec_ = 0.05f;
    rt::Routine scaleRoutine_;

    rt::Ref<GlimUIItem> subscribed_;
    int downId_ = 0;
    int upId_ = 0;
    bool upOnRelease_ = true;
    bool upHooked_ = false;
};
