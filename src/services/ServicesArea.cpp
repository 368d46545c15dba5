/*
 * Hands GameParts three named factories, each of which creates an object and adds one manager to
 * it; saved scene settings are loaded when a factory runs, not at registration.
 */
#include "services/ServicesArea.h"

#include "core/GameParts.h"
#include "services/AdManager.h"
#include "services/LogEventManager.h"
#include "services/RemoteConfigManager.h"

namespace Services {

void Register(const Options& options) {
    // Options are copied into the factory, which may outlive the caller's reference.
    GameParts::AddObject("LogEventManager", [options] {
        auto logSettings = API::LogEvent::LogEventManager::SceneSettings::Load();
        // The option can only switch debugging on; false keeps the loaded value.
        logSettings.IsUseDebug = logSettings.IsUseDebug || options.debugLog;
        rt::GameObject::Create("LogEventManager")->AddComponent<API::LogEvent::LogEventManager>(logSettings);
    });
    GameParts::AddObject("RemoteConfigManager", [] {
        rt::GameObject::Create("RemoteConfigManager")->AddComponent<API::RemoteConfig::RemoteConfigManager>();
    });
    GameParts::AddObject("AdManager", [] {
        rt::GameObject::Create("AdManager")->AddComponent<API::Ads::AdManager>(API::Ads::AdManager::SceneSettings::Load());
    });
}

}  // namespace Services
