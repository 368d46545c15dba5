#pragma once
// The level editor's registration, called by the composition root only when the game runs as
// the editor: the board's tile template, the "EditScene" screen, and the switch to it once the
// start-up has brought the game up (the data set, the platform and the scene manager).
#include <string>

namespace LevelEditorArea {

// `projectRoot`: the folder the level text tree is relative to (empty: the working directory).
void Register(const std::string& projectRoot);
// The pooled templates the editor's board takes its views from: the tile (and the bubble
// view of the puzzle area when it is not registered yet). Register calls it.
void RegisterTemplates();

}  // namespace LevelEditorArea
