/*
 * Turns the local calendar date into holiday windows, numbers the levels of a data tree and builds
 * their paths, and reduces a version text to one comparable integer. The holiday answers read the
 * clock anew on each call and compare whole days, so the time of day plays no part. Level numbers
 * are written into the tree first and read back later, so the last level's number is meaningful
 * only after the numbering has run. Stored level numbers start at 0, while the episode and path
 * arithmetic counts from 1.
 */
#include "startup/DirectorServices.h"

#include "data/DataSetLoader.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>
#include <vector>

#include "data/Level.h"
#include "data/Package.h"
#include "data/Root.h"
#include "runtime/kernel/Log.h"

namespace {

using namespace std::chrono;
using TimePoint = DirectorServices::TimePoint;

TimePoint DateOf(year y, unsigned m, unsigned d) {
    return TimePoint(sys_days(year_month_day(y, month(m), day(d))));
}

year ThisYear() { return year_month_day(floor<days>(rt::Calendar::LocalNow())).year(); }

// Both ends are midnights and today is cut to midnight too, so the end day counts in full: at
// 18:00 on 26 December the Christmas test still compares 26 December with 26 December.
bool Within(TimePoint start, TimePoint end) {
    TimePoint today = DirectorServices::Today();
    return start <= today && today <= end;
}

// The last unlocked level of the last unlocked package; none when either has none.
std::shared_ptr<Data::Level> LastUnlockedLevel(const Data::Root& root) {
    // Neither loop stops at a locked entry, so a later unlocked one wins across a gap. Once the
    // package is chosen, earlier packages are not tried, even if it has no unlocked level.
    std::shared_ptr<Data::Package> lastPackage;
    if (root.packages)
        for (const auto& p : *root.packages)
            if (p && !p->record().locked) lastPackage = p;
    std::shared_ptr<Data::Level> last;
    if (lastPackage && lastPackage->levels)
        for (const auto& l : *lastPackage->levels)
            if (l && !l->record().locked) last = l;
    return last;
}

}  // namespace

TimePoint DirectorServices::Today() { return TimePoint(floor<days>(rt::Calendar::LocalNow())); }

TimePoint DirectorServices::GetChristmasStartDate() { return DateOf(ThisYear(), 11, 25); }
TimePoint DirectorServices::GetChristmasEndDate() { return DateOf(ThisYear(), 12, 26); }
TimePoint DirectorServices::GetValentineStartDate() { return DateOf(ThisYear(), 1, 15); }
TimePoint DirectorServices::GetValentineEndDate() { return DateOf(ThisYear(), 2, 15); }
bool DirectorServices::IsChristmas() { return Within(GetChristmasStartDate(), GetChristmasEndDate()); }
bool DirectorServices::IsValentine() { return Within(GetValentineStartDate(), GetValentineEndDate()); }
bool DirectorServices::IsHoliday() { return IsChristmas() || IsValentine(); }

TimePoint DirectorServices::GetHolidayStartDate() {
    if (IsChristmas()) return GetChristmasStartDate();
    if (IsValentine()) return GetValentineStartDate();
    return TimePoint{};
}

TimePoint DirectorServices::GetHolidayEndDate() {
    if (IsChristmas()) return GetChristmasEndDate();
    if (IsValentine()) return GetValentineEndDate();
    return TimePoint{};
}

TimePoint DirectorServices::GetNextSaturday() {
    TimePoint today = Today();
    weekday wd{floor<days>(today)};
    // Adding 7 keeps the unsigned difference from going below zero. Saturday encodes as 6:
    // Wednesday (3) gives 10 % 7 = 3 days, Sunday (0) gives 13 % 7 = 6, and Saturday itself gives
    // 0.
    unsigned ahead = (Saturday.c_encoding() + 7 - wd.c_encoding()) % 7;
    return today + days(ahead);
}

std::string DirectorServices::HolidayTag() {
    if (IsChristmas()) return "c";
    if (IsValentine()) return "v";
    return "";
}

// Numbers run on across packages: with 20 levels in the first, the second starts at 20. A null
// package keeps its index but adds no levels, while a null level slot still uses up its number.
void DirectorServices::InitLevelNumber(Data::Root& root) {
    if (!root.packages) return;
    int32_t counter = 0;
    auto& packages = *root.packages;
    for (size_t i = 0; i < packages.size(); ++i) {
        auto& p = packages[i];
        if (!p) continue;
        p->index = static_cast<int32_t>(i);
        int32_t count = 0;
        if (p->levels) {
            for (size_t j = 0; j < p->levels->size(); ++j)
                if (auto& l = (*p->levels)[j]) l->levelNumber = counter + static_cast<int32_t>(j);
            count = static_cast<int32_t>(p->levels->size());
        }
        counter += count;
    }
}

std::shared_ptr<Data::Level> DirectorServices::GetLastLevel(Data::Root& root) {
    auto last = LastUnlockedLevel(root);
    // The caller never gets null, but the fallback is a new level outside the tree, so changes to
    // it do not reach the data set.
    return last ? last : std::make_shared<Data::Level>();
}

int32_t DirectorServices::GetLastLevelNumber(Data::Root& root) {
    auto last = LastUnlockedLevel(root);
    return last ? last->levelNumber + 1 : 0;
}

int32_t DirectorServices::GetEpisodeNumber(int32_t globalLevelIndex) {
    // Subtracting 1 first keeps level 20 in episode 1 and puts 21 in episode 2; the 64-bit step
    // keeps the smallest int32 from overflowing.
    return static_cast<int32_t>((static_cast<int64_t>(globalLevelIndex) - 1) / 20 + 1);
}

int32_t DirectorServices::GetRelativeLevel(int32_t globalLevelIndex) {
    if (globalLevelIndex <= 20) return globalLevelIndex;
    // The last level of an episode leaves remainder 0 and must read as 20: 40 gives 20, 41 gives
    // 1.
    int32_t r = globalLevelIndex % 20;
    return r == 0 ? 20 : r;
}

// Level 45 lies in episode 3 as its fifth level, which gives "000_NORMAL/003_episode3/5".
std::string DirectorServices::GetLevelPathByLevel(int32_t levelIndex) {
    const int32_t episode = GetEpisodeNumber(levelIndex);
    // Three digits at least, after the sign: -1 gives "-001" (a plain {:03d} counts the sign as a
    // digit and gives "-01").
    const int64_t magnitude = episode < 0 ? -static_cast<int64_t>(episode) : episode;
    return fmt::format("000_NORMAL/{}{:03d}_episode{}/{}", episode < 0 ? "-" : "", magnitude, episode,
                       GetRelativeLevel(levelIndex));
}

int32_t DirectorServices::GetVersionScore(const std::string& versionText) {
    std::vector<std::string_view> parts;
    std::string_view rest(versionText);
    for (;;) {
        size_t dot = rest.find('.');
        parts.push_back(rest.substr(0, dot));
        if (dot == std::string_view::npos) break;
        rest = rest.substr(dot + 1);
    }
    if (parts.size() < 3) return -1;
    int64_t v[3];
    for (int i = 0; i < 3; ++i) {
        std::string_view p = parts[static_cast<size_t>(i)];
        // Surrounding white space and one leading sign read as a number too, as the
        // platform's integer parser accepts them.
        auto white = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
        while (!p.empty() && white(p.front())) p.remove_prefix(1);
        while (!p.empty() && white(p.back())) p.remove_suffix(1);
        // from_chars takes a minus but no plus, so the plus is dropped here; "+-5" keeps its plus
        // and therefore fails.
        if (p.size() > 1 && p.front() == '+' && p[1] != '-') p.remove_prefix(1);
        int32_t n = 0;
        auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), n);
        // The end pointer check rejects trailing text such as "7b", which from_chars would
        // otherwise read as 7.
        if (p.empty() || ec != std::errc() || ptr != p.data() + p.size()) return -1;
        v[i] = n;
    }
    int64_t score = v[0] * 10000 + v[1] * 100 + v[2];
    if (score > std::numeric_limits<int32_t>::max() || score < std::numeric_limits<int32_t>::min()) return -1;
    return static_cast<int32_t>(score);
}

void DirectorServices::OnMergeLevels(const std::shared_ptr<Data::Root>& target,
                                     const std::shared_ptr<Data::Root>& master) {
    DataSetLoader::MergeLevelsAs(target, master, "Director.OnMergeLevels");
}
