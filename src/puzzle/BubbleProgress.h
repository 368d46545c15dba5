#pragma once
// The star bar over the board: the score as a fill, the three star marks, the stars reached.
#include <array>
#include <cstdint>
#include <vector>

#include "runtime/kernel/Object.h"

struct ScoreInfo;

class BubbleProgress : public rt::Component {
    RT_COMPONENT(BubbleProgress, rt::Component, "BubbleProgress")
public:
    // Prepares the bar for a level with its three star scores.
    void Init(const std::vector<int32_t>& scores);
    // Shows the score and writes the stars reached into scoreInfo.star.
    void SetProgress(ScoreInfo& scoreInfo);
    void AnimationStar(int32_t index);

    std::vector<int32_t> scores;
};
