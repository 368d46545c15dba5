/*
 * Schedules a month of daily reminders from a list of texts and times that can come from the
 * remote configuration, the store or the component itself. Start waits for the configuration's
 * fetch to complete; the handler then picks the list and rebuilds the whole schedule through
 * Alarm. A list that can't be read ends the handler before the rebuild, so the earlier schedule
 * stays in place.
 */
#include "liveops/AlarmManager.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "liveops/Alarm.h"
#include "liveops/MarrowdaleAlarm.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "services/RemoteConfigManager.h"
#include "services/ServiceRoot.h"

namespace {

using namespace std::chrono;

bool ReadString(const nlohmann::json& o, const char* name, std::string& out) {
    if (!o.contains(name)) return true;  // a member left out keeps its default
    if (!o[name].is_string()) return false;
    out = o[name].get<std::string>();
    return true;
}

// False means a wrong type or a number out of range; an absent member is fine and keeps the
// default.
bool ReadInt(const nlohmann::json& o, const char* name, int32_t& out) {
    if (!o.contains(name)) return true;
    const auto& v = o[name];
    if (!v.is_number_integer()) return false;
    const auto n = v.get<int64_t>();
    // The number is read as 64 bits first, so 3000000000 is refused here instead of wrapping to a
    // negative value.
    if (n < INT32_MIN || n > INT32_MAX) return false;
    out = static_cast<int32_t>(n);
    return true;
}

}  // namespace

std::string ListNotificationSetting::ToJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& s : settings) {
        nlohmann::ordered_json o;
        o["NotificationString"] = s.NotificationString;
        o["Hour"] = s.Hour;
        o["Minute"] = s.Minute;
        list.push_back(std::move(o));
    }
    nlohmann::ordered_json out;
    out["settings"] = std::move(list);
    return out.dump();
}

// All or nothing: one malformed entry rejects the whole text. An object without "settings" is
// valid and gives an empty list, which is not the same as nullopt.
std::optional<ListNotificationSetting> ListNotificationSetting::FromJson(const std::string& text) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    ListNotificationSetting out;
    if (!j.contains("settings")) return out;
    if (!j["settings"].is_array()) return std::nullopt;
    for (const auto& o : j["settings"]) {
        if (!o.is_object()) return std::nullopt;
        NotificationSetting s;
        if (!ReadString(o, "NotificationString", s.NotificationString) || !ReadInt(o, "Hour", s.Hour) ||
            !ReadInt(o, "Minute", s.Minute))
            return std::nullopt;
        out.settings.push_back(std::move(s));
    }
    return out;
}

void AlarmManager::Awake() {
    // The first instance keeps Ins; a later one has itself removed and must not go on to the lines
    // below.
    if (Ins && Ins.get() != this) {
        API::DestroyDuplicateRoot(*this, Ins.get());
        return;
    }
    Ins = rt::RefOf(this);
    rt::DontDestroyOnLoad(gameObjectRef());
}

void AlarmManager::Start() {
    auto config = API::RemoteConfig::RemoteConfigManager::Ins;
    if (!config) {
        rt::Log::Warning("AlarmManager : no remote configuration; the remote daily reminders stay off");
        return;
    }
    // The handler checks its reference on each call instead of using a bare this, so it does
    // nothing once the component is gone.
    subscription_ = config->OnFetchComplete.Add([self = rt::RefOf(this)] {
        if (auto* m = self.get()) m->OnServicesInitComplete();
    });
}

void AlarmManager::OnDestroy() {
    // Zero means Start never subscribed. The configuration may also have gone first, so it is
    // looked up again.
    if (subscription_)
        if (auto config = API::RemoteConfig::RemoteConfigManager::Ins) config->OnFetchComplete.Remove(subscription_);
    subscription_ = 0;
    // A duplicate being destroyed must not clear the surviving instance's entry.
    if (Ins.get() == this) Ins = {};
}

void AlarmManager::OnServicesInitComplete() {
    using API::RemoteConfig::RemoteConfigManager;
    const std::string key = RemoteConfigManager::NotificationSettingKey();
    const std::string value = RemoteConfigManager::GetString(key);
    rt::Log::Info("Key " + key + ": " + value);
    // A remote "O" hands the choice to the store; any other value is read as a list and replaces
    // the stored one.
    if (value == "O") {
        // The default makes an absent key behave like a stored "O": the component's own settings
        // are then written and used.
        const std::string stored = rt::Store::GetString(SETTING_KEY, "O");
        if (stored == "O") {
            rt::Store::SetString(SETTING_KEY, NotificationSettings.ToJson());
        } else {
            auto read = ListNotificationSetting::FromJson(stored);
            if (!read) {
                rt::Log::Error("AlarmManager : unreadable stored " + std::string(SETTING_KEY) +
                               "; the reminders stay as they are");
                return;
            }
            NotificationSettings = std::move(*read);
        }
    } else {
        auto read = ListNotificationSetting::FromJson(value);
        if (!read) {
            rt::Log::Error("AlarmManager : unreadable remote " + key + "; the reminders stay as they are");
            return;
        }
        NotificationSettings = std::move(*read);
        // Stored only after it has been read successfully, so unreadable remote text can't replace
        // a good stored list.
        rt::Store::SetString(SETTING_KEY, value);
    }
    RegisterAlarm();
}

void AlarmManager::RegisterAlarm() {
    // Alarm saves the store for each reminder it registers, so the batch is held over the whole
    // rebuild.
    rt::Store::Batch batch;
    // This clears reminders registered under other keys as well, not just the daily ones.
    Alarm::AllUnregister();
    RegisterDailyAlarm();
}

AlarmManager::TimePoint AlarmManager::GetFireTickAfterDays(int d, int32_t hour, int32_t minute) {
    // Cuts to local midnight of the target day before adding the time. At 15:20 on the 3rd, d = 1
    // with 9 and 30 gives 09:30 on the 4th.
    return TimePoint(floor<days>(rt::Calendar::LocalNow() + days(d))) + hours(hour) + minutes(minute);
}

void AlarmManager::RegisterDailyAlarm() {
    // The product's name heads every reminder.
    const std::string title = Liveops::MarrowdaleAlarm::TITLE;
    const auto& list = NotificationSettings.settings;
    // Day 0 is today, so there are 31 days. A time already past today is refused by
    // Alarm::Register: at 15:20, a 09:30 reminder is scheduled for days 1 to 30 only.
    for (int day = 0; day <= 30; ++day)
        for (size_t i = 0; i < list.size(); ++i) {
            const NotificationSetting& s = list[i];
            const std::string text =
                i % 2 == 0 ? "⭐ " + s.NotificationString + " ⭐" : "⏰ " + s.NotificationString + " ⏰";
            // The key holds day, hour and minute but not the text, so of two settings at the same
            // time the later in the list replaces the earlier.
            Alarm::Register(
                "DailyAlarm_" + std::to_string(day) + "_" + std::to_string(s.Hour) + "_" + std::to_string(s.Minute),
                title, text, GetFireTickAfterDays(day, s.Hour, s.Minute));
        }
}
