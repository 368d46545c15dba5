#pragma once
// The game's engine scene, the one the loading screen brings in, built from the parts the areas
// registered (GameParts): the objects placed before the roots (the catalogue holder, the main
// camera, the services, the touch dispatcher), the "GameScene" root with the screens, the
// "PopupWnd" root with the popups, the "UIOverlay" root, and the objects placed after the roots
// (the start-up director). Tests may load it directly, without the loading screen's wait.
class FirstScene {
public:
    static constexpr const char* NAME = "Main";
    static constexpr int BUILD_INDEX = 1;
    // Registers the engine scene at BUILD_INDEX.
    static void Register();
};
