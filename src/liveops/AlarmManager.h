#pragma once
// A second daily reminder schedule whose times and texts come from remote configuration (the
// advertising base key + "_notification_setting"), kept under "AlarmSetting". It shares the
// reminder registry with the main schedule, and each of them starts with a full cancel.
#include <optional>
#include <string>
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/time/Time.h"

struct NotificationSetting {
    std::string NotificationString;
    int32_t Hour = 0;
    int32_t Minute = 0;
};

struct ListNotificationSetting {
    std::vector<NotificationSetting> settings;

    // {"settings":[{"NotificationString": ..., "Hour": ..., "Minute": ...}, ...]}
    std::string ToJson() const;
    // None when the text is no such object (a member of the wrong type included).
    static std::optional<ListNotificationSetting> FromJson(const std::string& text);
};

class AlarmManager : public rt::Component {
    RT_COMPONENT(AlarmManager, rt::Component, "AlarmManager")
public:
    using TimePoint = rt::Calendar::TimePoint;
    static constexpr const char* SETTING_KEY = "AlarmSetting";

    static inline rt::Ref<AlarmManager> Ins;

    ListNotificationSetting NotificationSettings;

    // Reads the settings (remote, else stored, else the scene's), then cancels every reminder
    // and schedules the daily ones. An unreadable text keeps the schedule as it is.
    void OnServicesInitComplete();
    // Cancels every reminder and schedules the daily ones of NotificationSettings.
    void RegisterAlarm();
    void RegisterDailyAlarm();
    // hour:minute:00 on the date of now + days.
    static TimePoint GetFireTickAfterDays(int days, int32_t hour, int32_t minute);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    int subscription_ = 0;
};
