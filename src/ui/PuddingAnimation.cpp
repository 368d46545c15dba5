/*
 * Runs the wobble as two tweens on one transform, started by a coroutine with a pause between
 * them. Do is the way in for callers and for OnEnable alike.
 */
#include "ui/PuddingAnimation.h"

#include "runtime/tween/Tween.h"

rt::Ref<PuddingAnimation> PuddingAnimation::Do(const rt::Ref<rt::GameObject>& target) {
    if (!target) return {};
    auto p = target->GetComponent<PuddingAnimation>();
    // A new component starts its own wobble when it is enabled.
    if (!p) return target->AddComponent<PuddingAnimation>();
    if (p->isActiveAndEnabled()) p->StartCoroutine(p->CoWobble(), "CoWobble");
    return p;
}

rt::Task PuddingAnimation::CoWobble() {
    // Looping tweens of an earlier start have no end of their own and would compete with the new
    // ones for the scale.
    rt::Tweens::KillTarget(&transform());
    auto x = rt::Tweens::ScaleX(transform(), targetScale.x, duration / 2).SetEase(ease);
    if (!playOnce) x.SetLoops(-1, rt::LoopType::Yoyo);
    co_await rt::WaitSeconds{yDelay};
    auto y = rt::Tweens::ScaleY(transform(), targetScale.y, duration / 2).SetEase(ease);
    if (playOnce) {
        // The y tween starts later than x and runs as long, so its end is the moment to return.
        auto self = rt::RefOf(this);
        y.OnComplete([self] {
            if (self) self->TweenScaleToOriginal();
        });
    } else {
        y.SetLoops(-1, rt::LoopType::Yoyo);
    }
}

void PuddingAnimation::TweenScaleToOriginal() { rt::Tweens::Scale(transform(), originalScale, duration / 2); }

void PuddingAnimation::Reset() {
    // Killed first, or a running tween would overwrite the restored scale.
    rt::Tweens::KillTarget(&transform());
    transform().SetLocalScale(originalScale);
}
