#pragma once
// What the reminder registry asks of the device's local notifications, and the back end every
// build uses: it records what is scheduled and logs each call. A desktop notification would not
// fire while the game is closed, so it would not be the real thing either.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/time/Time.h"

class AlarmBackend {
public:
    using TimePoint = rt::Calendar::TimePoint;  // UTC
    virtual ~AlarmBackend() = default;
    // Schedules notification `index` at `utc` (replacing one of the same id).
    virtual void Register(int32_t index, const std::string& title, const std::string& message, TimePoint utc) = 0;
    // Cancels the scheduled notification `index` (none scheduled: nothing happens).
    virtual void Unregister(int32_t index) = 0;
    // Removes the notifications on show.
    virtual void AllUnregister() = 0;
};

class RecordingAlarmBackend : public AlarmBackend {
public:
    struct Notification {
        int32_t index = 0;
        std::string title;
        std::string message;
        TimePoint utc{};
    };

    void Register(int32_t index, const std::string& title, const std::string& message, TimePoint utc) override;
    void Unregister(int32_t index) override;
    void AllUnregister() override;

    // What is scheduled now, by id.
    std::vector<Notification> List() const;
    int registrations() const { return registrations_; }
    int cancels() const { return cancels_; }

private:
    std::map<int32_t, Notification> scheduled_;
    int registrations_ = 0;
    int cancels_ = 0;
};
