/*
 * Adds points to the shared ScoreInfo and keeps the score text and progress display in step with
 * it. Pop routines get a callback from ScoreReport that books each bubble they report; once the
 * match pump has popped and dropped, SetPopCombo and SetDropCombo update the streak counters and
 * start the coroutines that pay the bonus. Both counters go back to -1 when a turn scores no pops.
 */
#include "puzzle/PuzzleCtrl.h"

#include <algorithm>
#include <array>

#include "pool/VHPool.h"
#include "puzzle/BubbleProgress.h"
#include "puzzle/ScorePopups.h"
#include "puzzle/ViewList.h"
#include "runtime/render/TextMesh.h"
#include "ui/TextMeshEx.h"

// Score: the counter, the combos of consecutive turns and the reports of the pop routines.

std::string PuzzleCtrl::FormatScore(int32_t score) { return score == 0 ? "0" : TextMeshEx::FormatN0(score); }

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
        ViewList::Erase(counted, view);
        pc.AddScore(points);
        // A view that is already gone still scores; only its clean-up is skipped.
        if (!view) return;
        switch (end) {
            case ReportEnd::Release: VHPool::Abandon(view->gameObjectRef()); break;
            case ReportEnd::Keep: break;
            case ReportEnd::Rebind:
                // The view returns to Stay only if its cell still holds it, so a bubble replaced
                // or removed meanwhile is left alone.
                if (pc.grid && pc.grid->Get(view->cell()) == view) view->SetData(view->data, BubbleState::Stay);
                break;
        }
    };
}

namespace {

constexpr float kComboTowardCamera = 55.0f;
constexpr std::array<const char*, 6> kCheerWords{"GOOD!", "GREAT!", "COOL!", "NICE!", "AWESOME!", "AMAZING!"};

// The floating bonus text of a combo, then the bonus itself. A bonus of 0 or less (nothing
// counted, or a counter past its multiplier table) is neither shown nor added.
void ShowComboBonus(PuzzleCtrl& pc, const std::vector<rt::Vec3>& positions, int32_t bonus) {
    if (bonus <= 0) return;
    const rt::Vec3 at = PuzzleCtrl::GetComboPosition(positions);
    const std::string word = kCheerWords[static_cast<size_t>(pc.random.Range(0, static_cast<int32_t>(kCheerWords.size())))];
    // The text is only the view of the bonus: without its template the points still count.
    if (auto text = VHPool::GetItem<BubbleComboScoreHandler>(BubbleComboScoreHandler::POOL_NAME, pc.gameObject().parent())) {
        text->transform().SetPosition(at - rt::Vec3{0, 0, kComboTowardCamera});
        text->SetData(std::to_string(bonus) + "\n" + word);
    }
    pc.AddScore(bonus);
}

}  // namespace

void PuzzleCtrl::SetPopCombo() {
    ScoreInfo& info = *scoreInfo;
    // From -1, the first popping turn gives 0 and starts no bonus, the second gives 1 and does;
    // the count stops at boosterComboCount.
    if (info.popScore <= 0) info.popCombo = -1;
    else if (info.popCombo < boosterComboCount) info.popCombo += 1;
    if (info.popScore > 0 && info.popCombo > 0) StartCoroutine(CoPopComboAnimation(0));
}

void PuzzleCtrl::SetDropCombo() {
    ScoreInfo& info = *scoreInfo;
    // A turn that pops without dropping keeps the count. Drops raise it from -1 to 0, 1 and at
    // most 2, and unlike the pop combo it starts its bonus from 0 on.
    if (info.popScore <= 0) info.dropCombo = -1;
    else if (info.dropScore > 0 && info.dropCombo <= 1) info.dropCombo += 1;
    if (info.dropScore > 0 && info.dropCombo >= 0) StartCoroutine(CoDropComboAnimation(0));
}

rt::Task PuzzleCtrl::CoPopComboAnimation(float returnTime) {
    co_await rt::WaitSeconds{returnTime};
    // Read after the wait, so the bonus uses the score and combo of that moment.
    const ScoreInfo& info = *scoreInfo;
    ShowComboBonus(*this, info.popComboPositions, info.popScore * info.PopMultiple(info.popCombo));
}

rt::Task PuzzleCtrl::CoDropComboAnimation(float returnTime) {
    co_await rt::WaitSeconds{returnTime};
    const ScoreInfo& info = *scoreInfo;
    ShowComboBonus(*this, info.dropComboPositions, info.dropScore * info.DropMultiple(info.dropCombo));
}
