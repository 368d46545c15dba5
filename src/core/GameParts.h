#pragma once
// What the areas put into the game's first engine scene, registered by the areas themselves:
// objects (the services and holders, made before the screen roots or after them), screens (the
// members of the "GameScene" root) and popups (the members of "PopupWnd"). Each area that has
// parts exports one registration function; the composition root (src/game) calls them in the
// order the first scene is to hold them, and the first scene's builder builds the parts in that
// registration order. Wake order is scene order, so registration order is wake order.
#include <functional>
#include <string>
#include <vector>

#include "runtime/kernel/Object.h"

class GameParts {
public:
    using BuildObject = std::function<void()>;
    using BuildMember = std::function<void(const rt::Ref<rt::GameObject>& root)>;
    enum class Place { BeforeRoots, AfterRoots };

    static void AddObject(std::string name, BuildObject build, Place place = Place::BeforeRoots);
    // A screen or popup builder makes one member under the root it is given (see
    // scene/ScreenMember.h: BuildMember<Handler>).
    static void AddScreen(std::string name, BuildMember build);
    static void AddPopup(std::string name, BuildMember build);

    static void BuildObjects(Place place);
    static void BuildScreens(const rt::Ref<rt::GameObject>& root);
    static void BuildPopups(const rt::Ref<rt::GameObject>& root);

    // Names in registration order (tests, the automation server's scene list).
    static std::vector<std::string> ObjectNames(Place place);
    static std::vector<std::string> ScreenNames();
    static std::vector<std::string> PopupNames();

    static void Reset();  // nothing registered
};
