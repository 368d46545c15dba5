#pragma once
// The game's one analytics reporter: turns advert shows, clicks and paid impressions (and the
// test panel's level and item events) into events of the analytics service. When it wakes it
// switches the game's debug log on or off by its scene setting IsUseDebug (warnings and errors
// are always written).
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/services/AdMediation.h"
#include "runtime/kernel/Object.h"

namespace API::LogEvent {

class LogEventManager : public rt::Component {
    RT_COMPONENT(LogEventManager, rt::Component, "API.LogEvent.LogEventManager")
public:
    // Values of the scene data.
    struct SceneSettings {
        bool IsUseDebug = false;
        bool IsUseAnalytics = true;
        bool IsUseAttribution = true;
        bool IsUseSocial = true;
        static SceneSettings FromJson(const nlohmann::ordered_json& j);  // members present, by name
        static SceneSettings Load();  // the shipped resource "LogEventManagerSetting"
    };

    LogEventManager() = default;
    explicit LogEventManager(bool isUseDebug) : IsUseDebug(isUseDebug) {}
    explicit LogEventManager(const SceneSettings& s)
        : IsUseDebug(s.IsUseDebug),
          IsUseAnalytics(s.IsUseAnalytics),
          IsUseAttribution(s.IsUseAttribution),
          IsUseSocial(s.IsUseSocial) {}

    // The one live instance (none before the first wakes or after it is destroyed).
    static inline rt::Ref<LogEventManager> Ins;

    // Scene settings.
    bool IsUseDebug = false;
    // Switches of the analytics, attribution and social services; kept with the scene data,
    // read by nothing.
    bool IsUseAnalytics = true;
    bool IsUseAttribution = true;
    bool IsUseSocial = true;

    void LogAnalyticsEvent(const std::string& name);
    // "show_applovin_" + type + "_ads_at_" + location
    void OnAdShowLogEvent(const std::string& location, const std::string& type);
    // "click_" + network + "_" + type + "_ads_click_time_" + count
    void OnAdClickLogEvent(const std::string& type, const std::string& networkName, int clickCount);
    void OnLevelStartLogEvent(const std::string& levelName);
    void OnLevelCompleteLogEvent(const std::string& levelName, double playTime);
    void OnUseItemLog(const std::string& itemName, const std::string& levelName);
    // "ad_impression" with ad_platform, ad_source, ad_unit_name, ad_format, currency, value.
    void OnMediationAdsRevenuePaid(const rt::AdInfo& info, const std::string& adFormat);

protected:
    void Awake() override;
};

}  // namespace API::LogEvent
