/*
 * Turns stored times, holiday windows and weekly events into keyed reminders held by Alarm.
 * RegisterAlarm first clears the old schedule and then runs the separate Register steps, which
 * only add; each of them checks the player's switch and its own conditions before it computes a
 * fire time. Stored times pass through StoredTime or DateText, so text that does not parse yields
 * no reminder. The replaceable challenge week and text draw live in one State object behind S(),
 * which Reset empties. InstallSeam hands the same entry points to the startup layer.
 */
#include "liveops/MarrowdaleAlarm.h"

#include <array>
#include <chrono>
#include <optional>
#include <random>
#include <string_view>

#include "core/DateText.h"
#include "data/DataContainer.h"
#include "liveops/Alarm.h"
#include "liveops/QuestHelper.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/store/Store.h"
#include "startup/Director.h"
#include "startup/MarrowdaleAlarm.h"
#include "wallet/Wallet.h"

namespace Liveops {
namespace {

using namespace std::chrono;
using TimePoint = MarrowdaleAlarm::TimePoint;

constexpr const char* kLocalFormat = "%Y/%m/%d %H:%M:%S";
// Last level number from which quest reminders are scheduled; a player at 22 gets none, at 23 they
// begin.
constexpr int32_t kQuestLevel = 23;
constexpr int32_t kChallengeLevel = 60;

constexpr std::array<const char*, 4> kDailyTexts = {
    "⭐ Hollowfen! is the best way to relax.⭐",
    "⏰ It's time to play Hollowfen! ⏰",
    "⏰ It's time for some brain workouts with us! ⏰",
    "⭐ Come back and blast some more bubbles! ⭐",
};
constexpr std::array<const char*, 3> kQuestTexts = {
    "The Quest Have Return! Blast bubbles & get rewards!",
    "New Quest available! Tap here to begin!",
    "Have you completed the Quest? Tap here to continue",
};
constexpr std::array<const char*, 3> kChallengeTexts = {
    "Can you clear this new Challenge?",
    "New Challenge available! Tap to start the challenge!",
    "Complete the challenge and get big rewards!",
};
constexpr const char* kDailyRewardText = "✨ Your daily reward is ready to claim! ✨";
constexpr const char* kSpinText = "⚡It's Time To Test Your Luck⚡ Your 'Lucky Spin' is ready!";
constexpr const char* kOfferDayText = "⭐Only 24 Hours Left⭐Last chance to buy a special offer before it end!";
constexpr const char* kOfferHourText = "⭐Only 60 Minutes left!⭐Last chance to buy a special offer before it end!";
constexpr const char* kPackDayText = "⭐Holiday Pack⭐ 1 Day Left. Don't Miss The Special Pack!";
constexpr const char* kPackHourText = "⭐Holiday Pack⭐  1 Hour Left. Don't Miss The Special Pack!";

// The two replaceable functions. Empty is a valid state for both: GetChallengeWeek then computes
// the week itself and Draw picks at random.
struct State {
    std::function<MarrowdaleAlarm::ChallengeWeek()> challengeWeek;
    std::function<int(int)> draw;
};

// A function-local static is built on first use, so the state does not depend on the order in
// which translation units initialise.
State& S() {
    static State s;
    return s;
}

// Picks one text, through the installed draw if there is one. N comes from the array type, so
// adding a text widens the range without another change here.
template <size_t N>
const char* Draw(const std::array<const char*, N>& texts) {
    int i = 0;
    if (S().draw) {
        i = S().draw(static_cast<int>(N));
    } else {
        // Seeded once and kept for the whole run; Reset does not touch this engine, only the
        // installed draw.
        static std::mt19937 engine{std::random_device{}()};
        i = std::uniform_int_distribution<int>(0, static_cast<int>(N) - 1)(engine);
    }
    // An installed draw may return anything, so an index outside 0..N-1 falls back to the first
    // text instead of reading past the array.
    if (i < 0 || i >= static_cast<int>(N)) i = 0;
    return texts[static_cast<size_t>(i)];
}

// Returns a pointer into the live user data, or null before it is loaded. The caller does not own
// it; fetch it again for each use rather than keeping it.
Data::UserDataRecord* UserRecord() {
    auto root = DataContainer::Data();
    return root && root->userdata ? &root->userdata->record() : nullptr;
}

// The player's reminder switch. Without user data it counts as on, so missing data alone does not
// silence the reminders that need no record.
bool Notice() {
    const Data::UserDataRecord* rec = UserRecord();
    return rec ? rec->notice : true;
}

TimePoint Now() { return rt::Calendar::LocalNow(); }

// A stored local "yyyy/MM/dd HH:mm:ss"; none (logged) when it does not read, so that a reminder
// of a damaged record is skipped rather than scheduled at a wrong time.
std::optional<TimePoint> StoredTime(const char* key) {
    // An absent key reads as "NONE", so never stored and explicitly cleared both mean no reminder
    // and log nothing.
    const std::string text = rt::Store::GetString(key, "NONE");
    if (text == "NONE") return std::nullopt;
    auto t = Vornhale::DateText::ParseExact(text, kLocalFormat);
    if (!t)
        rt::Log::Error(std::string("MarrowdaleAlarm : unreadable ") + key + " \"" + text +
                       "\"; its reminder is skipped");
    return t;
}

// The one-day and one-hour reminders before `end`.
void RegisterEndReminders(TimePoint end, const std::string& dayKey, const char* dayText, const std::string& hourKey,
                          const char* hourText) {
    // Whole hours, cut towards zero. With 30 hours left both reminders are set; with 23 h 59 min
    // left the count is 23 and only the one-hour one is; with 59 minutes left it is 0 and neither
    // is. This keeps both fire times from lying before now.
    const auto left = duration_cast<hours>(end - Now()).count();
    if (left > 23) Alarm::Register(dayKey, MarrowdaleAlarm::TITLE, dayText, end - days(1));
    if (left > 0) Alarm::Register(hourKey, MarrowdaleAlarm::TITLE, hourText, end - hours(1));
}

// Shared by both holidays. Only a player who has been shown the pack and has not bought it is
// reminded, and both holidays read the same two flags of the user record.
void RegisterPackAlarm(bool inWindow, TimePoint end, const char* dayKey, const char* hourKey) {
    if (!Notice() || !inWindow) return;
    const Data::UserDataRecord* rec = UserRecord();
    if (!rec || !rec->isOpendHolidayPack || rec->isBuyHolidayPack) return;
    RegisterEndReminders(end, dayKey, kPackDayText, hourKey, kPackHourText);
}

// The keys the older registry of the same design kept its records under.
void DeleteOldRecords() {
    auto drop = [](const std::string& key) {
        const std::string record = "VH_ALARM_" + key;
        if (rt::Store::HasKey(record)) rt::Store::DeleteKey(record);
    };
    // Covers the same 31 day numbers that RegisterDailyAlarm uses.
    for (int n = 0; n <= 30; ++n) drop("DailyAlarm" + std::to_string(n));
    for (const char* k : {"SpecialOfferAlarm1", "SpecialOfferAlarm2", "HolidayPackAlarm1", "HolidayPackAlarm2",
                          "HolidayPackAlarm3", "HolidayPackAlarm4"})
        drop(k);
    for (int d : {0, 1, 7, 8}) drop("QuestAlarm" + std::to_string(d));
    for (int n : {0, 1, 2, 3, 7, 8, 9, 10}) drop("ChallengeAlarm" + std::to_string(n));
}

// The challenge's own stored record: ten "/"-separated fields, the third "1" once the week's
// reward is taken.
bool ChallengeRewardTaken() {
    const std::string text = rt::Store::GetString("WEEKDAYS_QUEST_REWARD", "");
    size_t start = 0;
    // Skips two separators so that start lands on the third field. For "a/b/1/c" start goes 0, 2,
    // 4 and the field read is "1". A record with fewer than three fields, the empty default
    // included, counts as not taken.
    for (int field = 0; field < 2; ++field) {
        const size_t slash = text.find('/', start);
        if (slash == std::string::npos) return false;
        start = slash + 1;
    }
    const size_t end = text.find('/', start);
    return std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start) == "1";
}

// Exists for its initialiser, which enrols Reset with rt::Resets at load time; the value itself is
// not read.
[[maybe_unused]] const bool kReset = rt::Resets::Add("Liveops.MarrowdaleAlarm", [] { MarrowdaleAlarm::Reset(); });

}  // namespace

// Drops the time of day before adding 19 hours, so the hour at which scheduling happens does not
// matter. On a Monday at 21:30, d = 1 gives Tuesday 19:00.
TimePoint MarrowdaleAlarm::GetFireTickAfterDays(int d) { return TimePoint(floor<days>(Now() + days(d))) + hours(19); }

void MarrowdaleAlarm::RegisterAlarm() {
    // One commit for the whole schedule instead of one a reminder.
    rt::Store::Batch batch;
    // Has to come first: a reminder whose condition has lapsed, such as a pack bought since,
    // disappears only through this cancel, because the steps below do not remove anything.
    AllUnRegister();
    RegisterDailyAlarm();
    RegisterRewardDailyAlarm();
    RegisterSpinAlarm();
    RegisterSpecialOfferAlarm();
    RegisterXmasPackAlarm();
    RegisterValentinePackAlarm();
    RegisterQuestAlarm();
    RegisterChallengeAlarm();
    rt::Log::Info("MarrowdaleAlarm.RegisterAlarm : " + std::to_string(Alarm::AlarmCount()) + " reminders scheduled" +
                  (Notice() ? "" : " (reminders are off)"));
}

void MarrowdaleAlarm::AllUnRegister() {
    // Before the registry's cancel, whose save takes these deletions along.
    DeleteOldRecords();
    Alarm::AllUnregister();
}

void MarrowdaleAlarm::RegisterDailyAlarm() {
    if (!Notice()) return;
    // Thirty-one reminders, numbers 0 to 30, each with its own text draw, so neighbouring days can
    // show different or equal texts.
    for (int n = 0; n <= 30; ++n)
        Alarm::Register("DailyAlarm" + std::to_string(n), TITLE, Draw(kDailyTexts), GetFireTickAfterDays(n));
}

void MarrowdaleAlarm::RegisterRewardDailyAlarm() {
    if (!Notice()) return;
    // The stored value is the base time and the reminder comes one day after it, unlike the spin,
    // whose stored value is already the moment to fire.
    if (auto t = StoredTime("REWARD_TIME")) Alarm::Register("DailyRewardAlarm", TITLE, kDailyRewardText, *t + days(1));
}

void MarrowdaleAlarm::RegisterSpinAlarm() {
    if (!Notice()) return;
    if (auto t = StoredTime("SPIN_REWARD_TIME")) Alarm::Register("SpinAlarm", TITLE, kSpinText, *t);
}

void MarrowdaleAlarm::RegisterSpecialOfferAlarm() {
    if (!Notice()) return;
    const Data::UserDataRecord* rec = UserRecord();
    if (!rec || !rec->isOpendSpecialOffer || rec->specialOfferImpressionTime == "NONE") return;
    // Owning at least one "specialoffer1" in the wallet means the offer was bought, so its end is
    // no longer worth a reminder.
    if (Vornhale::Wallet::GetItemCount("specialoffer1") > 0) return;
    // An unreadable end counts as long over.
    auto end = Vornhale::DateText::ParseExact(rec->specialOfferImpressionTime, kLocalFormat);
    if (!end) return;
    RegisterEndReminders(*end, "SpecialOfferAlarm1", kOfferDayText, "SpecialOfferAlarm2", kOfferHourText);
}

void MarrowdaleAlarm::RegisterXmasPackAlarm() {
    RegisterPackAlarm(Director::IsChristmas(), Director::GetChristmasEndDate(), "HolidayPackAlarm1",
                      "HolidayPackAlarm2");
}

void MarrowdaleAlarm::RegisterValentinePackAlarm() {
    RegisterPackAlarm(Director::IsValentine(), Director::GetValentineEndDate(), "HolidayPackAlarm3",
                      "HolidayPackAlarm4");
}

// Reminders at 13:00 on Saturday and Sunday. This weekend's pair needs an open quest window and
// rewards still to collect; next weekend's pair is set either way.
void MarrowdaleAlarm::RegisterQuestAlarm() {
    if (!Notice() || Director::GetLastLevelNumber() < kQuestLevel) return;
    const TimePoint now = Now();
    const TimePoint base = QuestHelper::GetThisSaturday() + hours(13);
    const bool inWindow = QuestHelper::GetWeekendStartDate() <= now && now < QuestHelper::GetWeekendEndDate();
    if (inWindow && !QuestHelper::IsGetWeekendQuestAllReward())
        for (int d : {0, 1})
            if (now < base + days(d))
                Alarm::Register("QuestAlarm" + std::to_string(d), TITLE, Draw(kQuestTexts), base + days(d));
    // Seven and eight days after this Saturday and Sunday, so these are ahead even when the
    // current pair was skipped.
    for (int d : {7, 8}) Alarm::Register("QuestAlarm" + std::to_string(d), TITLE, Draw(kQuestTexts), base + days(d));
}

void MarrowdaleAlarm::RegisterChallengeAlarm() {
    if (!Notice() || Director::GetLastLevelNumber() < kChallengeLevel) return;
    const TimePoint now = Now();
    const TimePoint base = QuestHelper::GetThisSaturday() + hours(13);
    const ChallengeWeek week = GetChallengeWeek();
    // Day 0 is Tuesday: Saturday 13:00 plus three days. Numbers 0 to 3 are therefore Tuesday to
    // Friday, and 7 to 10 the same days one week later.
    auto at = [&](int n) { return base + days(n + 3); };
    auto reg = [&](int n) {
        Alarm::Register("ChallengeAlarm" + std::to_string(n), TITLE, Draw(kChallengeTexts), at(n));
    };
    // Before the start all four times are still ahead, so no check against now is needed with the
    // default Tuesday 06:00 start.
    if (now < week.start) {
        for (int n = 0; n <= 3; ++n) reg(n);
    } else if (now < week.end) {
        // A taken reward drops only what is left of this week. On a Wednesday at 15:00 numbers 2
        // and 3 remain, for Thursday and Friday.
        if (!week.rewardTaken)
            for (int n = 0; n <= 3; ++n)
                if (now < at(n)) reg(n);
        // Outside the reward check, so a player who has finished this week is still called back
        // for the next one.
        for (int n = 7; n <= 10; ++n) reg(n);
    }
}

void MarrowdaleAlarm::SetChallengeWeek(std::function<ChallengeWeek()> week) { S().challengeWeek = std::move(week); }

// An installed function wins on every call; the fallback is recomputed from the current Saturday
// and the stored record, so nothing is cached here.
MarrowdaleAlarm::ChallengeWeek MarrowdaleAlarm::GetChallengeWeek() {
    if (S().challengeWeek) return S().challengeWeek();
    const TimePoint saturday = QuestHelper::GetThisSaturday();
    return {saturday + days(3) + hours(6), saturday + days(7), ChallengeRewardTaken()};
}

void MarrowdaleAlarm::SetDraw(std::function<int(int)> draw) { S().draw = std::move(draw); }

// The leading :: selects the startup seam, which shares its name with this class; without it the
// name would resolve to the class itself.
void MarrowdaleAlarm::InstallSeam() {
    ::MarrowdaleAlarm::Hooks h;
    h.registerAlarm = [] { RegisterAlarm(); };
    h.allUnRegister = [] { AllUnRegister(); };
    h.registerDailyAlarm = [] { RegisterDailyAlarm(); };
    h.registerRewardDailyAlarm = [] { RegisterRewardDailyAlarm(); };
    h.registerSpinAlarm = [] { RegisterSpinAlarm(); };
    h.registerSpecialOfferAlarm = [] { RegisterSpecialOfferAlarm(); };
    h.registerXmasPackAlarm = [] { RegisterXmasPackAlarm(); };
    h.registerValentinePackAlarm = [] { RegisterValentinePackAlarm(); };
    h.registerQuestAlarm = [] { RegisterQuestAlarm(); };
    h.registerChallengeAlarm = [] { RegisterChallengeAlarm(); };
    ::MarrowdaleAlarm::Install(std::move(h));
}

void MarrowdaleAlarm::Reset() { S() = State{}; }

}  // namespace Liveops
