/*
 * Keeps the weekend quest as static state: it tests whether the window is open, picks the event,
 * counts goal items and records finished and paid stages. Init comes first, because it sets
 * saturday, weeks, todayQuest and the stored progress that the other methods read. During a level
 * Collect raises count; SaveCollect then adds it to collectCount and moves questNumber on once the
 * stage's quantity is reached. Claims follow on their own counter, rewardIndex, so several
 * finished stages can wait for payment. Progress is stored with its year and week, which is how a
 * new weekend is told from the current one.
 */
#include "liveops/QuestHelper.h"

#include <array>
#include <charconv>
#include <chrono>
#include <string_view>

#include "data/DataContainer.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/store/Store.h"
#include "startup/Director.h"
#include "wallet/Wallet.h"

namespace {

using namespace std::chrono;
using TimePoint = QuestHelper::TimePoint;

// Indexed by bubble colour, as are kBubbleSprites and the table in GetColor: the three must keep
// the same order and length, since IsColor checks a colour against this one alone.
constexpr std::array<const char*, 6> kColorNames = {"Red", "Green", "Blue", "Orange", "Pink", "Sky"};
constexpr std::array<const char*, 6> kBubbleSprites = {"bbl_red",    "bbl_green", "bbl_blue",
                                                       "bbl_orange", "bbl_pink",  "bbl_sky"};
// The table of the Valentine week's event.
constexpr size_t kValentinePosition = 2;
// Up to this last unlocked level the quest stays closed.
constexpr int32_t kLastClosedLevel = 22;
// In whole hours, rounded down: with the end on Monday 19:00 a first weekend can still open at
// exactly 04:00 that day, but a second later only 14 hours count and it stays closed.
constexpr int32_t kFirstShowHoursLeft = 15;

bool IsColor(int32_t c) { return c >= 0 && c < static_cast<int32_t>(kColorNames.size()); }

TimePoint Midnight(TimePoint t) { return TimePoint(floor<days>(t)); }

year_month_day DateOf(TimePoint t) { return year_month_day(floor<days>(t)); }

// Counted from 1: 1 January gives 1, 14 February gives 45.
int32_t DayOfYear(TimePoint t) {
    const year_month_day ymd = DateOf(t);
    const sys_days first = sys_days(ymd.year() / January / 1);
    return static_cast<int32_t>((floor<days>(t) - first).count()) + 1;
}

int32_t YearOf(TimePoint t) { return static_cast<int32_t>(DateOf(t).year()); }

// The whole text has to be a number that fits: "12x", " 12" and an overflowing value give false. A
// minus sign is accepted, which is why InitForSaveData checks the counts for negatives.
bool ParseInt(std::string_view text, int32_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && !text.empty();
}

// "year,weeks,questNumber,collectCount"; false for anything else.
bool ParseProgress(std::string_view text, std::array<int32_t, 4>& fields) {
    // A comma must follow every field but the last, so "2024,6,1" fails at the third field and a
    // fifth value fails at the fourth. Fields read before a failure stay written, so the caller
    // must go by the result.
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t comma = text.find(',');
        const bool last = i + 1 == fields.size();
        if (last != (comma == std::string_view::npos)) return false;
        if (!ParseInt(text.substr(0, comma), fields[i])) return false;
        if (!last) text.remove_prefix(comma + 1);
    }
    return true;
}

// Points into the event's own list, so the result is valid only as long as that event lives; null
// when the event or its list is absent.
const std::vector<std::shared_ptr<Data::WeekendQuest>>* StagesOf(const std::shared_ptr<Data::WeekendQuests>& event) {
    return event && event->quests ? &*event->quests : nullptr;
}

std::shared_ptr<Data::WeekendQuest> StageAt(int32_t index) {
    const auto* stages = StagesOf(QuestHelper::todayQuest);
    if (!stages || index < 0 || index >= static_cast<int32_t>(stages->size())) return nullptr;
    return (*stages)[static_cast<size_t>(index)];
}

rt::Color Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

// Only the initialiser matters: it registers Reset during static initialisation.
[[maybe_unused]] const bool kReset = rt::Resets::Add("QuestHelper", [] { QuestHelper::Reset(); });

}  // namespace

// --- the window --------------------------------------------------------------------------------

TimePoint QuestHelper::GetThisSaturday() {
    const TimePoint today = Midnight(rt::Calendar::LocalNow());
    const unsigned wd = weekday(floor<days>(today)).c_encoding();  // Sunday 0 .. Saturday 6
    // Sunday one day back, ... Friday six days back; a Saturday stays.
    return wd == 6 ? today : today - days(wd + 1);
}

// Both bounds are offsets from saturday, which must be set first; they lie 60 hours apart.
TimePoint QuestHelper::GetWeekendStartDate() { return saturday + hours(7); }
TimePoint QuestHelper::GetWeekendEndDate() { return saturday + days(2) + hours(19); }

// More than a query: it renews saturday, and a first weekend that opens is recorded in the store,
// so later calls skip the hours-left test.
bool QuestHelper::IsShowWeekendQuest() {
    if (Director::GetLastLevelNumber() <= kLastClosedLevel) return false;
    saturday = GetThisSaturday();
    const TimePoint now = rt::Calendar::LocalNow();
    const TimePoint start = GetWeekendStartDate();
    const TimePoint end = GetWeekendEndDate();
    if (!(start <= now && now < end)) return false;
    // A missing key reads as 1, so a new install counts as not having had a weekend yet.
    if (rt::Store::GetInt(isFirstWeekendQuest, 1) != 1) return true;
    // A first weekend opens only while enough of it is left to be worth announcing.
    if (duration_cast<hours>(end - now).count() < kFirstShowHoursLeft) return false;
    rt::Store::SetInt(isFirstWeekendQuest, 0);
    rt::Store::Save();
    return true;
}

// --- initialisation ----------------------------------------------------------------------------

void QuestHelper::Init() {
    isNewWeekendQuest = false;
    isShowWeekendQuest = IsShowWeekendQuest();
    if (!isShowWeekendQuest) return;
    // Saturdays of one year lie seven days apart, so each gets its own number: 7 January gives 7 /
    // 7 = 1, 14 January gives 2.
    weeks = DayOfYear(saturday) / 7;
    // Needs saturday and weeks, since stored progress is accepted only if its year and week match
    // them.
    InitForSaveData();
    if (weekendQuests.empty()) SetWeekendQuests();
    todayQuest = GetEvent();
    if (!todayQuest) {
        // Without an event there is nothing to count towards.
        isShowWeekendQuest = false;
        return;
    }
    // All stages were finished earlier this weekend. todayQuest stays set, so rewards not yet
    // claimed can still be looked up and paid.
    if (questNumber >= StageCount()) isShowWeekendQuest = false;
}

void QuestHelper::InitForSaveData() {
    std::array<int32_t, 4> f{};
    // The default parses, but its year 0 does not match the current one, so a first start begins a
    // new weekend without the warning.
    const std::string stored = rt::Store::GetString(weekendQuestKey, "0,0,0,0");
    const bool readable = ParseProgress(stored, f);
    if (!readable)
        rt::Log::Warning("QuestHelper : unreadable " + std::string(weekendQuestKey) + " \"" + stored +
                         "\"; starting afresh");
    // Negative counts are no progress a game ever stored; they would index before the stages.
    if (readable && f[0] == YearOf(saturday) && f[1] == weeks && f[2] >= 0 && f[3] >= 0) {
        questNumber = f[2];
        collectCount = f[3];
        rewardIndex = rt::Store::GetInt(weekendQuestRewardKey, -1);
        return;
    }
    // Only memory is reset here; the store keeps the old record until ShownNewWeekendQuest or
    // SaveCollect writes this weekend's.
    questNumber = 0;
    collectCount = 0;
    rewardIndex = -1;
    isNewWeekendQuest = true;
}

void QuestHelper::SetWeekendQuests() {
    weekendQuests.clear();
    auto root = DataContainer::Data();
    if (!root || !root->weekendQuests) return;
    // Null entries are dropped, so the positions GetEvent uses count only the events that remain.
    for (const auto& e : *root->weekendQuests)
        if (e) weekendQuests.push_back(e);
}

std::shared_ptr<Data::WeekendQuests> QuestHelper::GetEvent() {
    if (weekendQuests.empty()) {
        rt::Log::Error("QuestHelper.GetEvent : the weekend-quest table is empty; no event this weekend");
        return nullptr;
    }
    const TimePoint now = rt::Calendar::LocalNow();
    const TimePoint valentine = TimePoint(sys_days(DateOf(now).year() / February / 14));
    // True when 14 February is this Saturday or one of the six days after it. With the 14th on a
    // Wednesday, saturday is the 10th and ahead is 4 days.
    const auto ahead = valentine - saturday;
    if (ahead >= TimePoint::duration::zero() && ahead < days(7)) {
        if (weekendQuests.size() > kValentinePosition) return weekendQuests[kValentinePosition];
        rt::Log::Error("QuestHelper.GetEvent : the Valentine week needs a third event, the table has " +
                       std::to_string(weekendQuests.size()) + "; taking the week's turn");
    }
    const auto n = static_cast<int64_t>(weekendQuests.size());
    // Events take turns by week: week 6 with 4 events gives 2. Adding n before the second modulo
    // keeps the index in range even for a negative week: -1 gives 3.
    const int64_t at = ((static_cast<int64_t>(weeks) % n) + n) % n;
    return weekendQuests[static_cast<size_t>(at)];
}

int32_t QuestHelper::StageCount() {
    const auto* stages = StagesOf(todayQuest);
    return stages ? static_cast<int32_t>(stages->size()) : 0;
}

// Looks at finished stages, not at claimed ones; an event without stages counts as finished.
bool QuestHelper::IsGetWeekendQuestAllReward() { return todayQuest && questNumber >= StageCount(); }

// --- counting ----------------------------------------------------------------------------------

void QuestHelper::ResetCount() {
    count = 0;
    OnResetCount.Invoke();
}

// Stops at the first matching entry, so a call adds 1 at most even when two entries fit. The new
// total stays in memory until SaveCollect.
bool QuestHelper::Collect(int32_t blockNumber, int32_t color) {
    if (!isShowWeekendQuest || !todayQuest || !todayQuest->collectBlocks) return false;
    for (const auto& block : *todayQuest->collectBlocks) {
        if (!block || block->blockNumber != blockNumber) continue;
        // A colour of -1 in the table accepts any colour.
        if (block->color != -1 && block->color != color) continue;
        ++count;
        OnCollect.Invoke(GetSpriteName(blockNumber, color), count);
        return true;
    }
    return false;
}

// count is left as it is, so ResetCount has to run before the next level's save, or the same items
// would be added again.
void QuestHelper::SaveCollect() {
    if (!isShowWeekendQuest || count <= 0) return;
    const auto stage = StageAt(questNumber);
    if (!stage) {
        // Past the last stage the quest is over for this weekend.
        rt::Log::Warning("QuestHelper.SaveCollect : stage " + std::to_string(questNumber) + " is past the event's " +
                         std::to_string(StageCount()) + " stages; the quest is closed");
        isShowWeekendQuest = false;
        return;
    }
    collectCount += count;
    if (collectCount >= stage->quantity) {
        // Listeners run before questNumber moves on, so they still see the index of the stage just
        // completed. With 25 collected, 10 new and a quantity of 30, the sum of 35 finishes the
        // stage and the next one begins at 0.
        OnCompleteWeekendQuest.Invoke();
        ++questNumber;
        collectCount = 0;  // what went beyond the stage is not carried over
    }
    StoreProgress();
    rt::Store::Save();
}

// Writes the four fields in the order InitForSaveData reads them; flushing with Store::Save is
// left to the caller.
void QuestHelper::StoreProgress() {
    rt::Store::SetString(weekendQuestKey, std::to_string(YearOf(saturday)) + "," + std::to_string(weeks) + "," +
                                              std::to_string(questNumber) + "," + std::to_string(collectCount));
}

bool QuestHelper::IsNewWeekendQuest() { return isShowWeekendQuest && isNewWeekendQuest; }

// Stores the weekend's year and week, so the next Init takes it for the current one and
// isNewWeekendQuest stays false.
void QuestHelper::ShownNewWeekendQuest() {
    rt::Store::SetString(weekendQuestKey, std::to_string(YearOf(saturday)) + "," + std::to_string(weeks) + ",0,0");
    rt::Store::SetInt(weekendQuestRewardKey, -1);
    rt::Store::Save();
    isNewWeekendQuest = false;
}

// --- rewards -----------------------------------------------------------------------------------

bool QuestHelper::HasReward() { return questNumber > 0 && rewardIndex < questNumber - 1; }

// rewardIndex names the last paid stage, -1 for none. With questNumber 2 and rewardIndex -1, two
// claims pay stages 0 and 1, and then HasReward is false.
void QuestHelper::SetRewardValue() {
    ++rewardIndex;
    rt::Store::SetInt(weekendQuestRewardKey, rewardIndex);
    rt::Store::Save();
}

std::shared_ptr<Data::WeekendQuest> QuestHelper::GetRewardStage() {
    if (!HasReward()) return nullptr;
    return StageAt(rewardIndex + 1);
}

std::shared_ptr<Data::WeekendQuest> QuestHelper::ClaimReward() {
    // Fetched before SetRewardValue, which moves rewardIndex on and would make this the following
    // stage.
    auto stage = GetRewardStage();
    if (!stage) return nullptr;
    if (stage->rewardItems)
        for (const auto& item : *stage->rewardItems)
            if (item && item->id) Vornhale::Wallet::Gain(*item->id, item->count, "quest");
    // Comes before the claim is counted, so that a stage is not on record as paid ahead of its
    // items.
    Vornhale::Wallet::Save();
    SetRewardValue();
    return stage;
}

// --- names, colours and texts ------------------------------------------------------------------

std::string QuestHelper::GetSpriteName(int32_t blockNumber, int32_t color) {
    // Only block 0 has a sprite per colour; with a colour outside 0 to 5 it ends at the logged
    // empty name, like an unknown block.
    switch (blockNumber) {
        case 0:
            if (IsColor(color)) return kBubbleSprites[static_cast<size_t>(color)];
            break;
        case 5: return "icon_lightning";
        case 7: return "icon_bomb";
        case 8: return "icon_rainbow";
        case 12: return "icon_beam";
        default: break;
    }
    rt::Log::Error("Quest spriteName 추가해주세요. blockNumber : " + std::to_string(blockNumber));
    return "";
}

rt::Color QuestHelper::GetColor(int32_t blockNumber, int32_t color) {
    static const std::array<rt::Color, 6> byColor = {Rgb(239, 2, 14),   Rgb(81, 225, 53), Rgb(39, 86, 255),
                                                     Rgb(254, 152, 35), Rgb(250, 0, 172), Rgb(0, 199, 214)};
    // GetColorIndex returns 0 to 5 for any input, so the lookup stays in range.
    return byColor[static_cast<size_t>(GetColorIndex(blockNumber, color))];
}

int32_t QuestHelper::GetColorIndex(int32_t blockNumber, int32_t color) {
    // The beam's and the bomb's colours are those of the sky and the orange bubble.
    if (blockNumber == 12) return 5;
    if (blockNumber == 7) return 3;
    if (blockNumber == 0 && IsColor(color)) return color;
    return 0;
}

std::string QuestHelper::GetItemId(int32_t blockNumber) {
    // Gives ids that GetRewardSpriteName understands: block 7 is "fire", whose picture is
    // "special_ball_1".
    switch (blockNumber) {
        case 5: return "lightning";
        case 7: return "fire";
        case 8: return "rainbow";
        case 12: return "beam";
        default: return "";
    }
}

std::string QuestHelper::GetRewardSpriteName(const std::string& id) {
    if (id == "coin") return "coin";
    if (id == "lightning") return "special_ball_3";
    if (id == "fire") return "special_ball_1";
    if (id == "rainbow") return "special_ball_4";
    if (id == "beam") return "special_ball_2";
    rt::Log::Error("Quest RewardSpriteName 추가해주세요. id : " + id);
    return "";
}

rt::Vec3 QuestHelper::GetRewardSpriteScale(const std::string& id) {
    return id == "coin" ? rt::Vec3{1.3f, 1.3f, 1.0f} : rt::Vec3{1.0f, 1.0f, 1.0f};
}

std::string QuestHelper::GetQuestDescription(int32_t blockNumber, int32_t color) {
    if (blockNumber == 0 && IsColor(color))
        return std::string("Pop ") + kColorNames[static_cast<size_t>(color)] +
               " Bubbles from\nany levels you clear\nand get a reward!";
    if (blockNumber == 7) return "Use Bombs from\nany levels you clear\nand get a reward!";
    if (blockNumber == 12) return "Use Beam Shots from\nany levels you clear\nand get a reward!";
    rt::Log::Error("Quest QuestDescription 추가해주세요");
    return "Pop Red Bubbles from\nany levels you clear\nand get a reward!";
}

std::string QuestHelper::GetDescription(int32_t blockNumber, int32_t color) {
    if (blockNumber == 0 && IsColor(color))
        return std::string("Are you sure?\nIf you don't clear the level,\nYou will lose the\n") +
               kColorNames[static_cast<size_t>(color)] + " Bubbles!";
    if (blockNumber == 7) return "Are you sure?\nIf you don't clear the level,\nYou will lose the Bombs!";
    if (blockNumber == 12) return "Are you sure?\nIf you don't clear the level,\nYou will lose the Beam Shots!";
    rt::Log::Error("Quest Description 추가해주세요");
    return "Are you sure?\nIf you don't clear the level,\nYou will lose the\n+++ Bubbles!";
}

// Drops the listeners too, so a banner already enabled hears nothing until it is enabled again.
// The store is not touched, and Init has to run before the quest can be used.
void QuestHelper::Reset() {
    OnResetCount.Clear();
    OnCompleteWeekendQuest.Clear();
    OnCollect.Clear();
    weekendQuests.clear();
    count = 0;
    weeks = 0;
    questNumber = 0;
    collectCount = 0;
    rewardIndex = -1;
    isShowWeekendQuest = false;
    isNewWeekendQuest = false;
    saturday = TimePoint{};
    todayQuest.reset();
}
