#pragma once
// The executable's start-up: options, backend choice, the first engine scene and the main loop.
#include <string>
#include <vector>

namespace plk {

struct AppOptions {
    bool headless = false;
    int frames = -1;          // -1: until quit
    std::string storePath;    // empty: the default file under the user's data directory
    std::string resourcesDir; // empty: the default roots
    double step = 1.0 / 60.0; // fixed step of headless runs
    bool memoryStore = false;
    bool tester = false;    // sets the tester bit of the stored flag word before start
    bool debugLog = false;  // keeps the game's log on
    std::string screenshotPath;  // after the frames, the window's picture goes here (PNG)
    bool editor = false;         // opens the level editor instead of the game's first screen
    std::string projectRoot;     // the folder the editor's level text tree is relative to
};

// Parses the command line. Returns false (after printing help or an error) when the program
// should exit with `exitCode`.
bool ParseOptions(int argc, char** argv, AppOptions& out, int& exitCode);

// Registers every engine scene of the game (the loading screen "Loading" at build index 0, which
// a run starts with, then the game scene "Main"). The scene list resource "SceneGraph" is
// checked against what these registrations build.
void RegisterEngineScenes(const AppOptions& options);

// Tells the runtime the product's folder name and its build-tree resource folders (RunGame does
// first).
void DescribeProduct();

// Runs the game with the given options; returns the process exit code.
int RunGame(const AppOptions& options);

}  // namespace plk
