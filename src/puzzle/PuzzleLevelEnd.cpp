#include "puzzle/PuzzleCtrl.h"

// The end of a level: the clear bonus of the moves left, its skip, and the fail.

void PuzzleCtrl::ExecuteBonusTime() {}
rt::Task PuzzleCtrl::CoClearAnimation() { co_return; }
void PuzzleCtrl::Skip() {}
void PuzzleCtrl::EndGame() {
    if (!onPuzzleClear.empty()) onPuzzleClear.Invoke(scoreInfo);
}
void PuzzleCtrl::ExecuteFail() {}
