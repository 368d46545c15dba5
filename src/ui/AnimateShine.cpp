/*
 * Keeps rays turning and lets the aim arrow shine at intervals. The turns are awaited one after
 * another in coroutines, while ChangeShine::Update counts the pause and starts the shine. The flag
 * isAnimation holds that count back until the shine completes. Showing and hiding share one tween
 * id, so each ends the other before it begins.
 */
#include "ui/AnimateShine.h"

#include "runtime/time/Time.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"

namespace {
// Relative, so each turn goes on from the angle the last one reached, and linear, so that the
// joins between turns do not show.
rt::Tween Turn(rt::Transform& tr, float degrees, float seconds) {
    return rt::Tweens::LocalRotate(tr, {0, 0, degrees}, seconds, rt::RotateMode::FastBeyond360)
        .SetRelative()
        .SetEase(rt::Ease::Linear);
}
}  // namespace

void AnimateShine::OnEnable() { StartCoroutine(CoAnimateShine(), "CoAnimateShine"); }

rt::Task AnimateShine::CoAnimateShine() {
    while (gameObject().activeInHierarchy()) co_await Turn(transform(), 90, animateSec);
}

void ShineRotate::Update() {
    const float dt = rt::Time::deltaTime();
    const rt::Quat step = rt::Quat::Euler({xSpeed * dt, ySpeed * dt, zSpeed * dt});
    // The step is multiplied on the right to turn about the object's own axes; the other order
    // would use the parent's.
    transform().SetLocalRotation(transform().localRotation() * step);
}

void ChangeShine::OnEnable() {
    StartCoroutine(CoAnimateShine(), "CoAnimateShine");
    if (arrow1) arrow1->SetColor({1, 1, 1, 0});
    StopShine();
}

rt::Task ChangeShine::CoAnimateShine() {
    while (gameObject().activeInHierarchy()) co_await Turn(transform(), 180, 2);
}

void ChangeShine::Update() {
    if (isAnimation) return;
    if (time <= 1) {
        time += rt::Time::deltaTime();
        return;
    }
    StartShine();
    isAnimation = true;
}

void ChangeShine::StartShine() {
    rt::Tweens::Kill(TweenKey());
    auto seq = rt::Sequence::Create().SetId(TweenKey());
    if (arrow1) {
        seq.Insert(0, rt::Tweens::ColorTo(*arrow1, {1, 1, 1, 0.7f}, 1).SetEase(rt::Ease::Linear));
        // The fade-in ends at second 1, which leaves 4 s at alpha 0.7. This fade ends at second 6,
        // the length the branch without an arrow waits.
        seq.Insert(5, rt::Tweens::ColorTo(*arrow1, {1, 1, 1, 0}, 1).SetEase(rt::Ease::Linear));
    } else {
        seq.AppendInterval(6);  // the cycle keeps its rhythm without a shine to show
    }
    // A checked reference, because the component may be gone by the time the sequence completes.
    auto self = rt::RefOf(this);
    seq.OnComplete([self] {
        if (!self) return;
        self->time = 0;
        self->isAnimation = false;
    });
}

void ChangeShine::StopShine() {
    rt::Tweens::Kill(TweenKey());
    auto seq = rt::Sequence::Create().SetId(TweenKey());
    if (arrow1)
        seq.Insert(0, rt::Tweens::ColorTo(*arrow1, {1, 1, 1, 0}, 1).SetEase(rt::Ease::Linear));
    else
        seq.AppendInterval(1);
    auto self = rt::RefOf(this);
    seq.OnComplete([self] {
        if (self) self->time = 0;
    });
}

// Shows nothing by itself: Update starts the shine once the count has passed one second again.
void ChangeShine::StartAnimation() {
    time = 0;
    isAnimation = false;
}

void ChangeShine::StopAnimation() {
    // Set here to hold Update back, not because a shine runs. The callback in StopShine resets
    // only the time, so the hold lasts until StartAnimation.
    isAnimation = true;
    StopShine();
}

void ChangeShine::OnDestroy() { rt::Tweens::Kill(TweenKey()); }
