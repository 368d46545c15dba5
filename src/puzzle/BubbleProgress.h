#pragma once
// The star bar over the board: the score as a fill, the three star marks, the stars reached.
//
// The marks sit along the bar at their share of the last star score (the full bar), measured
// from the bar's left end; the marks are anchored at the bar's centre. When the score reaches a
// mark its star effect flies in (1 s) and stays on: an effect that is on is a star shown, so each
// mark animates once per level. Init at the next level start finishes any flight at once and
// turns the effects off.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/canvas/Image.h"
#include "runtime/kernel/Object.h"

struct ScoreInfo;

class BubbleProgress : public rt::Component {
    RT_COMPONENT(BubbleProgress, rt::Component, "BubbleProgress")
public:
    static constexpr float STAR_TIME = 1;

    rt::Ref<rt::Image> scoreProgress;             // the bar (filled image)
    std::vector<rt::Ref<rt::Image>> stars;        // the marks along the bar
    std::vector<rt::Ref<rt::Image>> starEffects;  // one flying star per mark, same order
    std::vector<int32_t> scores{0, 0, 0};         // the star scores, rising; the last fills the bar
    float bound = 0;                              // the bar's width, measured at Init

    // Prepares the bar for a level with its star scores; nothing when there are none.
    void Init(const std::vector<int32_t>& scores);
    // Shows the score and writes the stars reached into scoreInfo.star (left as it was below
    // the first star score).
    void SetProgress(ScoreInfo& scoreInfo);
    // The flight of mark `index`'s star effect; nothing for an index without a mark or effect.
    void AnimationStar(int32_t index);

    // The id of this bar's star tweens: its instance number as decimal text.
    std::string TweenKey() const { return std::to_string(GetInstanceID()); }

protected:
    void OnDestroy() override;

private:
    float LastScore() const { return scores.empty() ? 0.0f : static_cast<float>(scores.back()); }
};
