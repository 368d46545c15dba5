#pragma once
// Short English phrases for a time relative to now ("5 Minutes Ago", "In 3 Days",
// "2 Hrs from Now") and the start of a week. The texts are fixed English, not localised.
#include <chrono>
#include <cstdint>
#include <ratio>
#include <string>

#include "runtime/time/Time.h"

namespace Vornhale {

class DateTimeHelper {
public:
    using TimePoint = rt::Calendar::TimePoint;
    // Spans are counted in 100 ns ticks, positive for the past.
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;

    // Phrase for `dateTime` (UTC) relative to the calendar clock's UTC now.
    static std::string GetFriendlyRelativeTime(TimePoint dateTime);
    // Phrase for the span from `input` (a local wall-clock time) to the calendar's local now.
    static std::string ToRelativeDate(TimePoint input);
    // Phrase for a span; a negative span lies in the future.
    static std::string ToRelativeDate(Ticks oSpan);
    // Midnight at the start of the week that holds `dt`, weeks starting on `startOfWeek`.
    static TimePoint StartOfWeek(TimePoint dt, std::chrono::weekday startOfWeek);
};

}  // namespace Vornhale
