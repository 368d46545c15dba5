/*
 * Runs a weekly challenge of five already cleared levels, drawn at random and kept as one text
 * record in the store. Init decides whether the challenge is open, works out the week number and
 * then loads the stored week or draws a new one. The static members are the working copy, and the
 * record is what survives a restart, so changes to a slot go to both. Year and week number in the
 * record tell whether it still belongs to the current week. The dates and the week number derive
 * from the shared saturday value, which has to be set before a record is compared or drawn.
 */
#include "challenge/ChallengeHelper.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <string_view>

#include "data/DataContainer.h"
#include "data/Package.h"
#include "data/Root.h"
#include "liveops/QuestHelper.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/store/Store.h"
#include "startup/Director.h"
#include "util/VHTool.h"

namespace {

using namespace std::chrono;
using TimePoint = ChallengeHelper::TimePoint;
using LevelPtr = ChallengeHelper::LevelPtr;

// Ten fields split by slashes: year, week, reward taken, pattern, booster code, then five slots of
// package, position and state. Year 0 matches no current week, so a player without a record gets a
// new draw.
constexpr const char* kEmptyRecord = "0/0/0/0/0/0,0,0/0,0,0/0,0,0/0,0,0/0,0,0";
constexpr size_t kFieldCount = 10;
constexpr size_t kSlotCount = 5;
constexpr size_t kFirstSlotField = 5;  // fields 6..10, 0-based
// A package of the level data holds this many levels; the record names a package by
// levelNumber / kPackageSize.
constexpr int32_t kPackageSize = 20;
// Up to this last unlocked level the challenge stays closed.
constexpr int32_t kLastClosedLevel = 60;
// Compared with whole hours, rounded down: with 14 h 59 min left the first challenge stays closed,
// with exactly 15 h it opens.
constexpr int32_t kFirstShowHoursLeft = 15;
constexpr int32_t kFirstClass = 1, kLastClass = 5;

// The booster codes a week may pay and their weights in per cent, in the order they are summed.
constexpr std::array<std::pair<int32_t, int32_t>, 4> kBoosters{{{8, 33}, {7, 25}, {5, 25}, {12, 17}}};

// A replacement source of random numbers, set through SetRandom. While it is empty, Random uses
// VHTool::Rand.
std::function<int32_t(int32_t)>& Draw() {
    static std::function<int32_t(int32_t)> draw;
    return draw;
}

// A number in [0, n).
int32_t Random(int32_t n) {
    if (n <= 1) return 0;
    const int32_t r = Draw() ? Draw()(n) : VHCommon::VHTool::Rand(0, n);
    // Folds whatever the source returns into the range, negative numbers included: for n = 3 and r
    // = -1 the remainder is -1, plus 3 is 2, and the result is 2. Callers can therefore use it as
    // an index unchecked.
    return ((r % n) + n) % n;
}

year_month_day DateOf(TimePoint t) { return year_month_day(floor<days>(t)); }
int32_t YearOf(TimePoint t) { return static_cast<int32_t>(DateOf(t).year()); }
// Counts from 1, so 1 January is day 1; the time of day is cut off first.
int32_t DayOfYear(TimePoint t) {
    const sys_days first = sys_days(DateOf(t).year() / January / 1);
    return static_cast<int32_t>((floor<days>(t) - first).count()) + 1;
}

bool ParseInt(std::string_view text, int32_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    // The whole text must be a number, so an empty text, "12a" or "+5" is refused. A refused text
    // may still have changed out, as "12a" leaves 12 there, so callers must go by the result.
    return !text.empty() && ec == std::errc() && p == end;
}

// Keeps empty parts, so Join restores the exact text and field positions never shift: "a//b" gives
// three parts. An empty text gives one empty part, so the result is never empty.
std::vector<std::string> Split(std::string_view text, char sep) {
    std::vector<std::string> parts;
    for (;;) {
        const size_t at = text.find(sep);
        parts.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::string Join(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += sep;
        out += parts[i];
    }
    return out;
}

std::string Record() { return rt::Store::GetString(ChallengeHelper::weekdaysQuestRewardKey, kEmptyRecord); }
std::vector<std::string> RecordFields() { return Split(Record(), '/'); }

// Writes the text without saving the store. Callers save afterwards, which lets one save cover the
// record and the fail count.
void StoreRecord(const std::vector<std::string>& fields) {
    rt::Store::SetString(ChallengeHelper::weekdaysQuestRewardKey, Join(fields, '/'));
}

// A field of the stored record as a number, or `fallback`.
int32_t RecordNumber(size_t field, int32_t fallback) {
    const auto fields = RecordFields();
    int32_t v = 0;
    return field < fields.size() && ParseInt(fields[field], v) ? v : fallback;
}

std::string SlotText(const Data::Level& level, CHALLENGELEVEL_STATE state) {
    // LevelAt has to find the same level again from this text: levelNumber 47 gives package 47 /
    // 20 = 2, and num is read back as the 0-based position inside that package.
    return std::to_string(level.levelNumber / kPackageSize) + "," + std::to_string(level.num) + "," +
           std::to_string(static_cast<int32_t>(state));
}

bool IsBoosterCode(int32_t code) {
    return std::any_of(kBoosters.begin(), kBoosters.end(), [code](const auto& b) { return b.first == code; });
}

// The level at position n of package p of the loaded level data, or null.
LevelPtr LevelAt(int32_t p, int32_t n) {
    const auto root = DataContainer::Data();
    if (!root || !root->packages || p < 0 || p >= static_cast<int32_t>(root->packages->size())) return nullptr;
    const auto& package = (*root->packages)[static_cast<size_t>(p)];
    if (!package || !package->levels || n < 0 || n >= static_cast<int32_t>(package->levels->size())) return nullptr;
    return (*package->levels)[static_cast<size_t>(n)];
}

bool Contains(const ChallengeHelper::SlotMap& slots, const LevelPtr& level) {
    // Compares pointers, which works because pools and stored slots both take their levels from
    // the loaded data.
    return std::any_of(slots.begin(), slots.end(), [&](const auto& s) { return s.first == level; });
}

// The week's slots from a record of this week, or nothing when a slot does not resolve to a
// level of the loaded data (a data set with fewer levels, or text no game wrote).
bool LoadSlots(const std::vector<std::string>& fields, ChallengeHelper::SlotMap& out) {
    // Expects exactly ten fields, which IsRecordOfThisWeek has checked. On failure out may already
    // hold some slots, so the caller passes a temporary and takes it over only on success.
    int32_t pattern = 0, code = 0;
    if (!ParseInt(fields[3], pattern) || pattern < 0 || pattern > 2) return false;
    if (!ParseInt(fields[4], code) || !IsBoosterCode(code)) return false;
    for (size_t i = 0; i < kSlotCount; ++i) {
        const auto parts = Split(fields[kFirstSlotField + i], ',');
        int32_t p = 0, n = 0, s = 0;
        if (parts.size() != 3 || !ParseInt(parts[0], p) || !ParseInt(parts[1], n) || !ParseInt(parts[2], s))
            return false;
        // The number comes from stored text and is checked before the cast, so that no value
        // outside the enum's range gets into a slot.
        if (s < static_cast<int32_t>(CHALLENGELEVEL_STATE::LOCK) ||
            s > static_cast<int32_t>(CHALLENGELEVEL_STATE::CLEAR))
            return false;
        LevelPtr level = LevelAt(p, n);
        // Two slots of one level would make the week's order ambiguous.
        if (!level || Contains(out, level)) return false;
        out.emplace_back(std::move(level), static_cast<CHALLENGELEVEL_STATE>(s));
    }
    return true;
}

bool IsRecordOfThisWeek(const std::vector<std::string>& fields) {
    int32_t year = 0, week = 0;
    // The field count is tested first, because the two reads behind it index without a check. The
    // current saturday and weeks must be set before the call.
    return fields.size() == kFieldCount && ParseInt(fields[0], year) && ParseInt(fields[1], week) &&
           year == YearOf(ChallengeHelper::saturday) && week == ChallengeHelper::weeks;
}

void InitLevelsForDifficulty() {
    auto& pools = ChallengeHelper::levelsForDifficulty;
    if (!pools.empty()) return;
    for (int32_t c = kFirstClass; c <= kLastClass; ++c) {
        pools[c];
        rt::Log::Info("AddLevelsForDifficulty");
    }
    const auto root = DataContainer::Data();
    if (!root || !root->packages) return;
    for (const auto& package : *root->packages) {
        // Progress is taken to run in order: the first locked package ends the search, while the
        // first uncleared level below ends only its own package.
        if (!package || package->record().locked) break;
        if (!package->levels) continue;
        for (const auto& level : *package->levels) {
            if (!level || !level->record().isClear) break;
            // A level whose d lies outside 1 to 5 belongs to no pool and can never be drawn.
            if (level->d >= kFirstClass && level->d <= kLastClass) pools[level->d].push_back(level);
        }
    }
}

const std::vector<int32_t>& GetDifficulty(int32_t pattern) {
    auto& d = ChallengeHelper::difficulties;
    // Each row gives the class for slots 0 to 4, so pattern 2 asks for classes 1, 2, 4, 3 and 5 in
    // that order. The returned reference stays valid until Reset clears the table.
    if (d.empty()) {
        d[0] = {1, 1, 2, 2, 3};
        d[1] = {1, 2, 3, 2, 4};
        d[2] = {1, 2, 4, 3, 5};
    }
    return d[std::clamp(pattern, 0, 2)];
}

int32_t GetRandomDifficultyIndex() {
    const int32_t last = Director::GetLastLevelNumber();
    // Up to level 120 only pattern 0 is possible, from 121 to 180 pattern 0 or 1, and above that
    // all three.
    if (last <= 120) return 0;
    return Random(last <= 180 ? 2 : 3);
}

int32_t GetRewardItemType() {
    // The running sums are 33, 58, 83 and 100, and the first one above r wins: r = 60 passes 33
    // and 58 and stops at 83, giving code 5. As the weights add up to 100, the return after the
    // loop is only a fallback.
    const int32_t r = Random(100);
    int32_t sum = 0;
    for (const auto& [code, weight] : kBoosters) {
        sum += weight;
        if (r < sum) return code;
    }
    return kBoosters.back().first;
}

// A new week: every slot LOCK, the reward not taken, no failed run. When a class of the pattern
// has too few cleared levels left the week stays undrawn (false) and nothing is stored.
// `rewardTaken` carries a taken reward into a week redrawn in the same week, so that a damaged
// record can never pay the week's reward a second time.
bool DrawWeek(bool rewardTaken = false) {
    InitLevelsForDifficulty();
    // The order of draws is pattern, booster, then one level for each slot. A source set through
    // SetRandom is asked in this order, but not at all when there is only one choice.
    const int32_t pattern = GetRandomDifficultyIndex();
    const int32_t code = GetRewardItemType();
    const std::vector<int32_t>& classes = GetDifficulty(pattern);
    std::string text = std::to_string(YearOf(ChallengeHelper::saturday)) + "/" +
                       std::to_string(ChallengeHelper::weeks) + (rewardTaken ? "/1/" : "/0/") +
                       std::to_string(pattern) + "/" + std::to_string(code) + "/";
    ChallengeHelper::SlotMap slots;
    for (size_t i = 0; i < kSlotCount; ++i) {
        const std::vector<LevelPtr>& pool = ChallengeHelper::levelsForDifficulty[classes[i]];
        // A pattern may name a class twice, as pattern 0 does with 1, 1, 2, 2, 3. Leaving out
        // levels already taken keeps the five distinct, which LoadSlots insists on when it reads
        // the record back.
        std::vector<size_t> free;
        for (size_t k = 0; k < pool.size(); ++k)
            if (!Contains(slots, pool[k])) free.push_back(k);
        if (free.empty()) {
            rt::Log::Warning("ChallengeHelper : no cleared level of class " + std::to_string(classes[i]) +
                             " is left for slot " + std::to_string(i) + "; no challenge this time");
            return false;
        }
        const size_t at = free[static_cast<size_t>(Random(static_cast<int32_t>(free.size())))];
        rt::Log::Info("TestChallenge" + std::to_string(pool.size()) + " " + std::to_string(at));
        slots.emplace_back(pool[at], CHALLENGELEVEL_STATE::LOCK);
        text += SlotText(*pool[at], CHALLENGELEVEL_STATE::LOCK);
        if (i + 1 < kSlotCount) text += "/";
    }
    // Shared state and store change only now that all five slots are filled, so a failed draw
    // leaves no half-made week behind.
    ChallengeHelper::weekdaysLevels = std::move(slots);
    ChallengeHelper::hasWeekdaysLevels = true;
    ChallengeHelper::isNewWeekdaysQuest = true;
    ChallengeHelper::weekdaysQuestFailCount = 0;
    rt::Store::SetInt(ChallengeHelper::weekdaysQuestFailCountKey, 0);
    rt::Store::SetString(ChallengeHelper::weekdaysQuestRewardKey, text);
    rt::Store::Save();
    return true;
}

// Loads this week's record or draws a new week; false when the week stays undrawn.
bool SetWeekdaysLevels() {
    // Cleared first, so that after a failed draw no slots of an earlier week remain in memory and
    // the next Init tries again.
    ChallengeHelper::weekdaysLevels.clear();
    ChallengeHelper::hasWeekdaysLevels = false;
    const auto fields = RecordFields();
    if (IsRecordOfThisWeek(fields)) {
        ChallengeHelper::SlotMap slots;
        if (LoadSlots(fields, slots)) {
            ChallengeHelper::weekdaysLevels = std::move(slots);
            ChallengeHelper::hasWeekdaysLevels = true;
            ChallengeHelper::weekdaysQuestFailCount = rt::Store::GetInt(ChallengeHelper::weekdaysQuestFailCountKey, 0);
            return true;
        }
        rt::Log::Warning("ChallengeHelper : the stored week \"" + Record() + "\" names levels the data set does not " +
                         "have; drawing a new week");
        return DrawWeek(fields.size() > 2 && fields[2] == "1");
    }
    return DrawWeek();
}

[[maybe_unused]] const bool kReset = rt::Resets::Add("ChallengeHelper", [] { ChallengeHelper::Reset(); });

}  // namespace

// --- the window --------------------------------------------------------------------------------

bool ChallengeHelper::IsShowWeekdaysQuest() {
    if (Director::GetLastLevelNumber() <= kLastClosedLevel) return false;
    // Must be set before the two dates are asked for, since both are computed from it.
    saturday = QuestHelper::GetThisSaturday();
    const TimePoint start = GetWeekdaysStartDate();
    const TimePoint end = GetWeekdaysEndDate();
    const TimePoint now = rt::Calendar::LocalNow();
    rt::Log::Info(std::string("TestChallenge") + (start <= now ? "True" : "False") + " " +
                  (now < end ? "True" : "False"));
    // The start belongs to the window and the end does not. From 3 days 6 hours to 7 days after
    // saturday, the window lasts 90 hours.
    if (!(start <= now && now < end)) return false;
    rt::Log::Info("RunHere");
    // The hours limit applies only until the challenge has opened once. This query then writes the
    // store itself, so later calls in the same week pass even with little time left.
    if (rt::Store::GetInt(isFirstWeekdaysQuest, 1) != 1) return true;
    // A first challenge opens only while enough of the week is left to be worth announcing.
    if (duration_cast<hours>(end - now).count() < kFirstShowHoursLeft) return false;
    rt::Store::SetInt(isFirstWeekdaysQuest, 0);
    rt::Store::Save();
    return true;
}

// Counted from the saturday that IsShowWeekdaysQuest last stored. If that is midnight on a
// Saturday, the challenge starts on Tuesday at 06:00 and ends at the next Saturday's midnight.
TimePoint ChallengeHelper::GetWeekdaysStartDate() { return saturday + days(3) + hours(6); }
TimePoint ChallengeHelper::GetWeekdaysEndDate() { return saturday + days(7); }

// --- the week ----------------------------------------------------------------------------------

void ChallengeHelper::Init() {
    // Cleared on each initialisation and set again only by a draw, so a week loaded from the store
    // is not announced as new.
    isNewWeekdaysQuest = false;
    isShowWeekdaysQuest = IsShowWeekdaysQuest();
    if (!isShowWeekdaysQuest) return;
    // Saturdays a week apart get consecutive numbers: day 6 gives 0, day 13 gives 1. The number
    // repeats each year, so the record stores the year beside it.
    weeks = DayOfYear(saturday) / 7;
    InitLevelsForDifficulty();
    // Slots in memory are kept only while the stored record is of this week. Once saturday moves
    // on, the record no longer matches and a new week is drawn.
    if (!hasWeekdaysLevels || weekdaysLevels.size() != kSlotCount || !IsRecordOfThisWeek(RecordFields())) {
        if (!SetWeekdaysLevels()) {
            // Nothing to play this week yet; the next initialisation tries again.
            isShowWeekdaysQuest = false;
            return;
        }
    }
    // Comes after the loading step, when the record is known to be this week's; before it, a
    // reward taken in an earlier week could hide the new challenge.
    if (IsGetWeekdaysQuestReward()) isShowWeekdaysQuest = false;
}

// Loads or draws the week when needed, so a plain read may write the store. The list is empty when
// no week could be drawn, so callers must check its size.
const ChallengeHelper::SlotMap& ChallengeHelper::GetWeekdaysLevels() {
    if (!hasWeekdaysLevels || weekdaysLevels.size() != kSlotCount) SetWeekdaysLevels();
    return weekdaysLevels;
}

ChallengeHelper::LevelPtr ChallengeHelper::GetLevel(int32_t index) {
    // Unlike GetWeekdaysLevels this loads nothing: before a week is loaded, every index gives
    // null.
    if (index < 0 || index >= static_cast<int32_t>(weekdaysLevels.size())) return nullptr;
    return weekdaysLevels[static_cast<size_t>(index)].first;
}

void ChallengeHelper::SaveWeekdaysQuestLevelInfo(int32_t index, CHALLENGELEVEL_STATE state) {
    if (index < 0 || index >= static_cast<int32_t>(kSlotCount)) {
        rt::Log::Warning("ChallengeHelper.SaveWeekdaysQuestLevelInfo : no slot " + std::to_string(index));
        return;
    }
    const auto i = static_cast<size_t>(index);
    if (i < weekdaysLevels.size()) weekdaysLevels[i].second = state;
    auto fields = RecordFields();
    // Without a loaded slot there is no level to write, and the line that builds the slot text
    // would read past the list. In that case the store is left alone.
    if (fields.size() != kFieldCount || i >= weekdaysLevels.size()) {
        rt::Log::Warning("ChallengeHelper.SaveWeekdaysQuestLevelInfo : no week to write slot " + std::to_string(index) +
                         " into");
        return;
    }
    // Slot 2 is field 5 + 2 = 7, counted from 0. Only that field changes, so the other slots and
    // the reward flag stay as stored.
    fields[kFirstSlotField + i] = SlotText(*weekdaysLevels[i].first, state);
    StoreRecord(fields);
    rt::Store::Save();
}

void ChallengeHelper::WeekdaysQuestFail() {
    // A failed run locks all five slots again but keeps the levels, so the player starts over on
    // the same week.
    for (auto& slot : weekdaysLevels) slot.second = CHALLENGELEVEL_STATE::LOCK;
    auto fields = RecordFields();
    if (fields.size() == kFieldCount) {
        for (size_t i = 0; i < kSlotCount; ++i) {
            auto parts = Split(fields[kFirstSlotField + i], ',');
            // Guarantees a third part to write to, even if the stored slot text has fewer. A slot
            // "2,7,1" becomes "2,7,0", and this 0 has to remain the number of LOCK.
            parts.resize(3);
            parts[2] = "0";
            fields[kFirstSlotField + i] = Join(parts, ',');
        }
        StoreRecord(fields);
    }
    ++weekdaysQuestFailCount;
    rt::Store::SetInt(weekdaysQuestFailCountKey, weekdaysQuestFailCount);
    rt::Store::Save();
}

void ChallengeHelper::SaveWeekdaysQuestGetReward() {
    auto fields = RecordFields();
    if (fields.size() != kFieldCount) {
        rt::Log::Warning("ChallengeHelper.SaveWeekdaysQuestGetReward : no week to mark");
        return;
    }
    // From now on Init hides the challenge for this week, and a redraw within the week carries the
    // mark over.
    fields[2] = "1";
    StoreRecord(fields);
    rt::Store::Save();
}

bool ChallengeHelper::IsGetWeekdaysQuestReward() {
    // Reads whatever record is stored, without checking its week. Only the exact text "1" counts
    // as taken.
    const auto fields = RecordFields();
    return fields.size() > 2 && fields[2] == "1";
}

std::vector<int32_t> ChallengeHelper::GetWeekdaysReward() {
    // The first number grows with the pattern: 20 for pattern 0, 30 for 1 and 40 for 2. The second
    // is the booster code, or 0 when the record has no readable one.
    return {20 + 10 * GetDifficultyIndex(), RecordNumber(4, 0)};
}

int32_t ChallengeHelper::GetDifficultyIndex() { return RecordNumber(3, 0); }

bool ChallengeHelper::IsNewWeekdaysQuest() { return isShowWeekdaysQuest && isNewWeekdaysQuest; }
void ChallengeHelper::ShownNewWeekdaysQuest() { isNewWeekdaysQuest = false; }

std::string ChallengeHelper::GetLevelIndices() {
    std::vector<std::string> numbers;
    // Numbers are written counting from 1, so levels 47 and 52 give "48/53". With no week loaded
    // the text is empty.
    for (const auto& [level, state] : weekdaysLevels)
        if (level) numbers.push_back(std::to_string(level->levelNumber + 1));
    return Join(numbers, '/');
}

void ChallengeHelper::SetRandom(std::function<int32_t(int32_t)> draw) { Draw() = std::move(draw); }

// Forgets the working copy and the replacement random source but leaves the store alone, so the
// next Init can load the same week from its record.
void ChallengeHelper::Reset() {
    saturday = {};
    weeks = 0;
    difficulties.clear();
    weekdaysQuestFailCount = 0;
    isShowWeekdaysQuest = isNewWeekdaysQuest = hasWeekdaysLevels = false;
    weekdaysLevels.clear();
    levelsForDifficulty.clear();
    Draw() = {};
}
