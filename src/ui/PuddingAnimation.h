#pragma once
// A squash-and-stretch wobble: the local scale's x breathes to targetScale.x and back, its y to
// targetScale.y a little behind. With playOnce it stretches once and returns to the scale the
// object had when this component first woke. The target scale is absolute, whatever the
// object's scale at wake.
#include "runtime/kernel/Object.h"
#include "runtime/time/Routine.h"
#include "runtime/tween/Ease.h"

class PuddingAnimation : public rt::Component {
    RT_COMPONENT(PuddingAnimation, rt::Component, "PuddingAnimation")
public:
    rt::Vec2 targetScale{1.02f, 0.97f};
    float duration = 1.2f;
    bool playOnce = false;
    float yDelay = 0.1f;
    rt::Ease ease = rt::Ease::InOutCubic;
    rt::Vec3 originalScale{1, 1, 1};

    // Gives `target` a PuddingAnimation when it has none and starts its wobble.
    static rt::Ref<PuddingAnimation> Do(const rt::Ref<rt::GameObject>& target);
    void Reset();
    void TweenScaleToOriginal();

protected:
    void Awake() override { originalScale = transform().localScale(); }
    void OnEnable() override { Do(gameObjectRef()); }
    void OnDisable() override { Reset(); }

private:
    rt::Task CoWobble();
};
