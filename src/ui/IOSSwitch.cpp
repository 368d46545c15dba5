/*
 * Turns drags and taps on the knob into one on/off state and animates the knob and plates to
 * match. While pressed, Update samples the pointer and flips the state once a drag has a clear
 * side; Switch flips it directly. Either way the knob slides, then swaps its anchor at the end.
 * Its widening runs separately, in a coroutine that reads its path and duration from members, so a
 * press or release can redirect it midway. InitData must come first, since it measures the
 * positions and sizes used.
 */
#include "ui/IOSSwitch.h"

#include <cmath>

#include "runtime/input/Input.h"
#include "runtime/physics/BoxCollider.h"
#include "ui/GlimUIManager.h"
#include "ui/GlimUISceneLink.h"

void IOSSwitch::Awake() {
    InitData();
    if (startState) InitWithOnState(*startState);
}

void IOSSwitch::InitData() {
    if (!handler || !bgBack) return;
    const float a = GlimUISceneLink::GetRenderBound(handler->gameObject()).size().x;
    const float b = GlimUISceneLink::GetRenderBound(bgBack->gameObject()).size().x;
    handlerPos_ = handler->transform().localPosition();
    // With a knob 1 wide, a plate 3 wide and an offset of 0.1, the slide ends at 3 - 2 - 0.2 = 0.8
    // and the knob rests at 3 - 1 - 0.1 = 1.9. The off state negates both.
    handlerWidePosX_ = (b - 2 * a) - 2 * std::fabs(handlerOffsetX);
    handlerSmallPosX_ = (b - a) - handlerOffsetX;
    if (bgFront) bgFront->gameObject().SetActive(showOffScaleTween);
    handlerSmallSize_ = handler->dimensions();
    handlerWideSize_ = {handlerSmallSize_.x * 1.2f, handlerSmallSize_.y};
    tweenTargetScale_ = tweenStartingScale_ = handler->dimensions();
}

void IOSSwitch::ChooseCamera() {
    rt::Ref<rt::Camera> c;
    if (useOnOverlay) c = GlimUISceneLink::TopOverlayCamera();
    else if (auto p = GlimUISceneLink::PopupCamera()) c = p;
    else c = GlimUISceneLink::SceneCamera();
    if (c) cam = c;
}

void IOSSwitch::Start() { ChooseCamera(); }

void IOSSwitch::OnEnable() {
    if (auto* item = uiItem.get()) {
        subscribed_ = uiItem;
        downId_ = item->OnDown.Add([this] { ButtonDown(); });
        // Both choices are latched, because OnDisable must undo what was hooked here even if the
        // settings change.
        upHooked_ = canButtonBeHeldDown;
        upOnRelease_ = useOnReleaseInsteadOfOnUp_;
        if (upHooked_) upId_ = (upOnRelease_ ? item->OnRelease : item->OnUp).Add([this] { ButtonUp(); });
    }
    internalTweenInProgress_ = false;
    tweenTimeElapsed_ = 0;
    if (handler) handler->SetDimensions(handlerSmallSize_);
}

void IOSSwitch::OnDisable() {
    if (auto* item = subscribed_.get()) {
        item->OnDown.Remove(downId_);
        if (upHooked_) (upOnRelease_ ? item->OnRelease : item->OnUp).Remove(upId_);
    }
    subscribed_.reset();
    downId_ = upId_ = 0;
}

void IOSSwitch::Update() { TrackingTouchForSwitch(); }

void IOSSwitch::SetIsOn(bool on) {
    if (tweener_.IsActive() || on == isOn_) return;
    isOn_ = on;
    AnimateSwitchHandler(on);
}

void IOSSwitch::Switch() {
    isOn_ = !isOn_;
    AnimateSwitchHandler(isOn_);
}

void IOSSwitch::InitWithOnState(bool enable) {
    // A slide still running would make the setter below refuse the flip and leave the switch in
    // the opposite state: finish it first.
    if (tweener_.IsActive()) tweener_.Complete(true);
    // SetIsOn ignores a value that is already the state, so the opposite is set first to make the
    // slide and colour run in both cases.
    isOn_ = !enable;
    SetIsOn(enable);
    AnimateBgFrontToDownSize(enable);
    rt::Tweens::Complete(TWEEN_ID, true);
}

// Places the knob as the end of a slide would, for a release without a scale time.
void IOSSwitch::RestLayout() {
    if (!handler) return;
    handler->SetAnchor(isOn_ ? anchorMR : anchorML);
    handler->transform().SetLocalPosition({isOn_ ? handlerSmallPosX_ : -handlerSmallPosX_, handlerPos_.y, handlerPos_.z});
}

void IOSSwitch::AnimateSwitchHandler(bool on) {
    if (handler) {
        rt::Vec3 target = handlerPos_;
        target.x = on ? handlerWidePosX_ : -handlerWidePosX_;
        tweener_ = rt::Tweens::LocalMove(handler->transform(), target, handlerMovingTweenSec)
                       .SetEase(rt::Ease::InOutQuad)
                       .SetId(TWEEN_ID)
                       .OnStart([this] { FixHandlerColliderBounds(); })
                       .OnComplete([this, on] {
                           // The new anchor needs its own x, so both change together. `on` is
                           // captured by value, so this end matches its own slide even if the
                           // state has changed since.
                           if (!handler) return;
                           handler->SetAnchor(on ? anchorMR : anchorML);
                           handler->transform().SetLocalPosition(
                               {on ? handlerSmallPosX_ : -handlerSmallPosX_, handlerPos_.y, handlerPos_.z});
                           FixHandlerColliderBounds();
                       });
    }
    if (bgBack) rt::Tweens::ColorTo(*bgBack, on ? bgBackOnColor : bgBackOffColor, ANIMATION_SEC).SetEase(rt::Ease::InOutQuad);
}

void IOSSwitch::FixHandlerColliderBounds() {
    if (!handler) return;
    auto box = handler->GetComponent<rt::BoxCollider>();
    if (!box) return;
    // An edge anchor puts the drawn centre away from the object's origin; a centre at x 5.4 over
    // an origin at 5 shifts the box by 0.4.
    box->SetCenter(handler->bounds().center - handler->transform().position());
}

void IOSSwitch::AnimateBgFrontToDownSize(bool state) {
    if (!showOffScaleTween || !bgFront) return;
    rt::Tweens::Scale(bgFront->transform(), state ? rt::Vec3{0, 0, 0} : rt::Vec3{1, 1, 1}, 0.3f).SetEase(rt::Ease::OutQuad);
}

void IOSSwitch::StartScaleTween() {
    // A running routine is not restarted: it picks up the new path and duration and keeps its
    // elapsed time.
    if (!scaleRoutine_.done()) return;
    scaleRoutine_ = StartCoroutine(ScaleTween(), "ScaleTween");
    internalTweenInProgress_ = !scaleRoutine_.done();
}

void IOSSwitch::ButtonDown() {
    isPressed_ = true;
    _handlerScaleTweenSec_ = handlerScaleTweenSec;
    if (handler) {
        if (_handlerScaleTweenSec_ <= 0) {
            handler->SetDimensions(handlerWideSize_);
        } else {
            handler->SetDimensions(handlerSmallSize_);
            tweenTargetScale_ = handlerWideSize_;
            tweenStartingScale_ = handler->dimensions();
            StartScaleTween();
        }
    }
    AnimateBgFrontToDownSize(true);
}

void IOSSwitch::ButtonUp() {
    isPressed_ = false;
    // Makes the next press take its own first sample as the start of a drag.
    startTouchPos_ = OUTOFSCREEN_POS;
    FixHandlerColliderBounds();
    if (handler)
        if (auto item = handler->GetComponent<GlimUIItem>()) item->sendMessageTarget = gameObjectRef();
    // By default 0.05 s becomes 0.4 s. A release 0.02 s into the widening drops the fraction from
    // 0.4 to 0.05, now on a path that starts at the width reached so far.
    _handlerScaleTweenSec_ = handlerScaleTweenSec * SCALE_UP_TWEEN_MULTIPLE;
    if (handler) {
        if (_handlerScaleTweenSec_ <= 0) {
            handler->SetDimensions(handlerSmallSize_);
            RestLayout();
        } else {
            tweenTargetScale_ = handlerSmallSize_;
            tweenStartingScale_ = handler->dimensions();
            StartScaleTween();
        }
    }
    if (!isOn_) AnimateBgFrontToDownSize(false);
}

rt::Task IOSSwitch::ScaleTween() {
    // A released button shrinks its handler back in a second round of this same routine, so
    // that the routine has not ended while the handler still moves.
    for (bool firstRound = true;; firstRound = false) {
        tweenTimeElapsed_ = 0;
        if (!firstRound) internalTweenInProgress_ = true;
        while (tweenTimeElapsed_ < _handlerScaleTweenSec_) {
            const float f = rt::mathf::Clamp01(tweenTimeElapsed_ / _handlerScaleTweenSec_);
            if (handler) handler->SetDimensions(tweenStartingScale_ + (tweenTargetScale_ - tweenStartingScale_) * f);
            co_await rt::NextFrame{};
            tweenTimeElapsed_ += GlimUIManager::UIDeltaTime();
        }
        if (handler) handler->SetDimensions(tweenTargetScale_);
        internalTweenInProgress_ = false;
        // With holding allowed, ButtonUp starts the shrink. Otherwise no up event is hooked, so
        // the second round does it.
        if (!firstRound || canButtonBeHeldDown) co_return;
        if (_handlerScaleTweenSec_ <= 0) {
            if (handler) handler->SetDimensions(handlerSmallSize_);
            co_return;
        }
        tweenTargetScale_ = handlerSmallSize_;
        tweenStartingScale_ = handler ? handler->dimensions() : handlerSmallSize_;
    }
}

IOSSwitch::SWITCH_STATE IOSSwitch::GetSwitchState() {
    if (!cam) ChooseCamera();
    if (!cam) return SWITCH_STATE::NOTHING;  // no camera: the touch cannot be placed
    const rt::Vec3 screen = rt::Input::mousePosition();
    const float depth = transform().position().z - cam->transform().position().z;
    const rt::Vec3 p = cam->ScreenToWorldPoint({screen.x, screen.y, depth});
    if (startTouchPos_ == OUTOFSCREEN_POS) startTouchPos_ = p;
    // From a start at x 1.0 with the centre at 1.2, a pointer at 1.25 decides nothing, while 1.4
    // is a drag of 0.4 ending right of the centre: ON.
    if (std::fabs(p.x - startTouchPos_.x) <= DRAG_THRESHOLD) return SWITCH_STATE::NOTHING;
    const float d = p.x - transform().position().x;
    const SWITCH_STATE s = d > 0 ? SWITCH_STATE::ON : (d < 0 ? SWITCH_STATE::OFF : SWITCH_STATE::NOTHING);
    if (s != SWITCH_STATE::NOTHING && handler)
        if (auto item = handler->GetComponent<GlimUIItem>()) item->sendMessageTarget.reset();
    return s;
}

void IOSSwitch::TrackingTouchForSwitch() {
    if (!isPressed_) return;
    const SWITCH_STATE s = GetSwitchState();
    // The state flips during the drag, not on release. SetIsOn refuses while a slide runs, so the
    // next frame asks again as long as the press lasts.
    if (isOn_ && s == SWITCH_STATE::OFF) SetIsOn(false);
    else if (!isOn_ && s == SWITCH_STATE::ON) SetIsOn(true);
}
