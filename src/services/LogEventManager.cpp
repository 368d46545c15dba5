/*
 * Reports game happenings by building an event name from the arguments and passing it straight to
 * rt::AnalyticsSink; no event is queued or kept here. Settings come from a resource through
 * SceneSettings, and a component built from them applies its debug switch when it wakes. The first
 * component to wake claims the static Ins, and a later one has its duplicate root destroyed.
 */
#include "services/LogEventManager.h"

#include "runtime/services/AnalyticsSink.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "services/ServiceRoot.h"

namespace API::LogEvent {
LogEventManager::SceneSettings LogEventManager::SceneSettings::FromJson(const nlohmann::ordered_json& j) {
    SceneSettings s;
    // Anything but a JSON object gives the defaults: debug off, the other three switches on.
    if (!j.is_object()) return s;
    const std::pair<const char*, bool*> flags[] = {{"IsUseDebug", &s.IsUseDebug},
                                                   {"IsUseAnalytics", &s.IsUseAnalytics},
                                                   {"IsUseAttribution", &s.IsUseAttribution},
                                                   {"IsUseSocial", &s.IsUseSocial}};
    // A member that is absent or not a boolean leaves its default standing, so {"IsUseDebug": 1}
    // still gives false.
    for (const auto& [name, field] : flags)
        if (auto it = j.find(name); it != j.end() && it->is_boolean()) *field = it->get<bool>();
    return s;
}

LogEventManager::SceneSettings LogEventManager::SceneSettings::Load() {
    return FromJson(rt::Resources::LoadSettings("LogEventManagerSetting"));
}

void LogEventManager::Awake() {
    if (!Ins) {
        Ins = rt::RefOf(this);
        rt::DontDestroyOnLoad(gameObjectRef());  // keeps the whole root alive
    } else if (Ins.get() != this) {
        API::DestroyDuplicateRoot(*this, Ins.get());
    }
    rt::Log::SetEnabled(IsUseDebug);
}

void LogEventManager::LogAnalyticsEvent(const std::string& name) { rt::AnalyticsSink::LogEvent(name); }

void LogEventManager::OnAdShowLogEvent(const std::string& location, const std::string& type) {
    // Type "inter" at location "home" gives "show_applovin_inter_ads_at_home".
    rt::AnalyticsSink::LogEvent("show_applovin_" + type + "_ads_at_" + location);
}

void LogEventManager::OnAdClickLogEvent(const std::string& type, const std::string& networkName, int clickCount) {
    // The count is part of the name, so a third click is reported under another event name than
    // the second.
    rt::AnalyticsSink::LogEvent("click_" + networkName + "_" + type + "_ads_click_time_" + std::to_string(clickCount));
}

void LogEventManager::OnLevelStartLogEvent(const std::string& levelName) {
    rt::AnalyticsSink::LogEvent("level_" + levelName + "_start");
}

void LogEventManager::OnLevelCompleteLogEvent(const std::string& levelName, double playTime) {
    // The time goes in as a parameter rather than into the name, so all completions of one level
    // share one event name.
    rt::AnalyticsSink::LogEvent("level_" + levelName + "_complete", "play_time", playTime);
}

void LogEventManager::OnUseItemLog(const std::string& itemName, const std::string& levelName) {
    rt::AnalyticsSink::LogEvent("use_" + itemName + "_level_" + levelName);
}

void LogEventManager::OnMediationAdsRevenuePaid(const rt::AdInfo& info, const std::string& adFormat) {
    // The revenue is passed on as it comes, with no conversion, and is labelled as USD.
    rt::AnalyticsSink::LogEvent("ad_impression", {
                                                     {"ad_platform", std::string("AppLovin")},
                                                     {"ad_source", info.networkName},
                                                     {"ad_unit_name", info.adUnitId},
                                                     {"ad_format", adFormat},
                                                     {"currency", std::string("USD")},
                                                     {"value", info.revenue},
                                                 });
}

}  // namespace API::LogEvent
