#include "game/Game.h"

#include <vector>

#include "challenge/ChallengeArea.h"
#include "core/GameParts.h"
#include "core/Profile.h"
#include "game/FirstScene.h"
#include "liveops/LiveopsArea.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/render/Camera.h"
#include "runtime/store/Store.h"
#include "puzzle/PuzzleArea.h"
#include "scene/GUISceneSpotlight.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/LoadingHandler.h"
#include "screens/ScreensArea.h"
#include "screens/SettingScreens.h"
#include "services/ServicesArea.h"
#include "startup/StartupArea.h"
#include "tools/automation/Server.h"
#include "tools/level_editor/LevelEditorArea.h"
#include "ui/GlimUISceneLink.h"
#include "ui/UIArea.h"
#include "wallet/WalletArea.h"

static_assert(FirstScene::BUILD_INDEX == LoadingHandler::GAME_BUILD_INDEX,
              "the loading screen loads the scene that holds the director");

namespace Game {

void Register(const Options& options) {
    // The order of the first scene's objects, which is their wake order.
    WalletArea::Register();
    // The camera the interface's physical sizes are measured with (the touch dispatcher turns
    // millimetres into world lengths through it when it wakes).
    GameParts::AddObject("Main Camera", [] {
        auto mainCamera = rt::GameObject::Create("Main Camera");
        mainCamera->SetTag("MainCamera");
        mainCamera->transform().SetLocalPosition({0, 0, -10});
        auto camera = mainCamera->AddComponent<rt::Camera>();
        camera->SetDepth(-1);
        // It only measures; the screens' cameras draw.
        camera->SetCullingMask(0);
    });
    Services::Options services;
    services.debugLog = options.debugLog;
    Services::Register(services);
    UI::Register();
    Scene::RegisterArea();
    // The widgets ask the scene manager for their cameras through this link (ui sits below scene).
    GlimUISceneLink::SetFindCameraForObject([](const rt::Ref<rt::GameObject>& go) { return Scene::FindCameraForObject(go); });
    GlimUISceneLink::SetTopOverlayCamera([] { return Scene::TopOverlayCamera(); });
    GlimUISceneLink::SetPopupCamera([] { return Scene::PopupCamera(); });
    GlimUISceneLink::SetSceneCamera([] { return Scene::SceneCamera(); });
    GUISceneSpotlight::Install();
    Startup::Register();
    // The board's pooled bubble view and the scene test that tells the two controllers apart.
    PuzzleArea::Register();

    // The level map, the play screen and the level flow's popups.
    ScreensArea::Register();
    // The weekend quest and the reminder schedule behind the level flow's and start-up's seams.
    Liveops::Register();
    // The weekly challenge: its scenes and popups, and its answers to the map overlay.
    ChallengeArea::Register();
    // The level editor, for designers only: its scene, and its start after the director's.
    if (options.editor) LevelEditorArea::Register(options.projectRoot);
    // Tester mode: the profile makes the persisting "AppiumServer" object, the server listens on it.
    Vornhale::Profile::SetAutomationFactory([](rt::GameObject& server) { server.AddComponent<QTR::Server>(); });

    // The engine scenes: the loading screen starts every run and then loads the game scene,
    // which must therefore be the one at the index it loads.
    Screens::RegisterLoadingScene();
    FirstScene::Register();
}

bool LoadStartScene() {
    const std::vector<rt::SceneInfo> scenes = rt::SceneManager::Registered();  // by build index
    if (!scenes.empty() && scenes.front().buildIndex == 0 && rt::SceneManager::LoadSceneNow(scenes.front().name))
        return true;
    rt::Log::Error("Game : no engine scene at build index 0 to start with.");
    return false;
}

void EnableTesterMode() {
    int32_t word = rt::Store::GetInt("Profile.userLv", Vornhale::Profile::DEFAULT_USER_LV);
    if (word <= 0) word = Vornhale::Profile::DEFAULT_USER_LV;
    rt::Store::SetInt("Profile.userLv", word | Vornhale::Profile::AD_TEST);
    rt::Store::Save();
}

}  // namespace Game
