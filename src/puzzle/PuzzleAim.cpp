#include "puzzle/PuzzleCtrl.h"

// Aiming: touches, the aim direction, the guide line of dots and the effect-area markers.

void PuzzleCtrl::MouseTouch() {}
void PuzzleCtrl::SetShine() {}
void PuzzleCtrl::MoveFast() {}
void PuzzleCtrl::SetShooterDirection(rt::Vec3, rt::Vec3) {}
void PuzzleCtrl::DirectionMove(const View&) {}
void PuzzleCtrl::DirectionActive(bool, const View&) {}
void PuzzleCtrl::GuideAreaActive(bool) {}
void PuzzleCtrl::ShowGuideArea(const Point&, const View&) {}
void PuzzleCtrl::SetAimDisable() {}
void PuzzleCtrl::TutorialGuide(rt::Vec3) {}
