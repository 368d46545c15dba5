/*
 * Turns the running score into a bar fill, places the star marks along the bar and flies in a star
 * for each mark reached. Init must run first in a level, since it stores the star scores and the
 * bar width and turns the effects off. SetProgress can then be called at each score change: an
 * effect's active flag is the memory of which stars have already flown. The flights share one
 * tween id, through which Init finishes them and OnDestroy stops them.
 */
#include "puzzle/BubbleProgress.h"

#include <algorithm>

#include "audio/VHSoundHelper.h"
#include "puzzle/ScoreInfo.h"
#include "runtime/canvas/RectTransform.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"

namespace {
// Gives null for an index outside the list, so callers can skip a mark or effect that the scene
// did not supply.
template <class T>
T* At(const std::vector<rt::Ref<T>>& list, int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)].get();
}
}  // namespace

void BubbleProgress::Init(const std::vector<int32_t>& _scores) {
    if (_scores.empty()) return;
    // A star still flying from the last level lands at once (its effect then goes off below).
    rt::Tweens::Complete(TweenKey());
    if (scoreProgress) {
        if (auto rect = scoreProgress->GetComponent<rt::RectTransform>()) bound = rect->rect().width;
        scoreProgress->SetFillAmount(0);
    }
    scores = _scores;
    const float last = LastScore();
    for (size_t i = 0; i < stars.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        // Must be off before the next SetProgress, which takes an active effect for a star already
        // shown and would not animate it.
        if (rt::Image* effect = At(starEffects, index)) effect->gameObject().SetActive(false);
        rt::Image* mark = At(stars, index);
        if (!mark || i >= scores.size()) continue;
        auto rect = rt::RectTransform::Of(mark->gameObject());
        // With a bar 400 wide and a last score of 1000, a star score of 250 lands at -200 + 100 =
        // -100, and the last one at 200. If the last score is not positive, the marks stay at the
        // left end.
        float x = -bound / 2;
        if (last > 0) x += bound * static_cast<float>(scores[i]) / last;
        rect->SetAnchoredPosition({x, rect->anchoredPosition().y});
    }
}

void BubbleProgress::SetProgress(ScoreInfo& scoreInfo) {
    if (scoreProgress) {
        const float last = LastScore();
        const float score = static_cast<float>(scoreInfo.score);
        // Without a positive last star score there is nothing to fill towards: the bar stays
        // empty (dividing by it would give infinity or a negative fill).
        const float fill = last > 0 ? score / last : 0.0f;
        scoreProgress->SetFillAmount(std::clamp(fill, 0.0f, 1.0f));
    }
    // The scores rise, so the last one reached decides the star count: with 100, 200, 300 and a
    // score of 250, star ends as 2. A jump past several marks starts their flights in the same
    // call.
    for (size_t i = 0; i < scores.size(); ++i) {
        if (scoreInfo.score < scores[i]) continue;
        const auto index = static_cast<int32_t>(i);
        if (rt::Image* effect = At(starEffects, index); effect && !effect->gameObject().activeSelf())
            AnimationStar(index);
        scoreInfo.star = index + 1;
    }
}

void BubbleProgress::AnimationStar(int32_t index) {
    rt::Image* effect = At(starEffects, index);
    rt::Image* mark = At(stars, index);
    if (!effect || !mark) return;
    VHSoundHelper::Play("play_star" + std::to_string(index + 1), false, 1);
    // Set at once, not when the flight ends, so a SetProgress call during the flight does not
    // start it again.
    effect->gameObject().SetActive(true);
    rt::Transform& tr = effect->transform();
    tr.SetLocalScale({0, 0, 0});
    effect->SetColor({1, 1, 1, 0});

    const rt::Vec3 from = tr.position();
    const rt::Vec3 to = mark->transform().position() + rt::Vec3{0, 0, -1};
    auto seq = rt::Sequence::Create().SetId(TweenKey());
    seq.Insert(0, rt::Tweens::Scale(tr, 1, 0.5f).SetEase(rt::Ease::OutBounce));
    seq.Insert(0, rt::Tweens::ColorTo(*effect, rt::Color::White(), 0.5f));
    // The first half second grows and fades the star in where it stands; the second half carries
    // it to the mark, which makes up the 1 s of STAR_TIME.
    seq.Insert(0.5f, rt::Tweens::Path(tr, {from, from + rt::Vec3{1, -0.5f, 0}, to}, 0.5f, 10));
    seq.Insert(0.5f, rt::Tweens::Scale(tr, 1, 0.5f));
    seq.Insert(0.5f, rt::Tweens::LocalRotate(tr, {0, 0, -360}, 0.5f, rt::RotateMode::FastBeyond360)
                         .SetRelative()
                         .SetEase(rt::Ease::Linear));
    seq.OnComplete([] { VHSoundHelper::Play("play_progress", false, 1); });
}

// The tweens act on the star effects and carry no link to this component, so they are stopped by
// id here.
void BubbleProgress::OnDestroy() { rt::Tweens::Kill(TweenKey()); }
