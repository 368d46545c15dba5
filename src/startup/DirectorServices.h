#pragma once
// The director's static answers: holiday windows, level numbering and paths, version scores.
// They hold no state; the director component (Director.h) forwards to them.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/time/Time.h"

namespace Data {
class Root;
class Level;
}  // namespace Data

class DirectorServices {
public:
    using TimePoint = rt::Calendar::TimePoint;  // local wall-clock dates on the system clock's scale

    // Holiday windows of this year (local dates at midnight), both end days included.
    static TimePoint GetChristmasStartDate();
    static TimePoint GetChristmasEndDate();
    static TimePoint GetValentineStartDate();
    static TimePoint GetValentineEndDate();
    static bool IsChristmas();
    static bool IsValentine();
    static bool IsHoliday();
    // The open window's start or end; 1970-01-01 00:00:00 outside both.
    static TimePoint GetHolidayStartDate();
    static TimePoint GetHolidayEndDate();
    // Today on a Saturday, else the coming Saturday.
    static TimePoint GetNextSaturday();
    // "c" in the Christmas window, "v" in the Valentine window, else empty.
    static std::string HolidayTag();
    static TimePoint Today();  // the local date at midnight

    // Levels.
    static void InitLevelNumber(Data::Root& root);
    static std::shared_ptr<Data::Level> GetLastLevel(Data::Root& root);
    static int32_t GetLastLevelNumber(Data::Root& root);
    static int32_t GetEpisodeNumber(int32_t globalLevelIndex);
    static int32_t GetRelativeLevel(int32_t globalLevelIndex);
    static std::string GetLevelPathByLevel(int32_t levelIndex);

    // a.b.c -> a * 10000 + b * 100 + c, computed without overflow; -1 when unreadable or too big.
    static int32_t GetVersionScore(const std::string& versionText);

    // Places the data set's levels into the master set at their positions. A data set that is
    // larger than the master never writes past the master's extent (logged); the data set's
    // empty level slots keep the master's level. The loader's own merge, under this name.
    static void OnMergeLevels(const std::shared_ptr<Data::Root>& target, const std::shared_ptr<Data::Root>& master);
};
