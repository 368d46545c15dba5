#include "puzzle/PuzzleCtrl.h"

// Matching: which bubbles a landed shot takes with it, and when.

void PuzzleCtrl::Match(ReturnTime) {}
bool PuzzleCtrl::IsMatchable(const View&) const { return false; }
PuzzleCtrl::Steps PuzzleCtrl::GetMatchArea(const View&, int32_t, float, bool, const Views&) { return {}; }
PuzzleCtrl::Steps PuzzleCtrl::GetStepMatchBubble(const View&, int32_t, bool) { return {}; }
PuzzleCtrl::Steps PuzzleCtrl::GetColorTypeStepMatchBubbles(bool, const View&, float) { return {}; }
std::vector<Point> PuzzleCtrl::GetBeamArea() const { return {}; }
PuzzleCtrl::Views PuzzleCtrl::SortingByEffectTime(Views& list) {
    Views out;
    out.swap(list);
    return out;
}
PuzzleCtrl::Views PuzzleCtrl::GetMatchBubble(const View&, int32_t) const { return {}; }
