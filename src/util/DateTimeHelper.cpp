/*
 * Turns time spans into English phrases by walking ascending thresholds, and finds the first day
 * of a week. The two phrase builders differ in clock, thresholds and wording: one compares with
 * UTC now in whole ticks, the other with local now in fractional minutes. In each chain the first
 * matching bound wins, so the tests must stay in ascending order.
 */
#include "util/DateTimeHelper.h"

#include <cmath>
#include <limits>

namespace Vornhale {

namespace {

using Ticks = DateTimeHelper::Ticks;

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerMinute = kTicksPerSecond * 60;
constexpr int64_t kTicksPerHour = kTicksPerMinute * 60;
constexpr int64_t kTicksPerDay = kTicksPerHour * 24;

Ticks ToTicks(DateTimeHelper::TimePoint t) {
    // Floor rounds towards the past on both sides of the epoch, where a plain cast would round
    // towards zero.
    return std::chrono::floor<Ticks>(t.time_since_epoch());
}

// Nearest whole number, a half going to the even neighbour; independent of the FPU mode.
double RoundHalfEven(double v) {
    // 2.5 becomes 2 and 3.5 becomes 4.
    const double f = std::floor(v);
    const double diff = v - f;
    if (diff > 0.5) return f + 1;
    if (diff < 0.5) return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1;
}

// Whole numbers written without decimals; a value beyond the 64-bit range saturates rather
// than wrapping.
std::string Whole(double v) {
    if (std::isnan(v)) return "0";
    // The bound sits just below 2^63, about 9.223e18, so the cast further down stays in range.
    if (v >= 9.2e18) return std::to_string(std::numeric_limits<int64_t>::max());
    if (v <= -9.2e18) return std::to_string(std::numeric_limits<int64_t>::min());
    return std::to_string(static_cast<int64_t>(v));
}

}  // namespace

std::string DateTimeHelper::GetFriendlyRelativeTime(TimePoint dateTime) {
    const Ticks now = ToTicks(rt::Calendar::UtcNow());
    const Ticks then = ToTicks(dateTime);
    if (now == then) return "Right Now!";
    const bool past = now >= then;
    // The span is a magnitude, so the divisions below cut towards zero without sign trouble: 59.9
    // seconds reads as 59.
    const int64_t span = past ? (now - then).count() : (then - now).count();
    const double s = static_cast<double>(span) / kTicksPerSecond;
    const int64_t seconds = span / kTicksPerSecond % 60;
    const int64_t minutes = span / kTicksPerMinute % 60;
    const int64_t hours = span / kTicksPerHour % 24;
    const int64_t days = span / kTicksPerDay;
    const auto n = [](int64_t v) { return std::to_string(v); };

    if (s < 60) {
        if (seconds == 1) return past ? "One Second Ago" : "in one second";
        return past ? n(seconds) + " Seconds Ago" : "in " + n(seconds) + " seconds";
    }
    if (s < 120) return past ? "A Minute Ago" : "In A Minute";
    if (s < 2700) return past ? n(minutes) + " Minutes Ago" : "In " + n(minutes) + " Minutes";
    if (s < 5400) return past ? "An Hour Ago" : "In An Hour";
    if (s < 86400) return past ? n(hours) + " Hours Ago" : "In " + n(hours) + " Hours";
    if (s < 172800) return past ? "Yesterday" : "Tomorrow";
    if (s < 2592000) return past ? n(days) + " Days Ago" : "In " + n(days) + " Days";
    // The limit is 360 days, so m runs from 1 to 11.
    if (s < 31104000) {
        const int64_t m = days / 30;
        if (m < 2) return past ? "One Month Ago" : "In One Month";
        return past ? n(m) + " Months Ago" : "In " + n(m) + " Months";
    }
    // From 360 to 364 days this is 0, which the test below folds into one year; two years begin at
    // 730 days.
    const int64_t y = days / 365;
    if (y < 2) return past ? "One Year Ago" : "In One Year";
    return past ? n(y) + " Years Ago" : "In " + n(y) + " Years";
}

std::string DateTimeHelper::ToRelativeDate(TimePoint input) {
    return ToRelativeDate(ToTicks(rt::Calendar::LocalNow()) - ToTicks(input));
}

std::string DateTimeHelper::ToRelativeDate(Ticks oSpan) {
    const double ticks = static_cast<double>(oSpan.count());
    double T = ticks / kTicksPerMinute;
    std::string suffix;
    if (T < 0) {
        // Only future spans pass through single precision, so one just under a bound can round
        // onto it: 1439.99999 becomes 1440 and reads as a day.
        T = static_cast<double>(static_cast<float>(std::fabs(T)));
        suffix = " from Now";
    }
    // Taken from the ticks rather than T, so they keep double precision for future spans too.
    const double totalHours = std::fabs(ticks / kTicksPerHour);
    const double totalDays = std::fabs(ticks / kTicksPerDay);
    std::string phrase;
    // Bounds are in minutes: 1440 is a day, 43200 thirty days, 525600 a 365-day year. Minutes and
    // hours are rounded, so 150 minutes gives "2 Hrs"; longer units are floored.
    if (T < 0.75) phrase = "Seconds";
    else if (T < 1.5) phrase = "1 Min";
    else if (T < 45) phrase = Whole(RoundHalfEven(T)) + " Min";
    else if (T < 90) phrase = "1 Hr";
    else if (T < 1440) phrase = Whole(RoundHalfEven(totalHours)) + " Hrs";
    else if (T < 2880) phrase = "1 Day";
    else if (T < 43200) phrase = Whole(std::floor(totalDays)) + " Days";
    else if (T < 86400) phrase = "a Month";
    else if (T < 525600) phrase = Whole(std::floor(totalDays / 30)) + " Months";
    else if (T < 1051200) phrase = "a Year";
    else phrase = Whole(std::floor(totalDays / 365)) + " Years";
    return phrase + suffix;
}

DateTimeHelper::TimePoint DateTimeHelper::StartOfWeek(TimePoint dt, std::chrono::weekday startOfWeek) {
    using namespace std::chrono;
    const sys_days day = floor<days>(dt);
    // Adding 7 keeps the difference from going negative: Sunday (0) with a Monday start (1) gives
    // 6 days back.
    const int diff = (static_cast<int>(weekday(day).c_encoding()) - static_cast<int>(startOfWeek.c_encoding()) + 7) % 7;
    return TimePoint(day - days(diff));
}

}  // namespace Vornhale
