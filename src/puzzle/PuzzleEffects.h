#pragma once
// Registration of the pooled effect and pop-up templates of the board: the timed effects and the
// bubble views' companions (EffectViews.h) and the score pop-ups (ScorePopups.h). Each template
// is registered under its lower-case name (the pool's lookup) unless one of that name exists, so
// a scene or test may put its own in first and calling this twice changes nothing.
//
// The pictures are placeholders drawn from the "Effects", "Ball" and "UI" atlases; without those
// resources (a test without resource roots) the templates carry no pictures but work the same.
namespace PuzzleEffects {

// Sorting orders: effects over the bubbles, score texts over the effects.
inline constexpr int EFFECT_ORDER = 10;
inline constexpr int POPUP_ORDER = 20;

void Register();

}  // namespace PuzzleEffects
