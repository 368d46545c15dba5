/*
 * Plays the device's notifications by keeping a map from id to notification and logging each call.
 */
#include "liveops/AlarmBackend.h"

#include <fmt/format.h>

#include "core/DateText.h"
#include "runtime/kernel/Log.h"

void RecordingAlarmBackend::Register(int32_t index, const std::string& title, const std::string& message,
                                     TimePoint utc) {
    scheduled_[index] = Notification{index, title, message, utc};
    ++registrations_;
    rt::Log::Info(fmt::format("Alarm : notification {} scheduled at {} \"{}\" \"{}\"", index,
                              Vornhale::DateText::Format(utc), title, message));
}

void RecordingAlarmBackend::Unregister(int32_t index) {
    // Counts calls, so a cancel that finds nothing scheduled still raises the figure.
    ++cancels_;
    const bool had = scheduled_.erase(index) > 0;
    rt::Log::Info(fmt::format("Alarm : notification {} cancelled{}", index, had ? "" : " (none scheduled)"));
}

// Concerns only notifications on show, so scheduled_ stays as it is; Alarm cancels those by id
// beforehand.
void RecordingAlarmBackend::AllUnregister() { rt::Log::Info("Alarm : notifications on show removed"); }

std::vector<RecordingAlarmBackend::Notification> RecordingAlarmBackend::List() const {
    std::vector<Notification> out;
    out.reserve(scheduled_.size());
    for (const auto& [index, n] : scheduled_) out.push_back(n);
    return out;
}
