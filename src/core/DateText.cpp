#include "core/DateText.h"

#include <sstream>

#include <date/date.h>

namespace Vornhale {
namespace {
constexpr const char* kInvariant = "%Y-%m-%dT%H:%M:%SZ";
}

std::string DateText::FormatUtc(TimePoint utc, const char* format) {
    return date::format(format, std::chrono::floor<std::chrono::seconds>(utc));
}

std::optional<DateText::TimePoint> DateText::ParseExact(std::string_view text, const char* format) {
    std::istringstream in{std::string(text)};
    date::sys_seconds tp;
    in >> date::parse(format, tp);
    if (in.fail()) return std::nullopt;
    const auto year = int(date::year_month_day(std::chrono::floor<date::days>(tp)).year());
    if (year < 1900 || year > 2200) return std::nullopt;
    TimePoint result = std::chrono::time_point_cast<TimePoint::duration>(tp);
    // Writing the value back must give the same text: this refuses short fields ("2024-3-5"),
    // trailing text and every other near miss the parser would accept.
    if (FormatUtc(result, format) != text) return std::nullopt;
    return result;
}

std::string DateText::Format(TimePoint utc) { return FormatUtc(utc, kInvariant); }

std::optional<DateText::TimePoint> DateText::Parse(std::string_view text) { return ParseExact(text, kInvariant); }

}  // namespace Vornhale
