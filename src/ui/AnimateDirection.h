#pragma once
// Pulsing and bobbing components for interface objects. Each keeps its looping sequence in `seq`
// and starts again from the scale or position it captured when it woke.
//  - AnimateDirection: pulses to nextScale and back while enabled.
//  - AnimateScaleUpAndDown: the same pulse, only between StartAnimation and StopAnimation.
//  - AnimateFadeScale: grows to `scale` while its sprite fades to alpha `color`, looping.
//  - AnimateUpDown: bobs by `offset` and back, then rests `delay`, running forward and backward.
#include "runtime/kernel/Object.h"
#include "runtime/tween/Sequence.h"

class AnimateDirection : public rt::Component {
    RT_COMPONENT(AnimateDirection, rt::Component, "AnimateDirection")
public:
    rt::Vec3 nextScale{1.1f, 1.1f, 1};
    float duration = 0.5f;
    rt::Sequence seq;
    rt::Vec3 orgScale{1, 1, 1};

protected:
    void Awake() override { orgScale = transform().localScale(); }
    void OnEnable() override;
    void OnDisable() override { seq.Kill(); }
};

class AnimateScaleUpAndDown : public rt::Component {
    RT_COMPONENT(AnimateScaleUpAndDown, rt::Component, "AnimateScaleUpAndDown")
public:
    rt::Vec3 upScale{1.1f, 1.1f, 1};
    float duration = 0.45f;
    rt::Sequence seq;
    rt::Vec3 orgScale{1, 1, 1};

    void StartAnimation();
    void StopAnimation() { seq.Kill(); }

protected:
    void Awake() override { orgScale = transform().localScale(); }
    void OnDestroy() override { seq.Kill(); }
};

class AnimateFadeScale : public rt::Component {
    RT_COMPONENT(AnimateFadeScale, rt::Component, "AnimateFadeScale")
public:
    rt::Vec3 scale{2, 2, 2};
    float color = 0;  // the target alpha
    float duration = 0.3f;
    rt::LoopType loopType = rt::LoopType::Restart;
    rt::Sequence seq;
    rt::Vec3 orgScale{1, 1, 1};

    void StartAnimation();
    void StopAnimation();

protected:
    void Awake() override { orgScale = transform().localScale(); }
    void OnEnable() override { StartAnimation(); }
    void OnDisable() override { StopAnimation(); }
};

class AnimateUpDown : public rt::Component {
    RT_COMPONENT(AnimateUpDown, rt::Component, "AnimateUpDown")
public:
    rt::Vec3 offset{0, 0.15f, 0};
    float duration = 1;
    float delay = 0;
    rt::Sequence seq;
    rt::Vec3 orgPosition{};

    void StartAnimation();
    void StopAnimation() { seq.Kill(); }

protected:
    void Awake() override { orgPosition = transform().localPosition(); }
    void OnEnable() override { StartAnimation(); }
    void OnDisable() override { StopAnimation(); }
};
