#include "puzzle/PuzzleCtrl.h"

// Dropping: the fall of every bubble that no longer hangs from the top, and the charging sparkle.

PuzzleCtrl::Views PuzzleCtrl::GetUnlinkBubbles() {
    if (!grid || grid->GetRemainCount() == 0) return {};
    Views out = grid->GetUnLinkBubble(parkingStateInfo.destPoint.y);
    for (const View& v : out)
        if (v) v->state = BubbleState::Drop;
    return out;
}
void PuzzleCtrl::Drop(const Views&) {}
rt::Task PuzzleCtrl::CoDropBubble(Views, ReturnTime returnTime, bool) {
    if (returnTime) returnTime(0);
    co_return;
}
rt::Task PuzzleCtrl::CoDropCoroutine(rt::Task, View) { co_return; }
rt::Task PuzzleCtrl::CoClearCoroutine(rt::Task, View) { co_return; }
rt::Task PuzzleCtrl::CoChargeBooster(View) { co_return; }
