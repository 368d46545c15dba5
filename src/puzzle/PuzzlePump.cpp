#include "puzzle/PuzzleCtrl.h"

#include "util/Coordinate.h"

// The turn loop: the states a landed shot is worked through, one step per frame.

PuzzleCtrl* GamePump::PC() { return Coordinate::PC().get(); }
GamePump* GamePump::GetNextPhaseOfEnd() { return this; }
GamePump* IdlePump::Next() { return this; }
GamePump* MatchPump::Next() { return this; }
void MatchPump::ResetPump() {
    isWait = false;
    returnPopTime = 0;
    dropBubbles.clear();
}
GamePump* CloudPump::Next() { return this; }
void CloudPump::ResetPump() {
    isWait = false;
    waitTime = 0;
}
GamePump* SpikePump::Next() { return this; }
GamePump* EndPump::Next() { return this; }
void EndPump::ResetPump() {
    waitTime = 0;
    isWait = false;
}
GamePump* ClearPump::Next() { return this; }
void ClearPump::ResetPump() {
    isWait = false;
    waitTime = 0;
}
GamePump* FailPump::Next() { return this; }

rt::Task PuzzleCtrl::CoPump() { co_return; }
void PuzzleCtrl::RestartPump() {}
bool PuzzleCtrl::IsClear() const { return grid && grid->GetRemainColorBubbleCount() <= 0; }
bool PuzzleCtrl::IsFailLevel() const { return remainCount <= 0; }
bool PuzzleCtrl::IsOverMove() const { return remainCount <= 0; }
rt::Task PuzzleCtrl::CoWaitAnimation(rt::Ref<rt::Animator>) { co_return; }
bool PuzzleCtrl::AnimatorIsPlaying(const rt::Animator&) { return false; }
void PuzzleCtrl::Update() {}
