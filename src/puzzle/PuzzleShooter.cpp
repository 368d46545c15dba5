#include "puzzle/PuzzleCtrl.h"

// The shooter queue: four slots, the colour choice and the swap.

void PuzzleCtrl::GenerateShooter(bool, bool) {}
void PuzzleCtrl::CreateShooter(bool, const std::vector<int32_t>&, bool) {}
void PuzzleCtrl::CreateNextShooter(bool, const std::vector<int32_t>&, bool) {}
void PuzzleCtrl::CheckRemainShooter() {}
void PuzzleCtrl::SetReadyEffect(const View&, bool) {}
void PuzzleCtrl::BallChange() {}
