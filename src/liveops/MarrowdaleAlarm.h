#pragma once
// The reminder schedule that brings the player back: a daily reminder at 19:00 for the next 31
// days and the reminders of the daily reward, the lucky spin, the special offer, the holiday
// packs, the weekend quest and the weekly challenge. Every reminder needs the player's reminder
// switch (`notice`). The areas below live ops reach it through the seam of the same name in
// startup (startup/MarrowdaleAlarm.h), which Liveops::Register fills.
#include <functional>
#include <string>

#include "runtime/time/Time.h"

namespace Liveops {

class MarrowdaleAlarm {
public:
    using TimePoint = rt::Calendar::TimePoint;  // local wall-clock times

    static constexpr const char* TITLE = "Plinkett";

    // The week of the weekly challenge as its rules last computed it.
    struct ChallengeWeek {
        TimePoint start{};  // Tuesday 06:00
        TimePoint end{};    // the next Saturday 00:00
        bool rewardTaken = false;
    };

    // Cancels everything and schedules the whole set again, in the order that hands out the ids.
    static void RegisterAlarm();
    static void AllUnRegister();
    static void RegisterDailyAlarm();
    static void RegisterRewardDailyAlarm();
    static void RegisterSpinAlarm();
    static void RegisterSpecialOfferAlarm();
    static void RegisterXmasPackAlarm();
    static void RegisterValentinePackAlarm();
    static void RegisterQuestAlarm();
    static void RegisterChallengeAlarm();

    // 19:00:00 on the date of now + days.
    static TimePoint GetFireTickAfterDays(int days);

    // The challenge's week. Until the challenge area answers, it is the week of this Saturday
    // (Tuesday 06:00 to the next Saturday) with the reward read from the challenge's record.
    static void SetChallengeWeek(std::function<ChallengeWeek()> week);
    static ChallengeWeek GetChallengeWeek();
    // Tests: the text draws (a number below n); empty: a random draw.
    static void SetDraw(std::function<int(int n)> draw);

    // Installs every entry point of the startup seam.
    static void InstallSeam();

    static void Reset();  // registered with rt::Resets
};

}  // namespace Liveops
