#include "puzzle/BubbleProgress.h"

#include "puzzle/ScoreInfo.h"

void BubbleProgress::Init(const std::vector<int32_t>& s) { scores = s; }

void BubbleProgress::SetProgress(ScoreInfo& scoreInfo) {
    int32_t star = 0;
    for (int32_t mark : scores)
        if (scoreInfo.score >= mark) ++star;
    scoreInfo.star = star;
}

void BubbleProgress::AnimationStar(int32_t) {}
