#include "puzzle/PuzzleCtrl.h"

// The pop sequence and the per-turn changes of the special kinds.

rt::Task PuzzleCtrl::CoMatch(Views, int32_t, float, Views) { co_return; }
rt::Task PuzzleCtrl::CoSpikeBubble(View) { co_return; }
rt::Task PuzzleCtrl::CoWoodBubble() { co_return; }
void PuzzleCtrl::SetIceBubble(const View&) {}
void PuzzleCtrl::ChangeMorphBubble(ReturnTime returnTime) {
    if (returnTime) returnTime(0.3f);
}
void PuzzleCtrl::ChangeGhostBubble(ReturnTime returnTime) {
    if (returnTime) returnTime(0.3f);
}
void PuzzleCtrl::ChangeSpikeBubble(ReturnTime returnTime) {
    if (returnTime) returnTime(0.3f);
}
void PuzzleCtrl::SetRemainCloudState() {}
void PuzzleCtrl::CloudBubble(ReturnTime returnTime) {
    if (returnTime) returnTime(0);
}
void PuzzleCtrl::ChangeShooterStateAfterMatch(const Views&) { shooterState = ShooterState::Stay; }
void PuzzleCtrl::SetRemainGhost() {
    if (grid) grid->SetRemainGhost();
}
bool PuzzleCtrl::IsCollidingBubble(rt::Vec3 start, rt::Vec3 end) const { return grid && grid->IsCollidingBubble(start, end); }
PuzzleCtrl::Views PuzzleCtrl::GetSpecialBubbles() const { return {}; }
void PuzzleCtrl::SetCloudState() {}
