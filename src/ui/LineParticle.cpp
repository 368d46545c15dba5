/*
 * Keeps every line sweeping through a chain of one-shot sequences: StartAnimation hands each line
 * to StartTween, and the completion callback calls StartTween again with the same index. Each
 * sequence carries its line's instance id as its tween id, which is how StopAnimation finds the
 * sweep a line is on at that moment.
 */
#include "ui/LineParticle.h"

#include <string>

#include <fmt/format.h>

#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"
#include "util/VHTool.h"

namespace {
// A float in [min, max] from the game's random source (seedable like every other draw).
float RandRange(float min, float max) {
    // Rand leaves out its upper bound, so kSteps + 1 lets the draw reach max itself. For 5 to 15,
    // a draw of 2500 gives 5 + 10 x 0.25 = 7.5.
    constexpr int32_t kSteps = 10000;
    return min + (max - min) * static_cast<float>(VHCommon::VHTool::Rand(0, kSteps + 1)) / static_cast<float>(kSteps);
}
std::string IdOf(const rt::SpriteRenderer& line) { return std::to_string(line.gameObject().GetInstanceID()); }
}  // namespace

void LineParticle::StartAnimation() {
    for (size_t i = 0; i < particleList.size(); ++i) {
        const rt::Ref<rt::SpriteRenderer>& line = particleList[i];
        if (!line) continue;
        const rt::Vec3 p = line->transform().localPosition();
        line->transform().SetLocalPosition({0, p.y, LINE_Z});
        StartTween(line, static_cast<int>(i));
    }
}

void LineParticle::StartTween(const rt::Ref<rt::SpriteRenderer>& line, int index) {
    if (!line) return;
    rt::Transform& t = line->transform();
    const float y = t.localPosition().y;
    t.SetLocalPosition({rightX, y, LINE_Z});
    // The bound 5 is left out, giving particle_line01 to particle_line04.
    line->SetSprite(fmt::format("particle_line0{}", VHCommon::VHTool::Rand(1, 5)));
    t.SetLocalScale({RandRange(5, 15), 1, 1});
    const float duration = RandRange(0.4f, 0.6f);
    auto self = rt::RefOf(this);
    rt::Sequence::Create()
        .SetId(IdOf(*line))
        .Insert(static_cast<float>(index) * STAGGER,
                rt::Tweens::LocalMove(t, {leftX, y, LINE_Z}, duration).SetEase(rt::Ease::Linear))
        .OnComplete([self, line, index] {
            // Either object may be gone by the time a sweep ends, so both are tested before the
            // next one starts.
            if (self && line) self->StartTween(line, index);
        });
}

void LineParticle::StopAnimation() {
    for (const auto& line : particleList)
        if (line) rt::Tweens::Kill(IdOf(*line));
}
