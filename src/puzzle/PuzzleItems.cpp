#include "puzzle/PuzzleCtrl.h"

// Item shots over the queue and the boosters the turns charge.

void PuzzleCtrl::BallFire(bool) {}
void PuzzleCtrl::BallLightning(bool) {}
void PuzzleCtrl::BallRainbow(bool) {}
void PuzzleCtrl::BallBeam(bool) {}
void PuzzleCtrl::CreateItemShooter(std::shared_ptr<Data::Bubble>, bool) {}
void PuzzleCtrl::ItemCancel() {}
int32_t PuzzleCtrl::CurrentItemType() const { return 0; }
bool PuzzleCtrl::UseItem() { return false; }
void PuzzleCtrl::CheckBooster(const Views&) {}
void PuzzleCtrl::SetBeamShooter() {}
rt::Task PuzzleCtrl::CoCreateComboShooter(bool, bool) { co_return; }
void PuzzleCtrl::InitComboScore() {
    scoreInfo->popScore = 0;
    scoreInfo->dropScore = 0;
    scoreInfo->popComboPositions.clear();
    scoreInfo->dropComboPositions.clear();
    scoreInfo->matchBubbles.clear();
}
