/*
 * Builds endless tween sequences on the scale, position or sprite colour of an object. Each start
 * kills the previous sequence, puts the object back to its captured state, then builds a new one
 * and links it to the game object.
 */
#include "ui/AnimateDirection.h"

#include "runtime/render/SpriteRenderer.h"

namespace {
// With a duration of 0.5 the scale grows until 0.5 s and is back at 1 s. Ending at `org` is what
// lets Restart loop without a jump.
rt::Sequence Pulse(rt::Transform& tr, rt::Vec3 up, rt::Vec3 org, float duration) {
    auto s = rt::Sequence::Create();
    s.Insert(0, rt::Tweens::Scale(tr, up, duration).SetEase(rt::Ease::OutQuad));
    s.Insert(duration, rt::Tweens::Scale(tr, org, duration).SetEase(rt::Ease::OutQuad));
    s.SetLoops(-1, rt::LoopType::Restart);
    return s;
}
}  // namespace

void AnimateDirection::OnEnable() {
    seq.Kill();
    // A pulse killed half way leaves an in-between scale, so the reset has to follow the kill.
    transform().SetLocalScale(orgScale);
    seq = Pulse(transform(), nextScale, orgScale, duration);
    seq.SetLink(gameObjectRef());
}

void AnimateScaleUpAndDown::StartAnimation() {
    seq.Kill();
    transform().SetLocalScale(orgScale);
    seq = Pulse(transform(), upScale, orgScale, duration);
    seq.SetLink(gameObjectRef());
}

void AnimateFadeScale::StartAnimation() {
    if (seq) seq.Kill(true);
    transform().SetLocalScale(orgScale);
    auto sprite = GetComponent<rt::SpriteRenderer>();
    // Restores the alpha that an earlier fade lowered; otherwise the new fade would start from
    // there.
    if (sprite) sprite->SetColor(rt::Color::White());
    seq = rt::Sequence::Create();
    seq.Insert(0, rt::Tweens::Scale(transform(), scale, duration));
    if (sprite) seq.Insert(0, rt::Tweens::ColorTo(*sprite, {1, 1, 1, color}, duration));
    seq.SetLoops(-1, loopType);
    seq.SetLink(gameObjectRef());
}

void AnimateFadeScale::StopAnimation() {
    if (seq) seq.Kill(true);
}

void AnimateUpDown::StartAnimation() {
    seq.Kill();
    transform().SetLocalPosition(orgPosition);
    seq = rt::Sequence::Create();
    seq.Insert(0, rt::Tweens::LocalMove(transform(), orgPosition + offset, duration));
    seq.Insert(duration, rt::Tweens::LocalMove(transform(), orgPosition, duration));
    // Yoyo plays the rest at the end of the forward run and again at the start of the backward
    // run, so a delay of 0.5 shows as 1 s of stillness.
    seq.AppendInterval(delay);
    seq.SetLoops(-1, rt::LoopType::Yoyo);
    seq.SetLink(gameObjectRef());
}
