#pragma once
// The level map's registration: the screen "LevelScene" with its layout and handler.

namespace Screens {

// Adds "LevelScene" to the first scene's screens (GameParts::AddScreen).
void RegisterLevelScene();

}  // namespace Screens
