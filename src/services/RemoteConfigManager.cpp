/*
 * Drives remote configuration as a chain of callbacks: dependency check, defaults, fetch,
 * activation, then publication in SetData. Unavailable dependencies end the chain before any
 * default is sent, while a failed fetch skips activation and still publishes, so listeners are
 * told either way once a fetch has finished. Each callback holds a Ref to the manager and tests it
 * before going on.
 */
#include "services/RemoteConfigManager.h"

#include <chrono>

#include "core/StaticClass.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "services/AdManager.h"
#include "services/ServiceRoot.h"
#include "util/StringExt.h"

namespace API::RemoteConfig {

std::string RemoteConfigManager::BaseKey() {
    // Looked up on every call, so a key built before the advertising manager exists can differ
    // from one built later.
    if (auto ads = API::Ads::AdManager::Ins) return ads->GetKey();
    return API::Ads::AdManager::kDefaultRemoteKey;
}

std::string RemoteConfigManager::GetString(const std::string& key) {
    return MyAPIExtention::CheckCorrect(rt::RemoteConfigService::Service().GetString(key));
}

void RemoteConfigManager::Awake() {
    if (Ins && Ins.get() != this) {
        API::DestroyDuplicateRoot(*this, Ins.get());
        return;
    }
    // Reached when this component is already the instance; returning keeps a second chain from
    // starting.
    if (Ins) return;
    Ins = rt::RefOf(this);
    rt::DontDestroyOnLoad(gameObjectRef());  // keeps the whole root alive
    rt::RemoteConfigService::Service().CheckDependencies([self = rt::RefOf(this)](rt::DependencyStatus status) {
        if (auto* m = self.get()) m->OnDependencies(status);
    });
}

void RemoteConfigManager::OnDependencies(rt::DependencyStatus status) {
    if (status != rt::DependencyStatus::Available) {
        rt::Log::Error(std::string("RemoteConfig : the service is unavailable (") + rt::DependencyStatusName(status) +
                       ")");
        return;
    }
    rt::Log::Info("OnServicesInitCompleted");
    InitDefault();
}

void RemoteConfigManager::SetDefault(const std::string& key, const std::string& value) {
    if (defaultsSent_) return;
    // Replacing in place keeps one entry per key, at its first position.
    for (auto& [k, v] : defaults_)
        if (k == key) {
            v = value;
            return;
        }
    defaults_.emplace_back(key, value);
}

void RemoteConfigManager::InitDefault() {
    if (defaultsSent_) return;
    if (!API::Ads::AdManager::Ins)
        rt::Log::Warning(std::string("RemoteConfig : no advertising manager, the base key is ") +
                         API::Ads::AdManager::kDefaultRemoteKey);
    // These three calls come last, so they override values set earlier for the same keys.
    SetDefault(BaseKey(), rt::Store::GetString(StaticClass::ADS_SETTING, "O"));
    SetDefault(MoreGameLinkKey(), StaticClass::MoreGameLink());
    SetDefault(NotificationSettingKey(), "O");
    // Closed before the service is called, so a repeated InitDefault returns early and the list
    // stays as it was sent.
    defaultsSent_ = true;
    rt::RemoteConfigService::Service().SetDefaults(defaults_, [self = rt::RefOf(this)] {
        if (auto* m = self.get()) m->FetchData();
    });
}

void RemoteConfigManager::FetchData() {
    rt::RemoteConfigService::Service().Fetch(std::chrono::seconds(0), [self = rt::RefOf(this)] {
        if (auto* m = self.get()) m->FetchComplete();
    });
}

void RemoteConfigManager::FetchComplete() {
    rt::Log::Info("RemoteConfig : fetch completed");
    auto& service = rt::RemoteConfigService::Service();
    if (service.lastFetchStatus() != rt::LastFetchStatus::Success) {
        SetData();
        return;
    }
    // The activation result is ignored: SetData runs for true and false alike.
    service.Activate([self = rt::RefOf(this)](bool) {
        if (auto* m = self.get()) m->SetData();
    });
}

void RemoteConfigManager::SetData() {
    if (IsFetchComplete) return;  // one publication per run
    // Set before the handlers run, so they see the values as ready and a nested SetData call
    // returns at once.
    IsFetchComplete = true;
    OnFetchComplete.Invoke();
    const std::string key = MoreGameLinkKey();
    const std::string link = GetString(key);
    rt::Log::Info("Key " + key + ": " + link);
    // Stored after the handlers have run, so during OnFetchComplete StaticClass does not have the
    // new link yet; an empty answer keeps the previous one.
    if (!link.empty()) StaticClass::SetMoreGameLink(link);
}

}  // namespace API::RemoteConfig
