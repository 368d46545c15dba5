#pragma once
// The play scene's puzzle layout: everything a level controller reads from its scene, built
// under one parent and wired into a new controller. The play screen builds it once; tests and
// headless runs build it to play a level without a screen.
#include "puzzle/PuzzleCtrl.h"
#include "runtime/kernel/Object.h"

namespace PuzzleLayout {

// World y of row 0 while the board rests: the top of the board, below the score and caption.
inline constexpr float kBoardTop = 2.5f;
// The view: an orthographic camera of half-height 12 over a 720 x 1280 portrait screen
// (13.5 units across, the board's 11 plus a margin), centred below the board so that the
// queue and the mascot fit under the shooter.
inline constexpr float kCameraY = -5.0f;
inline constexpr float kCameraSize = 12.0f;
// Guide dots: enough for a straight shot to the top of the board and two wall bounces of a
// steep one.
inline constexpr int kGuideDots = 60;

// Builds the layout under `parent` (at its origin) and returns its controller, not yet given a
// level. The curtain is down (inactive), so the controller's per-frame dispatch runs.
rt::Ref<PuzzleCtrl> Build(const rt::Ref<rt::GameObject>& parent);

}  // namespace PuzzleLayout
