/*
 * Checks how reminders are planned, recorded and withdrawn, on a calendar the tests set by hand.
 * The schedule works out times from the clock and the player's stored state; the registry gives
 * each accepted reminder an id, a row in the stored "Alarm" list, a record under "ALARM_" plus its
 * key, and a notification at the backend, here one that only records. A test sets clock and state
 * first, registers, then compares these places with each other. The registry is static, so a new
 * start of the game is played by resetting it and setting the backend again. The last group feeds
 * settings from remote configuration, whose schedule takes the place of the main one.
 */
#include "liveops/Alarm.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/DateText.h"
#include "liveops/AlarmManager.h"
#include "liveops/LiveopsArea.h"
#include "liveops/LiveopsFixture.h"
#include "liveops/MarrowdaleAlarm.h"
#include "liveops/QuestHelper.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"
#include "runtime/services/RemoteConfigService.h"
#include "runtime/store/Store.h"
#include "services/RemoteConfigManager.h"
#include "startup/MarrowdaleAlarm.h"
#include "wallet/Wallet.h"

namespace {

using plk::test::LiveopsTest;
using Schedule = Liveops::MarrowdaleAlarm;
using Notification = RecordingAlarmBackend::Notification;
using namespace std::chrono_literals;

// The order counts: the daily test expects a text by its index here, and DailyCount compares whole
// messages.
const char* const kDaily[] = {
    "⭐ Hollowfen! is the best way to relax.⭐",
    "⏰ It's time to play Hollowfen! ⏰",
    "⏰ It's time for some brain workouts with us! ⏰",
    "⭐ Come back and blast some more bubbles! ⭐",
};

class AlarmTest : public LiveopsTest {
protected:
    void SetUp() override {
        LiveopsTest::SetUp();
        backend_ = std::make_shared<RecordingAlarmBackend>();
        Alarm::SetBackend(backend_);
        // Texts in turn, so that each reminder's text is known.
        Schedule::SetDraw([this](int n) { return draws_++ % n; });
        // The tests further down show the limits: level 22 is still too low for the quest's
        // reminders and 59 for the challenge's.
        SetLastLevel(10);  // neither the quest's nor the challenge's reminders
    }

    // The stored "Alarm" record as (index, msg, date) rows.
    struct Row {
        int index;
        std::string title, msg, date;
        bool operator==(const Row&) const = default;
    };
    // Reads the store's text and not the registry's memory, so it shows what a later start would
    // find. A missing list gives no rows; a damaged one makes the parser throw, which fails the
    // test.
    static std::vector<Row> Stored() {
        std::vector<Row> rows;
        const auto j = nlohmann::json::parse(rt::Store::GetString("Alarm", "[]"));
        for (const auto& o : j) {
            EXPECT_EQ(std::vector<std::string>({"index", "title", "msg", "date"}), Members(o));
            rows.push_back({o["index"].get<int>(), o["title"].get<std::string>(), o["msg"].get<std::string>(),
                            o["date"].get<std::string>()});
        }
        return rows;
    }
    static std::vector<std::string> Members(const nlohmann::json& o) {
        // nlohmann::json sorts its members; the text keeps the written order.
        std::vector<std::string> names;
        const std::string text = o.dump();
        // The names are looked for in a fixed order, so the result tells which members are
        // present. A row without a date would give index, title and msg, and fail the comparison
        // in Stored.
        for (const char* n : {"index", "title", "msg", "date"})
            if (text.find(std::string("\"") + n + "\"") != std::string::npos) names.emplace_back(n);
        return names;
    }
    // Asks the backend, not the registry. The default empty part is found in every message, so it
    // returns the whole list.
    std::vector<Notification> Scheduled(std::string_view msgPart = "") const {
        std::vector<Notification> out;
        for (const auto& n : backend_->List())
            if (n.message.find(msgPart) != std::string::npos) out.push_back(n);
        return out;
    }
    int DailyCount() const {
        int n = 0;
        for (const auto& s : backend_->List())
            for (const char* t : kDaily)
                if (s.message == t) ++n;
        return n;
    }
    // Tests think in local time while the registry stores UTC; local is UTC plus kOffset, hence
    // the subtraction.
    static std::string Utc(TimePoint local) { return Vornhale::DateText::Format(local - kOffset); }
    // Returns the live record by reference, so a flag set through it is seen by the next
    // registration without a save.
    static Data::UserDataRecord& User() { return DataContainer::Data()->userdata->record(); }

    // Held here as well as in the registry, so that the notifications outlive Alarm::Reset, as a
    // device's would outlive the game's process.
    std::shared_ptr<RecordingAlarmBackend> backend_;
    // The draw function reads this through the fixture, so setting it back to 0 makes the next
    // reminder take the first text again.
    int draws_ = 0;
};

TEST_F(AlarmTest, DailyRemindersForATableOfPauseTimes) {
    struct Case {
        TimePoint pause;
        // There are 31 keys, DailyAlarm0 to DailyAlarm30, one for each day from today. The count
        // drops to 30 once today's 19:00 is no longer ahead, which already holds at 19:00:00
        // sharp.
        int count;
        TimePoint first;
    };
    // Wednesday 6 March 2024; 08:59 local is still 5 March in UTC.
    const Case cases[] = {
        {Local(2024, 3, 6, 0, 0), 31, Local(2024, 3, 6, 19)},
        {Local(2024, 3, 6, 8, 59), 31, Local(2024, 3, 6, 19)},
        {Local(2024, 3, 6, 18, 59, 59), 31, Local(2024, 3, 6, 19)},
        {Local(2024, 3, 6, 19, 0, 0), 30, Local(2024, 3, 7, 19)},
        {Local(2024, 3, 6, 19, 1), 30, Local(2024, 3, 7, 19)},
        {Local(2024, 3, 6, 23, 30), 30, Local(2024, 3, 7, 19)},
    };
    for (const Case& c : cases) {
        // Every case starts with a cleared registry, its own store and backend and the first text,
        // so that nothing recorded by the case before can satisfy the checks.
        Alarm::Reset();
        rt::Store::OpenMemory();
        backend_ = std::make_shared<RecordingAlarmBackend>();
        Alarm::SetBackend(backend_);
        draws_ = 0;
        SetNow(c.pause);
        Schedule::RegisterAlarm();

        const auto rows = Stored();
        ASSERT_EQ(static_cast<int>(rows.size()), c.count) << Utc(c.pause);
        EXPECT_EQ(DailyCount(), c.count);
        // Ids from 0 in the order of the days, each day at 19:00 local, stored in UTC. Every key
        // draws its text, also the one whose time has passed.
        const int skipped = 31 - c.count;
        // For a pause at 19:01 skipped is 1: row 0 is then DailyAlarm1 with id 0, the text
        // kDaily[1] and 7 March 19:00. The id counts accepted reminders, while the text counts
        // draws, the skipped day's included.
        for (int i = 0; i < c.count; ++i) {
            const auto& r = rows[static_cast<size_t>(i)];
            EXPECT_EQ(r.index, i);
            EXPECT_EQ(r.title, "Plinkett");
            EXPECT_EQ(r.msg, kDaily[(i + skipped) % 4]);
            EXPECT_EQ(r.date, Utc(c.first + std::chrono::days(i))) << Utc(c.pause);
        }
        EXPECT_EQ(rt::Store::HasKey("ALARM_DailyAlarm0"), skipped == 0);
        // The first key accepted holds id 0 and the last holds 30 - skipped. The default of -1 is
        // no valid id, so a missing record fails too.
        EXPECT_EQ(rt::Store::GetInt("ALARM_DailyAlarm" + std::to_string(skipped), -1), 0);
        EXPECT_EQ(rt::Store::GetInt("ALARM_DailyAlarm30", -1), 30 - skipped);
        // A paused game may be ended without another frame, so registering must leave nothing
        // unsaved.
        EXPECT_EQ(rt::Store::PendingChanges(), 0u);
    }
}

TEST_F(AlarmTest, TheBackendGetsTheUtcTimeAndTheRecordReadsBack) {
    SetNow(Local(2024, 3, 6, 12));
    Schedule::RegisterDailyAlarm();
    const auto first = backend_->List().front();
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.utc, Local(2024, 3, 6, 19) - kOffset);
    // A later start reads the list back and goes on from it.
    Alarm::Reset();
    // The reset emptied the registry's memory, so the count and the dates below can only come from
    // the stored list.
    Alarm::SetBackend(backend_);
    EXPECT_EQ(Alarm::AlarmCount(), 31);
    EXPECT_EQ(Alarm::entrys().front().date, first.utc);
    // Takes a delay from now instead of a date. The stored reminders hold ids 0 to 30, so this one
    // gets 31; starting again from 0 would clash with a notification still pending.
    Alarm::Register("Other", "Plinkett", "x", 2h);
    EXPECT_EQ(Alarm::entrys().back().index, 31);
}

TEST_F(AlarmTest, ASecondPauseReplacesTheFirstSchedule) {
    SetNow(Local(2024, 3, 6, 18, 59));
    Schedule::RegisterAlarm();
    EXPECT_EQ(DailyCount(), 31);
    rt::Calendar::Advance(2min);  // 19:01
    // Registering cancels the whole earlier plan first. Otherwise the backend would keep the 18:59
    // plan beside the new one.
    Schedule::RegisterAlarm();
    EXPECT_EQ(DailyCount(), 30);
    EXPECT_EQ(Alarm::AlarmCount(), 30);
    EXPECT_EQ(Stored().front().date, Utc(Local(2024, 3, 7, 19)));
}

// After a full cancel the ids start again from 0; a record left from before would make the next
// registration of its key cancel a reminder registered moments earlier in the same pass.
TEST_F(AlarmTest, APauseBeforeNineteenAfterOneAfterNineteenKeepsAllThirtyOne) {
    SetNow(Local(2024, 3, 6, 19, 1));
    Schedule::RegisterAlarm();  // DailyAlarm1..30 take the ids 0..29
    ASSERT_EQ(DailyCount(), 30);
    SetNow(Local(2024, 3, 7, 18, 59));
    // Now DailyAlarm0 takes id 0, the id DailyAlarm1 held yesterday. Were that old record still
    // there, registering DailyAlarm1 would cancel id 0 and with it today's reminder, and so on
    // down the list.
    Schedule::RegisterAlarm();
    EXPECT_EQ(DailyCount(), 31);
    EXPECT_EQ(Alarm::AlarmCount(), 31);
    // A set folds equal ids together, so 31 members mean that no two reminders share one.
    std::set<int> ids;
    for (const auto& e : Alarm::entrys()) ids.insert(e.index);
    EXPECT_EQ(ids.size(), 31u);
    for (int n = 0; n <= 30; ++n) EXPECT_EQ(rt::Store::GetInt("ALARM_DailyAlarm" + std::to_string(n), -1), n);
}

TEST_F(AlarmTest, AFullCancelForgetsEveryRecordAndTheNextRegistrationTakesIdZero) {
    SetNow(Local(2024, 3, 6, 12));
    Schedule::RegisterAlarm();
    // A key the schedule knows nothing of: the full cancel has to work from the registry's own
    // list, not from the schedule's key names.
    Alarm::Register("Custom", "t", "m", 5h);
    rt::Store::SetInt("VH_ALARM_DailyAlarm3", 7);  // the older registry's record
    Schedule::AllUnRegister();
    EXPECT_EQ(Alarm::AlarmCount(), 0);
    EXPECT_TRUE(backend_->List().empty());
    // The list is written back empty rather than removed.
    EXPECT_EQ(rt::Store::GetString("Alarm"), "[]");
    for (int n = 0; n <= 30; ++n) EXPECT_FALSE(rt::Store::HasKey("ALARM_DailyAlarm" + std::to_string(n))) << n;
    EXPECT_FALSE(rt::Store::HasKey("ALARM_Custom"));
    EXPECT_FALSE(rt::Store::HasKey("VH_ALARM_DailyAlarm3"));
    EXPECT_EQ(rt::Store::PendingChanges(), 0u);

    rt::Store::SetString("SPIN_REWARD_TIME", "2024/03/06 20:00:00");
    Schedule::RegisterSpinAlarm();
    ASSERT_EQ(backend_->List().size(), 1u);
    EXPECT_EQ(backend_->List().front().index, 0);
    EXPECT_EQ(rt::Store::GetInt("ALARM_SpinAlarm", -1), 0);
}

TEST_F(AlarmTest, TheSpinReminderFollowsTheSpinTime) {
    Liveops::Register();
    SetNow(Local(2024, 3, 6, 12));
    ::MarrowdaleAlarm::RegisterAlarm();  // through the start-up seam, as the director does
    // The ids in use run from 0 to before - 1, so the spin reminder added next must get the id
    // equal to this count.
    const size_t before = backend_->List().size();
    EXPECT_TRUE(Scheduled("Lucky Spin").empty());

    rt::Store::SetString("SPIN_REWARD_TIME", "2024/03/07 00:00:00");  // a spin: twelve hours
    ::MarrowdaleAlarm::RegisterSpinAlarm();
    auto spin = Scheduled("Lucky Spin");
    ASSERT_EQ(spin.size(), 1u);
    EXPECT_EQ(spin[0].message, "⚡It's Time To Test Your Luck⚡ Your 'Lucky Spin' is ready!");
    // The stored spin time is local: midnight of 7 March in the text becomes that moment less
    // kOffset at the backend.
    EXPECT_EQ(spin[0].utc, Local(2024, 3, 7) - kOffset);
    EXPECT_EQ(spin[0].index, static_cast<int>(before));

    // The video's six hours off: the reminder moves, keeping one notification and its id.
    rt::Store::SetString("SPIN_REWARD_TIME", "2024/03/06 18:00:00");
    ::MarrowdaleAlarm::RegisterSpinAlarm();
    // The key is the same as before, so the registration replaces its earlier notification. The
    // backend's total stays at before + 1.
    spin = Scheduled("Lucky Spin");
    ASSERT_EQ(spin.size(), 1u);
    EXPECT_EQ(spin[0].utc, Local(2024, 3, 6, 18) - kOffset);
    EXPECT_EQ(spin[0].index, static_cast<int>(before));
    EXPECT_EQ(backend_->List().size(), before + 1);

    // A spin time already passed, "NONE", or a damaged text schedules nothing new.
    for (const char* text : {"2024/03/06 11:00:00", "NONE", "tomorrow"}) {
        // Removes the reminder left by the step before, so that an empty result means nothing was
        // planned for this text.
        Alarm::Unregister("SpinAlarm");
        rt::Store::SetString("SPIN_REWARD_TIME", text);
        rt::LogCapture log;
        ::MarrowdaleAlarm::RegisterSpinAlarm();
        EXPECT_TRUE(Scheduled("Lucky Spin").empty()) << text;
        // Only the damaged text is worth this log line; a time gone by and "NONE" are ordinary
        // states.
        EXPECT_EQ(log.ContainsPart("unreadable SPIN_REWARD_TIME"), std::string(text) == "tomorrow");
    }
}

TEST_F(AlarmTest, WithRemindersOffAPauseOnlyCancels) {
    SetNow(Local(2024, 3, 6, 12));
    Schedule::RegisterAlarm();
    ASSERT_FALSE(backend_->List().empty());
    User().notice = false;
    // The cancelling comes before the look at the notice flag, so switching reminders off also
    // withdraws those already planned.
    Schedule::RegisterAlarm();
    EXPECT_TRUE(backend_->List().empty());
    EXPECT_EQ(Alarm::AlarmCount(), 0);
}

TEST_F(AlarmTest, TheDailyRewardReminderIsADayAfterTheVisit) {
    SetNow(Local(2024, 3, 6, 12));
    rt::Store::SetString("REWARD_TIME", "2024/03/06 09:30:00");
    Schedule::RegisterRewardDailyAlarm();
    const auto r = Scheduled("daily reward");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].message, "✨ Your daily reward is ready to claim! ✨");
    // The stored visit is local time as well: 09:30 on the 6th gives 09:30 on the 7th, whatever
    // the hour of the pause.
    EXPECT_EQ(r[0].utc, Local(2024, 3, 7, 9, 30) - kOffset);
}

TEST_F(AlarmTest, SpecialOfferRemindersByTheTimeLeft) {
    // The wallet has to be up for this test, as the purchase of the offer is booked in it further
    // down.
    WakeWallet();
    struct Case {
        std::chrono::minutes left;
        bool day, hour;
    };
    // Each reminder needs its moment still ahead: with 24 h 1 min left the day reminder is one
    // minute away, with 23 h 30 min only the hour one remains, and with 40 minutes neither.
    const Case cases[] = {{30h, true, true},    {24h + 1min, true, true}, {23h + 30min, false, true},
                          {61min, false, true}, {40min, false, false},    {-5min, false, false}};
    const TimePoint now = Local(2024, 3, 6, 12);
    for (const Case& c : cases) {
        Alarm::AllUnregister();
        SetNow(now);
        User().isOpendSpecialOffer = true;
        // The schedule reads this field as the end of the offer, in local time. FormatUtc writes
        // the time point as it stands, without shifting it, so the text carries the local clock.
        User().specialOfferImpressionTime = Vornhale::DateText::FormatUtc(now + c.left, "%Y/%m/%d %H:%M:%S");
        Schedule::RegisterSpecialOfferAlarm();
        const auto day = Scheduled("Only 24 Hours Left");
        const auto hour = Scheduled("Only 60 Minutes left!");
        ASSERT_EQ(day.size(), c.day ? 1u : 0u) << c.left.count();
        ASSERT_EQ(hour.size(), c.hour ? 1u : 0u) << c.left.count();
        if (c.day) {
            EXPECT_EQ(day[0].utc, now + c.left - 24h - kOffset);
        }
        if (c.hour) {
            EXPECT_EQ(hour[0].utc, now + c.left - 1h - kOffset);
        }
    }
    // Bought, or an unreadable end: none.
    Alarm::AllUnregister();
    User().specialOfferImpressionTime = "soon";
    Schedule::RegisterSpecialOfferAlarm();
    EXPECT_TRUE(backend_->List().empty());
    // A good end time again, 30 hours off, which gave both reminders in the table. The purchase is
    // then the only reason for none.
    User().specialOfferImpressionTime = Vornhale::DateText::FormatUtc(now + 30h, "%Y/%m/%d %H:%M:%S");
    Vornhale::Wallet::Gain("specialoffer1", 1);
    Schedule::RegisterSpecialOfferAlarm();
    EXPECT_TRUE(backend_->List().empty());
}

TEST_F(AlarmTest, HolidayPackRemindersBeforeTheWindowsEnd) {
    User().isOpendHolidayPack = true;
    SetNow(Local(2024, 12, 24, 10));
    // Both packs are asked for on every date, and only the one whose window holds the date may
    // answer.
    Schedule::RegisterXmasPackAlarm();
    Schedule::RegisterValentinePackAlarm();
    auto day = Scheduled("1 Day Left");
    // The two leading spaces belong to the message text.
    auto hour = Scheduled("  1 Hour Left");
    ASSERT_EQ(day.size(), 1u);
    ASSERT_EQ(hour.size(), 1u);
    // The Christmas window ends at midnight after 25 December, so a day before is 00:00 on the
    // 25th and an hour before is 23:00 that evening.
    EXPECT_EQ(day[0].utc, Local(2024, 12, 25) - kOffset);
    EXPECT_EQ(hour[0].utc, Local(2024, 12, 25, 23) - kOffset);
    EXPECT_EQ(rt::Store::GetInt("ALARM_HolidayPackAlarm1", -1), day[0].index);

    Alarm::AllUnregister();
    SetNow(Local(2024, 2, 14, 12));  // twelve hours before the Valentine window ends
    Schedule::RegisterXmasPackAlarm();
    Schedule::RegisterValentinePackAlarm();
    // The day reminder would have been due at 00:00 on the 14th, twelve hours ago, so only the
    // hour one is left.
    ASSERT_EQ(backend_->List().size(), 1u);
    EXPECT_EQ(backend_->List()[0].utc, Local(2024, 2, 14, 23) - kOffset);
    EXPECT_TRUE(rt::Store::HasKey("ALARM_HolidayPackAlarm4"));

    Alarm::AllUnregister();
    User().isBuyHolidayPack = true;
    Schedule::RegisterValentinePackAlarm();
    EXPECT_TRUE(backend_->List().empty());
}

TEST_F(AlarmTest, QuestRemindersInAndBeforeTheWeekend) {
    SetLastLevel(30);
    rt::Store::SetInt(QuestHelper::isFirstWeekendQuest, 0);
    SetTable({Event(0, 0, 0, {30, 60, 90})});
    // Gathers the quest reminders from the registry in local time, sorted, so that the comparisons
    // don't depend on the order of registration.
    auto questTimes = [&] {
        std::vector<TimePoint> out;
        for (const auto& e : Alarm::entrys())
            if (e.msg.find("Quest") != std::string::npos) out.push_back(e.date + kOffset);
        std::sort(out.begin(), out.end());
        return out;
    };
    SetNow(Local(2024, 3, 9, 10));  // a Saturday inside the window, stages left
    QuestHelper::Init();
    Schedule::RegisterQuestAlarm();
    // Today's and Sunday's 13:00 are still ahead, and the next weekend, the 16th and 17th, is
    // planned along with them.
    EXPECT_EQ(questTimes(), (std::vector<TimePoint>{Local(2024, 3, 9, 13), Local(2024, 3, 10, 13),
                                                    Local(2024, 3, 16, 13), Local(2024, 3, 17, 13)}));
    EXPECT_TRUE(rt::Store::HasKey("ALARM_QuestAlarm0"));

    Alarm::AllUnregister();
    SetNow(Local(2024, 3, 9, 6));  // before the window opens
    // Keep this after SetNow in every case, so that the quest's state is set up at the case's time
    // and not at the one before.
    QuestHelper::Init();
    Schedule::RegisterQuestAlarm();
    // With the quest not yet open, this weekend's two reminders are left out, and only next
    // weekend's are planned.
    EXPECT_EQ(questTimes(), (std::vector<TimePoint>{Local(2024, 3, 16, 13), Local(2024, 3, 17, 13)}));

    Alarm::AllUnregister();
    SetNow(Local(2024, 3, 9, 14));  // after today's 13:00
    QuestHelper::Init();
    Schedule::RegisterQuestAlarm();
    EXPECT_EQ(questTimes(),
              (std::vector<TimePoint>{Local(2024, 3, 10, 13), Local(2024, 3, 16, 13), Local(2024, 3, 17, 13)}));

    Alarm::AllUnregister();
    // Clock and quest are those of the case above, which gave three reminders, so the level alone
    // must stop them.
    SetLastLevel(22);
    Schedule::RegisterQuestAlarm();
    EXPECT_TRUE(questTimes().empty());
}

TEST_F(AlarmTest, ChallengeRemindersAroundTheWeekdayWindow) {
    SetLastLevel(60);
    auto days = [&] {
        std::vector<int> out;  // days of March 2024
        for (const auto& e : Alarm::entrys())
            if (e.msg.find("hallenge") != std::string::npos) {
                const auto local = e.date + kOffset;
                // The caller compares days only, so the hour is checked here: the time since local
                // midnight must be 13 hours.
                EXPECT_EQ(local - std::chrono::floor<std::chrono::days>(local), 13h);
                out.push_back(static_cast<int>(static_cast<unsigned>(
                    std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(local)).day())));
            }
        std::sort(out.begin(), out.end());
        return out;
    };
    SetNow(Local(2024, 3, 4, 10));  // Monday, before Tuesday 06:00
    Schedule::RegisterChallengeAlarm();
    // The 5th to the 8th are Tuesday to Friday of the same week; no following week is planned
    // before the window opens.
    EXPECT_EQ(days(), (std::vector<int>{5, 6, 7, 8}));

    Alarm::AllUnregister();
    SetNow(Local(2024, 3, 6, 15));  // Wednesday inside the window, reward not taken
    Schedule::RegisterChallengeAlarm();
    // Wednesday's 13:00 has passed at 15:00. Thursday and Friday remain, followed by Tuesday to
    // Friday of the next week.
    EXPECT_EQ(days(), (std::vector<int>{7, 8, 12, 13, 14, 15}));

    Alarm::AllUnregister();
    rt::Store::SetString("WEEKDAYS_QUEST_REWARD", "2024/9/1/0/0/0,0,0/0,0,0/0,0,0/0,0,0/0,0,0");
    Schedule::RegisterChallengeAlarm();
    // With this reward record stored, the rest of the current week, the 7th and 8th, drops out and
    // the next week stays.
    EXPECT_EQ(days(), (std::vector<int>{12, 13, 14, 15}));

    Alarm::AllUnregister();
    SetLastLevel(59);
    Schedule::RegisterChallengeAlarm();
    EXPECT_TRUE(days().empty());
}

TEST_F(AlarmTest, AnUnreadableStoredListStartsEmptyAndABadDateKeepsItsId) {
    rt::Store::SetString("Alarm", "{oops");
    rt::LogCapture log;
    EXPECT_EQ(Alarm::AlarmCount(), 0);
    EXPECT_TRUE(log.ContainsPart("unreadable \"Alarm\""));

    // The count above has already loaded the list, so the registry must forget it before another
    // stored text can be read.
    Alarm::Reset();
    Alarm::SetBackend(backend_);
    rt::Store::SetString("Alarm", R"([{"index":0,"title":"a","msg":"b","date":"bad"},{"title":"no id"}])");
    // The entry without an index is dropped, since there is no id to cancel it by. The one with a
    // bad date stays for the sake of its id.
    EXPECT_EQ(Alarm::AlarmCount(), 1);
    Alarm::AllUnregister();
    EXPECT_EQ(backend_->cancels(), 1);  // the entry's id is still cancelled
}

// --- the remote-configured daily reminders -------------------------------------------------------

class AlarmManagerTest : public AlarmTest {
protected:
    void SetUp() override {
        AlarmTest::SetUp();
        // Noon splits the settings used below: an hour before it is gone for today and gives 30
        // reminders, a later one gives 31.
        SetNow(Local(2024, 3, 6, 12));
        auto go = rt::GameObject::Create("AlarmManager");
        manager_ = go->AddComponent<AlarmManager>();
        // Stands for the settings saved in the scene, the last resort when neither a remote nor a
        // stored text serves.
        manager_->NotificationSettings.settings = {{"Scene one", 9, 0}};
    }
    // Sets the server's value and the active one alike, so that a test can read it without a
    // fetch, and a fetch brings in the same text.
    void SetRemote(const std::string& value) {
        const std::string key = API::RemoteConfig::RemoteConfigManager::NotificationSettingKey();
        rt::RemoteConfigService::StandIn()->SetServerValue(key, value);
        rt::RemoteConfigService::StandIn()->SetActiveValue(key, value);
    }
    rt::Ref<AlarmManager> manager_;
};

TEST_F(AlarmManagerTest, RemoteSettingsReplaceTheScheduleAndAreKept) {
    Schedule::RegisterAlarm();
    const std::string remote =
        R"({"settings":[{"NotificationString":"Morning","Hour":8,"Minute":30},{"NotificationString":"Evening","Hour":20,"Minute":0}]})";
    SetRemote(remote);
    rt::LogCapture log;
    manager_->OnServicesInitComplete();
    EXPECT_TRUE(log.Contains("Key test_android_notification_setting: " + remote));
    EXPECT_EQ(rt::Store::GetString("AlarmSetting"), remote);
    EXPECT_EQ(DailyCount(), 0);  // the main schedule is gone
    // Today's 08:30 has passed: 30 mornings and 31 evenings.
    EXPECT_EQ(Scheduled("⭐ Morning ⭐").size(), 30u);
    EXPECT_EQ(Scheduled("⏰ Evening ⏰").size(), 31u);
    EXPECT_EQ(Alarm::AlarmCount(), 61);
    EXPECT_EQ(Alarm::entrys().front().date, Local(2024, 3, 6, 20) - kOffset);
    // The key is made of day, hour and minute. Today's 08:30 is skipped, so today's 20:00 is the
    // first accepted and takes id 0 ahead of tomorrow's morning: the plan goes day by day, not
    // setting by setting.
    EXPECT_EQ(rt::Store::GetInt("ALARM_DailyAlarm_0_20_0", -1), 0);
    EXPECT_FALSE(rt::Store::HasKey("ALARM_DailyAlarm_0_8_30"));
}

TEST_F(AlarmManagerTest, WithoutARemoteValueTheStoredOrTheScenesSettingsServe) {
    // The value "O" counts as no remote setting and is not reported as unreadable.
    SetRemote("O");
    manager_->OnServicesInitComplete();
    // The scene's settings are written to the store once used, so they would be the stored ones on
    // the next call.
    EXPECT_EQ(rt::Store::GetString("AlarmSetting"),
              R"({"settings":[{"NotificationString":"Scene one","Hour":9,"Minute":0}]})");
    EXPECT_EQ(Scheduled("⭐ Scene one ⭐").size(), 30u);

    // Both sources are now present and differ, which shows that the stored text goes before the
    // scene's.
    rt::Store::SetString("AlarmSetting", R"({"settings":[{"NotificationString":"Kept","Hour":22,"Minute":15}]})");
    manager_->OnServicesInitComplete();
    EXPECT_EQ(Scheduled("⭐ Kept ⭐").size(), 31u);
    // The settings read are also copied into the component, in place of those from the scene.
    EXPECT_EQ(manager_->NotificationSettings.settings.at(0).Minute, 15);
}

TEST_F(AlarmManagerTest, AnUnreadableSettingsTextKeepsTheScheduleAsItIs) {
    Schedule::RegisterAlarm();
    const size_t before = backend_->List().size();
    // Broken JSON, an hour of the wrong type, settings that are no list, and an empty text. All
    // must be refused before anything is cancelled or stored, or a bad remote value would cost the
    // player the reminders already planned.
    for (const char* remote : {"{not json", R"({"settings":[{"Hour":"nine"}]})", R"({"settings":7})", ""}) {
        SetRemote(remote);
        rt::LogCapture log;
        manager_->OnServicesInitComplete();
        EXPECT_TRUE(log.ContainsPart("unreadable remote")) << remote;
        EXPECT_EQ(backend_->List().size(), before) << remote;
        EXPECT_FALSE(rt::Store::HasKey("AlarmSetting")) << remote;
    }
    SetRemote("O");
    rt::Store::SetString("AlarmSetting", "[1,2");
    rt::LogCapture log;
    manager_->OnServicesInitComplete();
    EXPECT_TRUE(log.ContainsPart("unreadable stored AlarmSetting"));
    EXPECT_EQ(backend_->List().size(), before);
    // A damaged stored text must not half-fill the component's settings either.
    EXPECT_EQ(manager_->NotificationSettings.settings.at(0).NotificationString, "Scene one");
}

TEST_F(AlarmManagerTest, ThePublishOfRemoteConfigurationSchedulesOnce) {
    SetRemote(R"({"settings":[{"NotificationString":"Hello","Hour":21,"Minute":0}]})");
    auto go = rt::GameObject::Create("RemoteConfig");
    auto config = go->AddComponent<API::RemoteConfig::RemoteConfigManager>();
    // Waits for the fetch for up to 30 frames, half a second, and stops as soon as it is done; the
    // assertion below reports a fetch that never ended.
    for (int i = 0; i < 30 && !config->IsFetchComplete; ++i) Frames(1);
    ASSERT_TRUE(config->IsFetchComplete);
    // The test never calls the alarm manager itself, so these reminders come from the publish
    // reaching it. 21:00 is still ahead at noon, hence 31.
    EXPECT_EQ(Scheduled("Hello").size(), 31u);
}

}  // namespace
