#include "startup/FirstScene.h"

#include "core/Profile.h"
#include "runtime/render/Camera.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/store/Store.h"
#include "services/AdManager.h"
#include "services/LogEventManager.h"
#include "services/RemoteConfigManager.h"
#include "startup/Director.h"
#include "startup/PlaceholderScreens.h"
#include "ui/GlimUIManager.h"
#include "ui/TextMeshEx.h"
#include "wallet/TillmoorContext.h"

void FirstScene::Register(const FirstSceneOptions& options) {
    rt::SceneManager::Register(
        NAME,
        [options] {
            // Wake order is scene order: the catalogue holder comes first so that the wallet is
            // loaded before anything (the director's coin migration) spends or gains.
            TillmoorContext::CreateHolder();

            // The camera the interface's physical sizes are measured with (the touch
            // dispatcher turns millimetres into world lengths through it when it wakes).
            auto mainCamera = rt::GameObject::Create("Main Camera");
            mainCamera->SetTag("MainCamera");
            mainCamera->transform().SetLocalPosition({0, 0, -10});
            mainCamera->AddComponent<rt::Camera>()->SetDepth(-1);

            auto logSettings = API::LogEvent::LogEventManager::SceneSettings::Load();
            logSettings.IsUseDebug = logSettings.IsUseDebug || options.debugLog;
            rt::GameObject::Create("LogEventManager")->AddComponent<API::LogEvent::LogEventManager>(logSettings);
            rt::GameObject::Create("RemoteConfigManager")->AddComponent<API::RemoteConfig::RemoteConfigManager>();
            rt::GameObject::Create("AdManager")->AddComponent<API::Ads::AdManager>(API::Ads::AdManager::SceneSettings::Load());

            rt::GameObject::Create("GlimUIManager")->AddComponent<GlimUIManager>();

            auto scenes = rt::GameObject::Create("GameScene");
            BuildPlaceholderScreen(scenes, "LevelScene", 1);
            BuildPlaceholderScreen(scenes, "PlayScene", 1);
            rt::GameObject::Create("PopupWnd");
            rt::GameObject::Create("UIOverlay");

            auto director = rt::GameObject::Create("Director");
            director->AddComponent<TextMeshEx>();
            director->AddComponent<Director>();
        },
        0);
}

void FirstScene::EnableTesterMode() {
    int32_t word = rt::Store::GetInt("Profile.userLv", Vornhale::Profile::DEFAULT_USER_LV);
    if (word <= 0) word = Vornhale::Profile::DEFAULT_USER_LV;
    rt::Store::SetInt("Profile.userLv", word | Vornhale::Profile::AD_TEST);
    rt::Store::Save();
}
