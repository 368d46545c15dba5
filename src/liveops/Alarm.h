#pragma once
// The reminder registry: each reminder key gets a notification id (the lowest free one), the
// scheduled notifications are kept in the store under "Alarm" (a JSON array, dates in UTC) and
// the id of each key under "ALARM_" + key. The device's side is an AlarmBackend.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "liveops/AlarmBackend.h"
#include "runtime/time/Time.h"

class Alarm {
public:
    using TimePoint = rt::Calendar::TimePoint;

    struct Entry {
        int32_t index = 0;
        std::string title;
        std::string msg;
        TimePoint date{};  // UTC
    };

    static constexpr const char* PREFIX = "ALARM_";
    static constexpr const char* LIST_KEY = "Alarm";

    // Schedules `key` at the local time `time` when that lies ahead; false (nothing changed,
    // the key's record untouched) otherwise.
    static bool Register(const std::string& key, const std::string& title, const std::string& message, TimePoint time);
    // Schedules `key` `ahead` from now: cancels the key's previous reminder, takes the lowest
    // free id, records it under "ALARM_" + key and saves the store.
    static void Register(const std::string& key, const std::string& title, const std::string& message,
                         std::chrono::system_clock::duration ahead);
    static void Unregister(const std::string& key);
    // Cancels every entry, removes the notifications on show, empties the list and deletes every
    // "ALARM_" record (ids start again from 0, and no record may point at a later reminder).
    static void AllUnregister();
    static int32_t AlarmCount();
    static const std::vector<Entry>& entrys();

    // The device's notifications; by default a RecordingAlarmBackend.
    static AlarmBackend& Backend();
    static void SetBackend(std::shared_ptr<AlarmBackend> backend);

    // "Alarm"'s JSON text of a list, and back (unreadable members are logged and skipped).
    static std::string ToJson(const std::vector<Entry>& list);
    static std::vector<Entry> FromJson(const std::string& text);

    // Forgets the loaded list and the back end (registered with rt::Resets).
    static void Reset();

private:
    static std::vector<Entry>& List();
    static int32_t RegisterInternal(const std::string& title, const std::string& message, TimePoint utc);
    static void UnregisterInternal(int32_t index);
    static void StoreList();
};
