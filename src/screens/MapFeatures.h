#pragma once
// What the map overlay asks of the weekend quest and the weekly challenge beyond LevelQuest:
// whether their side icons show, whether they are new this week, and when they end. Both
// features live above the screens (live ops, the challenge area), which install their answers
// here when they register. Until then neither is running: no icon, nothing new, no countdown.
#include <functional>

#include "runtime/time/Time.h"

namespace MapFeatures {

using TimePoint = rt::Calendar::TimePoint;  // local wall-clock time, as Calendar::LocalNow

// The weekend quest's questions that LevelQuest does not carry.
struct QuestHooks {
    std::function<bool()> isNewWeekendQuest;     // not yet announced this weekend
    std::function<void()> shownNewWeekendQuest;  // marks it announced
    std::function<bool()> isGetWeekendQuestAllReward;
    std::function<TimePoint()> getWeekendEndDate;
};

// The weekly challenge's questions.
struct ChallengeHooks {
    std::function<void()> init;
    std::function<bool()> isShowWeekdaysQuest;  // the icon may show this week
    std::function<bool()> showFlag;             // open and its reward not yet taken
    std::function<bool()> isNewWeekdaysQuest;   // the week was newly drawn
    std::function<void()> shownNewWeekdaysQuest;
    std::function<TimePoint()> getWeekdaysEndDate;
};

// Empty functions keep the default answer of their slot.
void InstallQuest(QuestHooks hooks);
void InstallChallenge(ChallengeHooks hooks);
// Every slot back to its default (registered with rt::Resets).
void Reset();

namespace Quest {
bool IsNewWeekendQuest();
void ShownNewWeekendQuest();
bool IsGetWeekendQuestAllReward();
// Without a quest: the epoch, long over.
TimePoint GetWeekendEndDate();
}  // namespace Quest

namespace Challenge {
void Init();
bool IsShowWeekdaysQuest();
bool ShowFlag();
bool IsNewWeekdaysQuest();
void ShownNewWeekdaysQuest();
// Without a challenge: the epoch, long over.
TimePoint GetWeekdaysEndDate();
}  // namespace Challenge

}  // namespace MapFeatures
