/*
 * Keeps two sets of replaceable callbacks and answers the map's questions through them. Installing
 * fills slots, the functions in Quest and Challenge look up their slot at each call and forward to
 * it, and Reset empties both sets. An empty slot gives false or a default TimePoint, or does
 * nothing, so callers need not know whether a feature is installed.
 */
#include "screens/MapFeatures.h"

#include <utility>

#include "runtime/kernel/Resets.h"

namespace MapFeatures {
namespace {

// Built on the first call, so an install made during another file's static initialisation still
// finds a constructed object.
QuestHooks& QuestSlots() {
    static QuestHooks hooks;
    return hooks;
}

ChallengeHooks& ChallengeSlots() {
    static ChallengeHooks hooks;
    return hooks;
}

template <class F>
void Take(F& slot, F& given) {
    // An install merges: hooks with only init set replace init and leave the other five challenge
    // slots as they were.
    if (given) slot = std::move(given);
}

// Runs at static initialisation; the constant is not read, only the registration matters.
[[maybe_unused]] const bool kReset = rt::Resets::Add("MapFeatures", [] { Reset(); });

}  // namespace

void InstallQuest(QuestHooks hooks) {
    QuestHooks& s = QuestSlots();
    Take(s.isNewWeekendQuest, hooks.isNewWeekendQuest);
    Take(s.shownNewWeekendQuest, hooks.shownNewWeekendQuest);
    Take(s.isGetWeekendQuestAllReward, hooks.isGetWeekendQuestAllReward);
    Take(s.getWeekendEndDate, hooks.getWeekendEndDate);
}

void InstallChallenge(ChallengeHooks hooks) {
    ChallengeHooks& s = ChallengeSlots();
    Take(s.init, hooks.init);
    Take(s.isShowWeekdaysQuest, hooks.isShowWeekdaysQuest);
    Take(s.showFlag, hooks.showFlag);
    Take(s.isNewWeekdaysQuest, hooks.isNewWeekdaysQuest);
    Take(s.shownNewWeekdaysQuest, hooks.shownNewWeekdaysQuest);
    Take(s.getWeekdaysEndDate, hooks.getWeekdaysEndDate);
}

void Reset() {
    QuestSlots() = QuestHooks{};
    ChallengeSlots() = ChallengeHooks{};
}

namespace Quest {
// Calling an empty std::function throws std::bad_function_call, hence the test before each call
// here and below.
bool IsNewWeekendQuest() { return QuestSlots().isNewWeekendQuest ? QuestSlots().isNewWeekendQuest() : false; }
void ShownNewWeekendQuest() {
    if (QuestSlots().shownNewWeekendQuest) QuestSlots().shownNewWeekendQuest();
}
bool IsGetWeekendQuestAllReward() {
    return QuestSlots().isGetWeekendQuestAllReward ? QuestSlots().isGetWeekendQuestAllReward() : false;
}
TimePoint GetWeekendEndDate() {
    return QuestSlots().getWeekendEndDate ? QuestSlots().getWeekendEndDate() : TimePoint{};
}
}  // namespace Quest

namespace Challenge {
void Init() {
    if (ChallengeSlots().init) ChallengeSlots().init();
}
bool IsShowWeekdaysQuest() {
    return ChallengeSlots().isShowWeekdaysQuest ? ChallengeSlots().isShowWeekdaysQuest() : false;
}
bool ShowFlag() { return ChallengeSlots().showFlag ? ChallengeSlots().showFlag() : false; }
bool IsNewWeekdaysQuest() {
    return ChallengeSlots().isNewWeekdaysQuest ? ChallengeSlots().isNewWeekdaysQuest() : false;
}
void ShownNewWeekdaysQuest() {
    if (ChallengeSlots().shownNewWeekdaysQuest) ChallengeSlots().shownNewWeekdaysQuest();
}
TimePoint GetWeekdaysEndDate() {
    return ChallengeSlots().getWeekdaysEndDate ? ChallengeSlots().getWeekdaysEndDate() : TimePoint{};
}
}  // namespace Challenge

}  // namespace MapFeatures
