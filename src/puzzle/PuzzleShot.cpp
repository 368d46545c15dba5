#include "puzzle/PuzzleCtrl.h"

// The shot: its path with wall reflections, the flight, the landing and the bounce around it.

void PuzzleCtrl::SetDestPosition(const View&) {}
void PuzzleCtrl::Shoot() {}
rt::Task PuzzleCtrl::CoShoot(float) { co_return; }
void PuzzleCtrl::Park() {}
void PuzzleCtrl::BounceBubbles() {}
void PuzzleCtrl::Bounce(const rt::Ref<rt::GameObject>&, rt::Vec3, int32_t, float, float) {}
