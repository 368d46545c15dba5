#pragma once
// Date-time texts of stored dates. Stored dates are UTC and culture-independent: a text written
// on one machine reads back on every other.
#include <optional>
#include <string>
#include <string_view>

#include "runtime/time/Time.h"

namespace Vornhale {

class DateText {
public:
    using TimePoint = rt::Calendar::TimePoint;

    // The invariant form of stored date-times: "2024-03-05T07:08:09Z" (whole seconds, UTC).
    static std::string Format(TimePoint utc);
    // Reads the invariant form; none when the text is anything else.
    static std::optional<TimePoint> Parse(std::string_view text);

    // `utc` in a date library format (%Y, %m, %d, %H, %M, %S ...), whole seconds.
    static std::string FormatUtc(TimePoint utc, const char* format);
    // The whole text in exactly that format (fields at full width, nothing left over) as UTC.
    // Years outside 1900 to 2200 are refused: they are never real stored dates and could not be
    // held by the clock's time points.
    static std::optional<TimePoint> ParseExact(std::string_view text, const char* format);
};

}  // namespace Vornhale
