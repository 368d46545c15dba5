/*
 * Keeps one scroll position in two forms, the unclamped fraction percent_ and the container's
 * offset. Background presses and releases record start points, set flags and join or leave the
 * dispatcher; on its updates DragUpdate turns finger travel into a wanted offset, and UpdateScroll
 * softens, coasts or springs that offset and then writes fraction, content, event and bar.
 * SetValue, in which length changes also end, is the way in for code and stops a running motion
 * when the value differs. A drag or coast advances only while the area is registered, which a
 * non-zero updateId_ shows.
 */
#include "ui/GlimUIScrollableArea.h"

#include <cmath>

#include "runtime/input/Input.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Renderer.h"
#include "ui/GlimUIItem.h"
#include "ui/GlimUISceneLink.h"
#include "ui/GlimUIScrollbarExt.h"

namespace {

bool Finite(float v) { return std::isfinite(v); }

// One critically damped step from `current` towards `target`; `velocity` is its state.
float SmoothStep(float current, float target, float& velocity, float smoothTime, float dt) {
    // Without positive time there is no step, and the velocity stays as it was, so the motion can
    // go on at a later update.
    if (!(dt > 0) || !(smoothTime > 0)) return current;
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) and stays between 0 and 1 for positive x, so a long frame cannot make
    // the step blow up. With smoothTime 0.2 and dt 0.02, x is 0.2 and e about 0.82; from -1 at
    // rest towards 0 the result is about -0.98 and the velocity about 1.64.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float t = (velocity + omega * change) * dt;
    velocity = (velocity - omega * t) * e;
    float result = target + (change + t) * e;
    // The two tests agree when the step has passed the target. Landing exactly on it with zero
    // velocity is what lets UpdateScroll see a spring-back as finished.
    if ((target - current > 0.0f) == (result > target)) {
        result = target;
        velocity = 0;
    }
    return result;
}

}  // namespace

// --- value -------------------------------------------------------------------------------------

float GlimUIScrollableArea::Value() const { return rt::mathf::Clamp01(percent_); }

float GlimUIScrollableArea::ValueOf(float position) const {
    // The result is not clamped: with a range of 4, position -1 gives -0.25, which is how a
    // stretch reaches percent_ and the bar.
    const float r = Range();
    if (!(r > 0)) return 0;
    const float v = position / r;
    return Finite(v) ? v : 0;
}

void GlimUIScrollableArea::PlaceBar() {
    if (auto* bar = scrollBar.get()) {
        bar->SetValue(percent_);
        bar->PlaceThumb();
    }
}

void GlimUIScrollableArea::SetValue(float v) {
    // NaN differs from everything, itself included, so it would pass the change test below and
    // stay in percent_. Infinity also becomes 0 here, not the end of the range.
    if (!Finite(v)) v = 0;
    v = rt::mathf::Clamp01(v);
    if (v != percent_) {
        percent_ = v;
        // Listeners see the new value while the container is still at its old offset. An unchanged
        // value skips this block, so it raises no event and leaves a running motion alone.
        OnScroll.Raise(*this);
        StopMotion();
        SendScrollMessage();
    }
    // From here percent_ is read again instead of v, so a value that a listener set during the
    // event is the one placed. With a range of 4, 0.25 gives offset 1; a negative range gives
    // offset 0.
    if (auto* bar = scrollBar.get()) {
        bar->SetValue(rt::mathf::Clamp01(percent_));
        bar->PlaceThumb();
    }
    rt::Vec3 offset = ContentContainerOffset();
    SetAlong(offset, std::max(0.0f, Range() * rt::mathf::Clamp01(percent_)));
    SetContentContainerOffset(offset);
}

void GlimUIScrollableArea::SetScrollPercentWithoutEvent(float v) {
    // Motion is not stopped here: a coast goes on from its own swipeScrollingContentDestLocalPos_
    // and replaces this value at its next update.
    percent_ = rt::mathf::Clamp01(Finite(v) ? v : 0);
    PlaceBar();
    rt::Vec3 offset = ContentContainerOffset();
    SetAlong(offset, std::max(0.0f, Range() * percent_));
    SetContentContainerOffset(offset);
}

rt::Vec3 GlimUIScrollableArea::ContentContainerOffset() const {
    if (!contentContainer) return {};
    const rt::Vec3 p = contentContainer->transform().localPosition();
    return {-p.x, p.y, p.z};
}

void GlimUIScrollableArea::SetContentContainerOffset(rt::Vec3 offset) {
    if (!contentContainer) return;
    // Negating x is its own inverse, so this undoes ContentContainerOffset exactly.
    const rt::Vec3 p{-offset.x, offset.y, offset.z};
    if (contentContainer->transform().localPosition() != p) contentContainer->transform().SetLocalPosition(p);
}

rt::Ref<rt::GameObject> GlimUIScrollableArea::SendMessageTarget() const {
    return backgroundUIItem ? backgroundUIItem->sendMessageTarget : rt::Ref<rt::GameObject>();
}

void GlimUIScrollableArea::SendScrollMessage() {
    auto target = SendMessageTarget();
    if (!target || SendMessageOnScrollMethodName.empty()) return;
    target->SendMessage(SendMessageOnScrollMethodName, rt::Value(rt::Ref<rt::Component>(rt::RefOf(this))), true);
}

// --- lengths -----------------------------------------------------------------------------------

void GlimUIScrollableArea::UpdateBarActive() {
    auto* bar = scrollBar.get();
    if (!bar) return;
    const bool on = contentLength > visibleAreaLength;
    if (bar->gameObject().activeSelf() != on) bar->gameObject().SetActive(on);
}

void GlimUIScrollableArea::ContentLengthVisibleAreaLengthChange(float prevC, float newC, float prevV, float newV) {
    const float newRange = newC - newV;
    // Keeps the content where it is by turning the old offset into a fraction of the new range.
    // Content 10, window 2 and value 0.5 mean offset 4; when the content grows to 18 the range is
    // 16 and the value 0.25. If the content shrinks to 4 the result is 2, which SetValue clamps to
    // the end.
    float value = newRange != 0 ? (prevC - prevV) * Value() / newRange : 0;
    if (!Finite(value)) value = 0;
    // The new lengths must be stored before SetValue runs, since it places the content through
    // Range().
    contentLength = newC;
    visibleAreaLength = newV;
    UpdateBarActive();
    SetValue(value);
}

void GlimUIScrollableArea::SetContentLength(float length) {
    ContentLengthVisibleAreaLengthChange(contentLength, length, visibleAreaLength, visibleAreaLength);
}

void GlimUIScrollableArea::SetVisibleAreaLength(float length) {
    ContentLengthVisibleAreaLengthChange(contentLength, contentLength, visibleAreaLength, length);
}

float GlimUIScrollableArea::MeasureContentLength() const {
    if (!contentContainer) return 0;
    // The box starts as a point at the container's position, so that point counts even when the
    // renderers all lie to one side of it. With no enabled renderer the length is 0; otherwise one
    // percent is added, so 10 becomes 10.1.
    rt::Bounds box{contentContainer->transform().position(), {}};
    contentContainer->Walk(false, [&](const rt::GameObject& g) {
        for (auto& r : g.GetComponents<rt::Renderer>())
            if (r && r->enabled()) box.Encapsulate(r->bounds());
    });
    return Along(box.size()) * 1.01f;
}

void GlimUIScrollableArea::CalculateContentAndVisibleLength(float contentOffset, float visibleOffset) {
    const float measured = MeasureContentLength();
    auto cam = GlimUISceneLink::FindCameraForObject(gameObjectRef());
    if (!cam) {
        rt::Log::Error("GlimUIScrollableArea.CalculateContentAndVisibleLength : Scene Camera not found");
        return;
    }
    // The window is taken to run from this object's position to the lower or right edge of the
    // camera's view. On the Y axis, an object at y 3 and a view edge at y -5 give a visible length
    // of 8.
    const rt::Vec3 corner = cam->ViewportToWorldPoint({1, 0, 0});
    const rt::Vec3 me = transform().position();
    const float visible = scrollAxes == Axes::YAxis ? me.y - corner.y : corner.x - me.x;
    ContentLengthVisibleAreaLengthChange(contentLength, measured + contentOffset, visibleAreaLength,
                                         visible + visibleOffset);
    if (createAutoScrollBar && scrollBar) scrollBar->UpdateScrollBar(visibleAreaLength, contentLength);
}

void GlimUIScrollableArea::OnBackgroundLayoutChanged(rt::Vec2 dMin, rt::Vec2 dMax) {
    const float grow = scrollAxes == Axes::XAxis ? dMax.x - dMin.x : dMax.y - dMin.y;
    SetVisibleAreaLength(visibleAreaLength + grow);
}

void GlimUIScrollableArea::OnContentLayoutChanged(rt::Vec2 innerSize) {
    SetContentLength(scrollAxes == Axes::XAxis ? innerSize.x : innerSize.y);
}

// --- lifecycle ---------------------------------------------------------------------------------

void GlimUIScrollableArea::OnEnable() {
    if (auto* item = backgroundUIItem.get()) {
        // Remembers which item holds the two handlers, so OnDisable takes them off that one even
        // if backgroundUIItem has been changed since.
        subscribed_ = backgroundUIItem;
        downId_ = item->OnDown.Add([this] { OnBackgroundDown(); });
        releaseId_ = item->OnRelease.Add([this] { OnBackgroundRelease(); });
    }
}

void GlimUIScrollableArea::OnDisable() {
    if (auto* item = subscribed_.get()) {
        item->OnDown.Remove(downId_);
        item->OnRelease.Remove(releaseId_);
    }
    subscribed_.reset();
    downId_ = releaseId_ = 0;
    StopMotion();
    // StopMotion clears the flags but not the velocity, so it is reset separately.
    swipeCurrVelocity_ = 0;
}

void GlimUIScrollableArea::Start() {
    // Lengths come first because the bar created below is sized from them.
    if (autoContentAndVisibleLength) CalculateContentAndVisibleLength(0, 0);
    if (createAutoScrollBar) {
        bool found = false;
        for (auto& b : gameObject().GetComponentsInChildren<GlimUIScrollbarExt>(false))
            if (b && b->isActiveAndEnabled()) found = true;
        if (!found) {
            auto go = rt::GameObject::Create("AutoScrollBar", gameObjectRef());
            scrollBar = go->AddComponent<GlimUIScrollbarExt>();
            scrollBar->axis = scrollAxes == Axes::YAxis ? GlimUIScrollbarExt::Axis::Y : GlimUIScrollbarExt::Axis::X;
            scrollBar->InitScrollBar(visibleAreaLength, contentLength);
        }
    }
    UpdateBarActive();
}

// --- motion ------------------------------------------------------------------------------------

void GlimUIScrollableArea::AddUpdate() {
    // The id doubles as the registered flag, so repeated calls add one handler only. Without a
    // manager it stays 0 and nothing moves.
    if (updateId_) return;
    manager_ = GlimUIManager::Instance();
    if (!manager_) return;
    updateId_ = manager_->OnInputUpdate.Add([this] { UpdateScroll(); });
    manager_->RegisterScrollableArea(rt::Ref<rt::Component>(rt::RefOf(this)));
}

void GlimUIScrollableArea::RemoveUpdate() {
    // Uses the manager that was joined, not whichever is current; the id is cleared even if that
    // manager is gone, so AddUpdate can register again.
    if (auto* m = manager_.get()) {
        m->OnInputUpdate.Remove(updateId_);
        m->UnRegisterScrollableArea(rt::Ref<rt::Component>(rt::RefOf(this)));
    }
    updateId_ = 0;
    manager_.reset();
}

void GlimUIScrollableArea::StopMotion() {
    // Clearing the button flag also cuts off a drag whose finger is still down: later movement is
    // ignored until the next press.
    RemoveUpdate();
    isBackgroundButtonDown_ = false;
    isSwipeScrollingInProgress_ = false;
    isMovingScroll_ = false;
}

rt::Vec3 GlimUIScrollableArea::PointerLocalPosition() const {
    const rt::Vec3 screen = rt::Input::mousePosition();
    auto* item = backgroundUIItem.get();
    rt::Ref<rt::Camera> cam;
    if (auto m = GlimUIManager::Peek()) cam = m->GetUICameraForControl(gameObject());
    // With no camera or item the last known point is returned, so the drag sees no movement and
    // keeps its velocity.
    if (!cam || !item) return swipePrevScrollingContentPressLocalPos_;
    const float z = item->transform().position().z;
    // The pointer is projected onto the background's own depth, then taken into this object's
    // space, which scrolling the container does not move.
    rt::Vec3 world = cam->ScreenToWorldPoint({screen.x, screen.y, z - cam->transform().position().z});
    world.z = z;
    return transform().InverseTransformPoint(world);
}

void GlimUIScrollableArea::Fling(float velocity) {
    // A held drag wins over a fling, and a velocity that is not finite is refused before it can
    // reach the content.
    if (!(contentLength > visibleAreaLength) || !Finite(velocity) || isBackgroundButtonDown_) return;
    AddUpdate();
    // UpdateScroll advances this stored offset, so it must start from where the content is now.
    // The speed limit scales with the window: a length of 2 allows 14 units per second.
    swipeScrollingContentDestLocalPos_ = ContentContainerOffset();
    const float limit = SWIPE_VEL_LIMIT * std::fabs(visibleAreaLength);
    swipeCurrVelocity_ = rt::mathf::Clamp(velocity, -limit, limit);
    isSwipeScrollingInProgress_ = true;
    if (createAutoScrollBar && scrollBar) scrollBar->AnimateShow();
}

void GlimUIScrollableArea::OnBackgroundDown() {
    if (!allowSwipeScrolling || !(contentLength > visibleAreaLength)) return;
    // A press during a coast finds the area already registered. Clearing the progress flag below
    // halts the content on the spot, and the finger must cross the start threshold again.
    if (!isBackgroundButtonDown_ && !isSwipeScrollingInProgress_) AddUpdate();
    const rt::Vec3 press = PointerLocalPosition();
    swipeScrollingPressDownStartLocalPos_ = press;
    swipePrevScrollingContentPressLocalPos_ = press;
    swipeScrollingContentStartLocalPos_ = ContentContainerOffset();
    swipeScrollingContentDestLocalPos_ = swipeScrollingContentStartLocalPos_;
    isSwipeScrollingInProgress_ = false;
    isBackgroundButtonDown_ = true;
    swipeCurrVelocity_ = 0;
}

void GlimUIScrollableArea::OnBackgroundRelease() {
    if (!allowSwipeScrolling) return;
    // The drag never passed the threshold, so there is no coast to run. A drag that did begin
    // stays registered and coasts on with its last velocity.
    if (isBackgroundButtonDown_ && !isSwipeScrollingInProgress_) {
        if (percent_ < 0 || percent_ > 1) isSwipeScrollingInProgress_ = true;  // a press stopped a spring-back
        else RemoveUpdate();
    }
    isBackgroundButtonDown_ = false;
    isMovingScroll_ = false;
}

void GlimUIScrollableArea::DragUpdate() {
    const rt::Vec3 cur = PointerLocalPosition();
    if (auto* item = backgroundUIItem.get()) {
        const int finger = item->Touch().fingerId;
        if (finger != swipeFingerId_) {
            // When another finger takes over, the start point shifts by the jump. With start 0,
            // last point 3 and new finger at 5, the start becomes 2 and the distance stays 3, so
            // the content does not leap.
            swipeScrollingPressDownStartLocalPos_ += cur - swipePrevScrollingContentPressLocalPos_;
            swipeFingerId_ = finger;
        }
    }
    const rt::Vec3& start = swipeScrollingPressDownStartLocalPos_;
    const rt::Vec3& prev = swipePrevScrollingContentPressLocalPos_;
    const float dt = GlimUIManager::UIDeltaTime();
    float d, v;
    if (scrollAxes == Axes::YAxis) {
        d = cur.y - start.y;
        v = dt > 0 ? (cur.y - prev.y) / dt : 0;
    } else {
        // Moving left raises the offset on the X axis, as moving up does on the Y axis, so the
        // content follows the finger either way.
        d = -(cur.x - start.x);
        v = dt > 0 ? (prev.x - cur.x) / dt : 0;
    }
    // A frame of no UI time gives no new velocity: the last one stands.
    if (Finite(v) && v != 0 && d != 0) {
        const float limit = SWIPE_VEL_LIMIT * std::fabs(visibleAreaLength);
        swipeCurrVelocity_ = rt::mathf::Clamp(v, -limit, limit);
    }
    if (!isSwipeScrollingInProgress_) {
        bool other = false;
        // Where scrolling areas overlap, the one already moving keeps the drag and this one does
        // not begin.
        if (auto* m = manager_.get()) other = m->IsalreadyScrolling(*this);
        if (!other && std::fabs(d) > GlimUIManager::scrollBeginThreshold) {
            isSwipeScrollingInProgress_ = true;
            isMovingScroll_ = true;
            if (createAutoScrollBar && scrollBar) scrollBar->AnimateShow();
            if (auto* m = manager_.get())
                if (auto* item = backgroundUIItem.get()) m->OverrideClearAllChildrenPresses(*item);
        }
    }
    if (isSwipeScrollingInProgress_) {
        // The target is the offset at the press plus the whole travel, so the content catches up
        // with the distance covered before the threshold. The other axis keeps its present offset.
        const rt::Vec3 off = ContentContainerOffset();
        const rt::Vec3& cs = swipeScrollingContentStartLocalPos_;
        if (scrollAxes == Axes::YAxis) swipeScrollingContentDestLocalPos_ = {off.x, cs.y + d, off.z};
        else swipeScrollingContentDestLocalPos_ = {cs.x - (cur.x - start.x), off.y, off.z};
        swipePrevScrollingContentPressLocalPos_ = cur;
    }
}

void GlimUIScrollableArea::UpdateScroll() {
    if (isBackgroundButtonDown_) DragUpdate();
    if (!isSwipeScrollingInProgress_) return;

    const float p = Along(swipeScrollingContentDestLocalPos_);
    const float R = Range();
    const float V = visibleAreaLength;
    const float L = 0.4f * V;
    // Maps any overshoot to less than L, 0.4 of the window. With a window of 10, L is 4 and an
    // overshoot of 4 becomes 2.
    auto soft = [L](float x) { return L > 0 ? L * x / (x + L) : 0.0f; };
    float position = p;
    float value;
    if (isBackgroundButtonDown_) {
        if (p < 0) {
            if (limitScrollRange || !(V > 0)) position = 0;
            else {
                // Takes half of the overshoot's share of the window off before softening. With a
                // window of 10, p = -4 gives q = -3.8 and a position of about -1.95; a window of
                // 0.5 or less cancels the stretch altogether.
                const float q = p + 0.5f * (-p) / V;
                position = q < 0 ? -soft(-q) : 0;
            }
        } else if (p > R) {
            if (limitScrollRange || !(V > 0)) position = R;
            else {
                const float q = p - 0.5f * (p - R) / V;
                position = q > R ? R + soft(q - R) : R;
            }
        }
        if (!Finite(position)) position = 0;
        // Stores the softened place, so a release starts its coast from where the content is seen.
        // The next DragUpdate rebuilds the target from the press, so the softening does not build
        // up.
        SetAlong(swipeScrollingContentDestLocalPos_, position);
        value = ValueOf(position);
    } else {
        const float dt = GlimUIManager::UIDeltaTime();
        // The speed decays in proportion to itself: at 3 units per second and a 0.02 s frame it
        // drops to 2.88.
        swipeCurrVelocity_ -= SCROLLDAMPING * swipeCurrVelocity_ * dt;
        // The test uses the position before the step, so a coast may run past an end in one update
        // and is pulled back from the next.
        if (p < 0 || p > R) position = SmoothStep(p, p < 0 ? 0 : R, swipeCurrVelocity_, BOUNCEBACKTIME, dt);
        else position = p + swipeCurrVelocity_ * dt;
        if (limitScrollRange && (position < 0 || position > R)) {
            // Zero velocity at the limit also meets the stop test below, so the coast ends in this
            // same update.
            position = position < 0 ? 0 : R;
            swipeCurrVelocity_ = 0;
        }
        if (!Finite(position) || !Finite(swipeCurrVelocity_)) {  // never let a bad number into the content
            position = rt::mathf::Clamp(Finite(p) ? p : 0, 0, std::max(0.0f, R));
            swipeCurrVelocity_ = 0;
        }
        SetAlong(swipeScrollingContentDestLocalPos_, position);
        value = ValueOf(position);
        if (std::fabs(swipeCurrVelocity_) < STOP_VELOCITY) {
            // The final position is still written and reported below, after the area has left the
            // dispatcher.
            isSwipeScrollingInProgress_ = false;
            RemoveUpdate();
            swipeCurrVelocity_ = 0;
            if (createAutoScrollBar && scrollBar) scrollBar->AnimateHide();
        }
    }
    // Unlike in SetValue, the content is moved before the event goes out. A frame that leaves the
    // fraction unchanged sends nothing.
    if (value != percent_) {
        percent_ = value;
        SetContentContainerOffset(swipeScrollingContentDestLocalPos_);
        OnScroll.Raise(*this);
        SendScrollMessage();
    }
    if (auto* bar = scrollBar.get()) {
        // Read back from the container, so a position set by a listener is the one shown;
        // unclamped, so the bar can show a stretch.
        bar->SetValue(ValueOf(Along(ContentContainerOffset())));
        bar->PlaceThumb();
    }
}
