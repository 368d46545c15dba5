#pragma once
// The condition panel in the window: the level conditions (EditLevelConditions) as fields and
// its commands as buttons, docked at the left of the screen beside the board, drawn by the
// window's immediate-mode overlay (rt::OverlayUI). Headless nothing is drawn; the conditions
// are then set and their commands called directly.
#include "runtime/kernel/Object.h"

class EditSceneHandler;

namespace EditConditionsPanel {

// The panel's width against the screen's height: as wide as its fields need at the overlay's
// font in a window of the editor's default shape.
inline constexpr float WIDTH_PER_HEIGHT = 0.36f;

// True when this build draws the panel (the overlay toolkit is compiled in).
bool Available();
// Starts drawing the panel of `scene` in the overlay; returns the drawing's id, 0 when nothing
// is drawn (headless, or no toolkit in this build).
int Show(const rt::Ref<EditSceneHandler>& scene);
void Hide(int id);

}  // namespace EditConditionsPanel
