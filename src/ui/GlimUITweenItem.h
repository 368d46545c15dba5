#pragma once
// GlimUITweenItem: the scaling press control of a touch item. The object shrinks to
// `onDownScale` while its item is pressed and grows back on up (or on release), over
// `tweenDuration` of UI time, and keeps the item's hit box at its world size meanwhile.
// A press or release during a running scale only replaces the path's start and end: the scale
// goes on from the elapsed time, so it moves at once to the point of the new path at that time.
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/time/Routine.h"
#include "ui/GlimUIItem.h"

class GlimUITweenItem : public rt::Component {
    RT_COMPONENT(GlimUITweenItem, rt::Component, "GlimUITweenItem")
public:
    // The touch item this control serves (set in scene data).
    rt::Ref<GlimUIItem> uiItem;
    rt::Vec3 onUpScale{1, 1, 1};  // the object's local scale when it wakes
    rt::Vec3 onDownScale{0.9f, 0.9f, 0.9f};
    float tweenDuration = 0.1f;
    bool canButtonBeHeldDown = true;

    void ButtonDown();
    void ButtonUp();
    bool UseOnReleaseInsteadOfOnUp() const { return useOnReleaseInsteadOfOnUp_; }
    // Takes effect the next time the component is enabled.
    void InternalSetUseOnReleaseInsteadOfOnUp(bool state) { useOnReleaseInsteadOfOnUp_ = state; }

    bool internalTweenInProgress() const { return internalTweenInProgress_; }
    float tweenTimeElapsed() const { return tweenTimeElapsed_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    rt::Task ScaleRoutine();
    void StartScale();
    // Tweens the scale to `target` (or sets it at once without a tween duration).
    void ScaleTo(rt::Vec3 target);
    void ApplyColliderRate();

    bool useOnReleaseInsteadOfOnUp_ = false;
    bool internalTweenInProgress_ = false;
    rt::Vec3 tweenTargetScale_{1, 1, 1};
    rt::Vec3 tweenStartingScale_{1, 1, 1};
    float tweenTimeElapsed_ = 0;

    rt::Ref<GlimUIItem> subscribed_;
    int downId_ = 0;
    int upId_ = 0;
    bool upOnRelease_ = false;
};
