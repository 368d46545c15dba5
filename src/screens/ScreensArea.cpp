#include "screens/ScreensArea.h"

#include "core/GameParts.h"
#include "screens/MapScreens.h"
#include "screens/PlaySceneHandler.h"
#include "screens/SettingScreens.h"

namespace ScreensArea {

void Register() {
    // The map first: the screens are built in this order, and the map is the usual first screen.
    Screens::RegisterLevelScene();
    GameParts::AddScreen("PlayScene", [](const rt::Ref<rt::GameObject>& root) { PlaySceneHandler::Build(root); });
    GameParts::AddPopup("ReadyPopup", [](const rt::Ref<rt::GameObject>& root) { Screens::BuildReadyPopup(root); });
    GameParts::AddPopup("ReadyRibbonPopup",
                        [](const rt::Ref<rt::GameObject>& root) { Screens::BuildReadyRibbonPopup(root); });
    GameParts::AddPopup("ContinuePopup", [](const rt::Ref<rt::GameObject>& root) { Screens::BuildContinuePopup(root); });
    GameParts::AddPopup("ClearPopup", [](const rt::Ref<rt::GameObject>& root) { Screens::BuildClearPopup(root); });
    GameParts::AddPopup("FailPopup", [](const rt::Ref<rt::GameObject>& root) { Screens::BuildFailPopup(root); });
    GameParts::AddPopup("TutorialPopup", [](const rt::Ref<rt::GameObject>& root) { Screens::BuildTutorialPopup(root); });
    // The settings (also the pause) and the small popups.
    Screens::RegisterSettingScreens();
    Screens::RegisterSettingOverlay();
}

}  // namespace ScreensArea
