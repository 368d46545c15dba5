#include "ui/IncrementalUpdate.h"

#include <chrono>
#include <cstdint>
#include <limits>

#include <date/date.h>

#include "core/DateText.h"
#include "core/Profile.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"

namespace {

constexpr const char* kInstalled = "installed";

date::sys_days DayOf(rt::Calendar::TimePoint t) { return std::chrono::floor<date::days>(t); }

}  // namespace

int IncrementalUpdate::GetSeedIdx(int index) {
    const std::string adid = Vornhale::Profile::ADID();
    int64_t sum = 0;
    for (unsigned char c : adid) {
        if (c < 0x80)
            sum += c;
        else if (c >= 0xF0)
            sum += 2 * '?';  // a character outside the first plane is two units, each one '?'
        else if (c >= 0xC0)
            sum += '?';
        // continuation bytes belong to the character already counted
    }
    if (index == 0) return sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(sum);
    return static_cast<int>(sum % index);
}

bool IncrementalUpdate::IsActive(const std::string& id, int days) {
    const auto now = rt::Calendar::UtcNow();
    std::optional<rt::Calendar::TimePoint> start;
    if (rt::Store::HasKey(id)) start = Vornhale::DateText::Parse(rt::Store::GetString(id));
    if (!start) {
        // Without a readable install date the install counts as made today.
        bool installedToday = true;
        if (rt::Store::HasKey(kInstalled))
            if (auto installed = Vornhale::DateText::Parse(rt::Store::GetString(kInstalled)))
                installedToday = DayOf(*installed) == DayOf(now);
        // The start is UTC, like the date it is compared with.
        start = installedToday ? now : now + date::days(GetSeedIdx(days));
        rt::Store::SetString(id, Vornhale::DateText::Format(*start));
    }
    const auto d = (DayOf(*start) - DayOf(now)).count();
    return d <= 0;
}
