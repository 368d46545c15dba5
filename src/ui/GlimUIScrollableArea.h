#pragma once
// GlimUIScrollableArea: scrolls a content object inside a visible window of the world-space
// interface along one axis. A drag that begins on the background item (its buttons are child
// items of it) moves the content once the finger has gone 1 mm along the axis, stretching
// softly beyond either end; after the finger lifts the content coasts with a damped velocity
// and springs back into range. The position is a value 0..1 (Value) that code may also set.
//
// Content offset: the content container's local position with x negated, so that along either
// axis offset 0 shows the start of the content and offset (content - visible) its end.
//
// While a drag is held or the content coasts the area hangs on the dispatcher's OnInputUpdate
// and sits in its registry of scrolling areas; it leaves both when it comes to rest, when the
// value is set from outside, or when it is disabled.
//
// Every division has a defined answer: a zero UI frame delta gives no new velocity, a zero or
// negative scroll range gives the value 0, a zero visible length gives no stretching.
#include <string>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "ui/GlimUIEvent.h"
#include "ui/GlimUIManager.h"

class GlimUIItem;
class GlimUIScrollbarExt;

class GlimUIScrollableArea : public rt::Component, public IGlimUIScrollable {
    RT_COMPONENT(GlimUIScrollableArea, rt::Component, "GlimUIScrollableArea")
public:
    enum class Axes { XAxis = 0, YAxis = 1 };

    static constexpr float BOUNCEBACKTIME = 0.2f;
    static constexpr float SCROLLDAMPING = 2.0f;
    static constexpr float SWIPE_VEL_LIMIT = 7.0f;
    // Below this speed (units per second) a coast ends.
    static constexpr float STOP_VELOCITY = 0.005f;

    // --- scene settings --------------------------------------------------------------------
    float contentLength = 1;
    float visibleAreaLength = 1;
    rt::Ref<rt::GameObject> contentContainer;
    rt::Ref<GlimUIScrollbarExt> scrollBar;
    rt::Ref<GlimUIItem> backgroundUIItem;
    Axes scrollAxes = Axes::YAxis;
    bool allowSwipeScrolling = true;
    bool createAutoScrollBar = false;
    bool autoContentAndVisibleLength = false;
    bool limitScrollRange = false;
    std::string SendMessageOnScrollMethodName;

    GlimUIEvent<GlimUIScrollableArea&> OnScroll;

    // --- the value -------------------------------------------------------------------------
    // `percent` clamped to 0..1.
    float Value() const;
    void SetValue(float v);
    // Unclamped: leaves 0..1 while the content is stretched beyond an end.
    float percent() const { return percent_; }
    void SetScrollPercentWithoutEvent(float v);

    // --- lengths ---------------------------------------------------------------------------
    void SetContentLength(float length);
    void SetVisibleAreaLength(float length);
    void ContentLengthVisibleAreaLengthChange(float prevContent, float newContent, float prevVisible, float newVisible);
    void CalculateContentAndVisibleLength(float contentOffset, float visibleOffset);
    float MeasureContentLength() const;
    // Layout hooks: the background's extent changed by (dMin, dMax); the content layout's inner
    // size is now `innerSize`.
    void OnBackgroundLayoutChanged(rt::Vec2 dMin, rt::Vec2 dMax);
    void OnContentLayoutChanged(rt::Vec2 innerSize);

    rt::Vec3 ContentContainerOffset() const;
    void SetContentContainerOffset(rt::Vec3 offset);

    bool IsMovingScroll() const { return isMovingScroll_; }
    bool IsMovingByDrag() const override { return isMovingScroll_; }
    bool isSwipeScrollingInProgress() const { return isSwipeScrollingInProgress_; }
    bool isBackgroundButtonDown() const { return isBackgroundButtonDown_; }
    float velocity() const { return swipeCurrVelocity_; }
    // Hanging on the dispatcher (a drag is held or the content coasts).
    bool isRegistered() const { return updateId_ != 0; }
    rt::Ref<rt::GameObject> SendMessageTarget() const;

    // Starts a coast from where the content is, as a released flick of `velocity` (units per
    // second along the axis) would; nothing when the content fits the window.
    void Fling(float velocity);

    // The dispatcher's per-update call while registered (public for the benchmark).
    void UpdateScroll();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    float Range() const { return contentLength - visibleAreaLength; }
    float Along(rt::Vec3 v) const { return scrollAxes == Axes::YAxis ? v.y : v.x; }
    void SetAlong(rt::Vec3& v, float a) const { (scrollAxes == Axes::YAxis ? v.y : v.x) = a; }
    float ValueOf(float position) const;
    void OnBackgroundDown();
    void OnBackgroundRelease();
    void DragUpdate();
    void AddUpdate();
    void RemoveUpdate();
    void StopMotion();
    void SendScrollMessage();
    void UpdateBarActive();
    void PlaceBar();
    rt::Vec3 PointerLocalPosition() const;

    float percent_ = 0;
    bool isBackgroundButtonDown_ = false;
    bool isSwipeScrollingInProgress_ = false;
    bool isMovingScroll_ = false;
    rt::Vec3 swipeScrollingPressDownStartLocalPos_;
    rt::Vec3 swipeScrollingContentStartLocalPos_;
    rt::Vec3 swipeScrollingContentDestLocalPos_;
    rt::Vec3 swipePrevScrollingContentPressLocalPos_;
    float swipeCurrVelocity_ = 0;
    int swipeFingerId_ = 0;

    rt::Ref<GlimUIItem> subscribed_;
    int downId_ = 0;
    int releaseId_ = 0;
    int updateId_ = 0;
    rt::Ref<GlimUIManager> manager_;
};
