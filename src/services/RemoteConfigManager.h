#pragma once
// The game's one remote-configuration client: registers the defaults of the three keys built
// from the advertising manager's remote key, fetches, activates and announces once per run
// (OnFetchComplete) that the values can be read. It keeps the more-games link it receives.
#include <string>

#include "runtime/kernel/Object.h"
#include "runtime/services/RemoteConfigService.h"
#include "runtime/kernel/ServiceEvent.h"

namespace API::RemoteConfig {

class RemoteConfigManager : public rt::Component {
    RT_COMPONENT(RemoteConfigManager, rt::Component, "API.RemoteConfig.RemoteConfigManager")
public:
    static inline rt::Ref<RemoteConfigManager> Ins;

    // Raised once per run when the values can be read; handlers run in subscription order.
    // A handler added after it was raised is not called: IsFetchComplete tells that the values
    // are ready.
    rt::ServiceEvent<> OnFetchComplete;
    bool IsFetchComplete = false;

    // Scene switch of the service; kept with the scene data, read by nothing.
    bool IsUseRemoteConfig = true;

    // The key of the advertising record (the advertising manager's remote key) and the two
    // keys built from it.
    static std::string BaseKey();
    static std::string MoreGameLinkKey() { return BaseKey() + "_more_game_link"; }
    static std::string NotificationSettingKey() { return BaseKey() + "_notification_setting"; }

    // The service's string value of `key` without carriage returns (empty when it has none).
    static std::string GetString(const std::string& key);

    void InitDefault();
    void FetchData();
    void FetchComplete();
    void SetData();
    // One more default; no effect once InitDefault has run.
    void SetDefault(const std::string& key, const std::string& value);
    const rt::RemoteConfigDefaults& defaults() const { return defaults_; }

protected:
    void Awake() override;

private:
    void OnDependencies(rt::DependencyStatus status);

    rt::RemoteConfigDefaults defaults_;
    bool defaultsSent_ = false;
};

}  // namespace API::RemoteConfig
