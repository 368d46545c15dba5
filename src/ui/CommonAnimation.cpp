/*
 * Builds an endless two-step colour sequence; the shared id lets the stop call find it without a
 * stored handle.
 */
#include "ui/CommonAnimation.h"

#include "runtime/tween/Sequence.h"

void CommonAnimation::StartFadeInOutAnimation(rt::SpriteRenderer& obj, float gapTime) {
    obj.SetColor(rt::Color::White());
    auto seq = rt::Sequence::Create().SetId(std::to_string(obj.GetInstanceID()));
    seq.Insert(0, rt::Tweens::ColorTo(obj, {1, 1, 1, 0.3f}, gapTime));
    // Inserted where the fade ends: a gapTime of 0.5 gives a one-second cycle.
    seq.Insert(gapTime, rt::Tweens::ColorTo(obj, rt::Color::White(), gapTime));
    seq.SetLoops(-1, rt::LoopType::Restart);
    seq.SetLink(rt::Ref<rt::Component>(rt::RefOf(&obj)));
}

void CommonAnimation::StopFadeInOutAnimation(rt::SpriteRenderer& obj) {
    rt::Tweens::Kill(std::to_string(obj.GetInstanceID()));
}
