#pragma once
// The first engine scene of the game: the catalogue holder, the services, the touch dispatcher,
// the three screen roots and the start-up director.
#include <string>

struct FirstSceneOptions {
    // Keeps the game's log on after the analytics manager wakes (its scene value IsUseDebug).
    bool debugLog = false;
};

class FirstScene {
public:
    static constexpr const char* NAME = "Main";
    static void Register(const FirstSceneOptions& options);
    // Sets the tester bit of the stored flag word, the way the test tools do.
    static void EnableTesterMode();
};
