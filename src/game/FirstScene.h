#pragma once
// The first engine scene of the game, built from the parts the areas registered (GameParts):
// the objects placed before the roots (the catalogue holder, the main camera, the services, the
// touch dispatcher), the "GameScene" root with the screens, the "PopupWnd" root with the popups,
// the "UIOverlay" root, and the objects placed after the roots (the start-up director).
class FirstScene {
public:
    static constexpr const char* NAME = "Main";
    // Registers the engine scene at build index 0.
    static void Register();
};
