#pragma once
// PopupAnimation: slides a popup's target in when the popup is shown and out when it is closed,
// the one animation the scene manager runs for popups (IAnimationHandler).
//
// The target moves by its local position; a canvas rectangle moves by its anchored position, and
// its extents are half its size plus (360, 640) instead of (1280, 720).
// A show places it off its resting position on the side the popup comes from and moves it back;
// a close moves it to the absolute end point of its direction. Each show or close kills the
// component's running movement (tween id: the component's instance id) without completing it;
// a movement that is killed never reports completion, and the routine waiting for it ends as
// soon as it sees that, so a popup shown again while it is closing never leaves the scene
// manager waiting.
#include <functional>
#include <vector>

#include "runtime/render/Camera.h"
#include "runtime/tween/Ease.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/canvas/RectTransform.h"
#include "runtime/tween/Sequence.h"
#include "scene/IHandlerBase.h"

enum class DIRECTION { NONE = 0, UP = 1, DOWN = 2, LEFT = 3, RIGHT = 4, RANDOM = 5 };

class PopupAnimation : public rt::Component, public IAnimationHandler {
    RT_COMPONENT(PopupAnimation, rt::Component, "PopupAnimation")
public:
    static constexpr float timeAdjustment = 0.625f;

    // --- scene settings --------------------------------------------------------------------
    rt::Ref<rt::Camera> cam;  // kept for the scene; no operation uses it
    rt::Ref<rt::GameObject> target;
    DIRECTION showDirection = DIRECTION::NONE;
    DIRECTION closeDirection = DIRECTION::NONE;
    float showDuration = 0.7f;
    float closeDuration = 0.3f;
    rt::Ease showEase = rt::Ease::OutElastic;
    rt::Ease closeEase = rt::Ease::InElastic;
    std::vector<rt::Vec3> directions{{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
    // Set when the target is a canvas rectangle. Preset on a target without one, the target
    // moves by its local position.
    bool UIMove = false;

    rt::Task CoShowAnimation() override;
    rt::Task CoHideAnimation() override;
    void AnimateShow(std::function<void()> onComplete);
    void AnimateClose(std::function<void()> onComplete);

    rt::Vec3 GetRandomDestination() const;
    float AdjustedShowTime() const { return showDuration * timeAdjustment; }
    float AdjustedCloseTime() const { return closeDuration + closeDuration * timeAdjustment; }
    static rt::Vec2 GetScreenSize() { return {1280, 720}; }

    // The target's rectangle, when it has one.
    rt::Ref<rt::RectTransform> uiRect() const { return uiRect_; }
    rt::Vec3 originalPos() const { return originalPos_; }
    rt::Vec2 screenSize() const { return screenSize_; }

protected:
    void Awake() override;

private:
    rt::Task WaitFor(unsigned run, std::shared_ptr<bool> done);
    rt::Vec3 TargetPosition() const;
    void PlaceTarget(rt::Vec3 p);
    rt::Tween MoveTarget(rt::Vec3 to, float duration);
    void BeginRun();
    bool MovesRect() const { return UIMove && uiRect_; }

    rt::Ref<rt::RectTransform> uiRect_;
    rt::Vec3 originalPos_;
    rt::Vec2 screenSize_{1280, 720};
    rt::Sequence sequence_;
    unsigned run_ = 0;
    bool reportLate_ = false;  // the current show reports completion two frames after its end
};
