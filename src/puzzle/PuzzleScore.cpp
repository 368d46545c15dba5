#include "puzzle/PuzzleCtrl.h"

#include <algorithm>
#include "pool/VHPool.h"
#include "puzzle/BubbleProgress.h"
#include "runtime/render/TextMesh.h"

// Score: the counter, the combos of consecutive turns and the reports of the pop routines.

std::string PuzzleCtrl::FormatScore(int32_t score) {
    if (score == 0) return "0";
    const bool negative = score < 0;
    std::string digits = std::to_string(negative ? -static_cast<int64_t>(score) : static_cast<int64_t>(score));
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

void PuzzleCtrl::RefreshScore() {
    if (scoreText) scoreText->SetText(FormatScore(scoreInfo->score));
    if (scoreProgress) scoreProgress->SetProgress(*scoreInfo);
}

void PuzzleCtrl::AddScore(int32_t points) {
    scoreInfo->score += points;
    RefreshScore();
}

PuzzleCtrl::Report PuzzleCtrl::ScoreReport(ReportEnd end) {
    rt::Ref<PuzzleCtrl> self = rt::RefOf(this);
    return [self, end](const View& view, int32_t points) {
        if (!self) return;
        PuzzleCtrl& pc = *self.get();
        auto& counted = pc.scoreInfo->matchBubbles;
        counted.erase(std::remove(counted.begin(), counted.end(), view), counted.end());
        pc.AddScore(points);
        if (!view) return;
        switch (end) {
            case ReportEnd::Release: VHPool::Abandon(view->gameObjectRef()); break;
            case ReportEnd::Keep: break;
            case ReportEnd::Rebind:
                if (pc.grid && pc.grid->Get(view->cell()) == view) view->SetData(view->data, BubbleState::Stay);
                break;
        }
    };
}

void PuzzleCtrl::SetPopCombo() {}
void PuzzleCtrl::SetDropCombo() {}
rt::Task PuzzleCtrl::CoPopComboAnimation(float) { co_return; }
rt::Task PuzzleCtrl::CoDropComboAnimation(float) { co_return; }
