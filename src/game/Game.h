#pragma once
// The composition root: the one place that knows every area. It calls each area's registration
// function in the order the first scene holds their parts, registers the stand-ins of the areas
// that do not exist yet (the placeholder screens, the automation placeholder), and registers the
// engine scenes. A new area adds its registration call here and nowhere else.
#include <string>

namespace Game {

struct Options {
    bool debugLog = false;  // keeps the game's log on
    // Runs the level editor: its scene is registered and opened after the start-up; the game's
    // players never reach it.
    bool editor = false;
    std::string projectRoot;  // the editor's level text tree is relative to it (empty: the working directory)
};

// Registers every area's parts and every engine scene: the loading screen "Loading" at build
// index 0, which a run starts with, and the game scene "Main" at build index 1.
void Register(const Options& options);

// Loads the engine scene a run starts with, the one at build index 0 (the loading screen, which
// brings in the game scene itself). False, after an error line, when there is none.
bool LoadStartScene();

// Sets the tester bit of the stored flag word, the way the test tools do.
void EnableTesterMode();

}  // namespace Game
