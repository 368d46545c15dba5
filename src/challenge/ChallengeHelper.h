#pragma once
// The weekly challenge: five levels drawn each week from the classes the player has cleared,
// open from Tuesday 06:00 to the end of Friday, with one reward for clearing all five. Static
// and main-thread only; dates come from the calendar clock (rt::Calendar, local wall-clock
// time) and the draws from a seedable source, so tests fix both.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "challenge/ChallengeTypes.h"
#include "data/Level.h"
#include "runtime/time/Time.h"

class ChallengeHelper {
public:
    using TimePoint = rt::Calendar::TimePoint;
    using LevelPtr = std::shared_ptr<Data::Level>;
    // The week's five slots in slot order 0..4; a level occurs at most once.
    using SlotMap = std::vector<std::pair<LevelPtr, CHALLENGELEVEL_STATE>>;

    static constexpr const char* weekdaysQuestRewardKey = "WEEKDAYS_QUEST_REWARD";
    static constexpr const char* weekdaysQuestFailCountKey = "WEEKDAYS_QUEST_FAILCOUNT";
    static constexpr const char* isFirstWeekdaysQuest = "FIRST_WEEKDAYS_QUEST";

    static inline TimePoint saturday{};
    static inline int32_t weeks = 0;
    static inline std::map<int32_t, std::vector<int32_t>> difficulties;
    static inline int32_t weekdaysQuestFailCount = 0;
    static inline bool isShowWeekdaysQuest = false;
    static inline bool isNewWeekdaysQuest = false;
    static inline SlotMap weekdaysLevels;
    static inline bool hasWeekdaysLevels = false;  // the map is "absent" until the first load or draw
    static inline std::map<int32_t, std::vector<LevelPtr>> levelsForDifficulty;

    static void Init();
    static bool IsShowWeekdaysQuest();
    static const SlotMap& GetWeekdaysLevels();
    // Null when the slot is out of range or the week is undrawn.
    static LevelPtr GetLevel(int32_t index);
    static void SaveWeekdaysQuestLevelInfo(int32_t index, CHALLENGELEVEL_STATE state);
    static void WeekdaysQuestFail();
    static void SaveWeekdaysQuestGetReward();
    static bool IsGetWeekdaysQuestReward();
    // [coins, booster code]
    static std::vector<int32_t> GetWeekdaysReward();
    static TimePoint GetWeekdaysStartDate();
    static TimePoint GetWeekdaysEndDate();
    static bool IsNewWeekdaysQuest();
    static void ShownNewWeekdaysQuest();
    static int32_t GetWeeks() { return weeks; }
    static bool GetIsShowWeekdaysQuest() { return isShowWeekdaysQuest; }
    static int32_t GetWeekdaysQuestFailCount() { return weekdaysQuestFailCount; }
    static int32_t GetDifficultyIndex();
    static std::string GetLevelIndices();

    // Tests: the draws (an integer in [0, n)); empty: the shared random source.
    static void SetRandom(std::function<int32_t(int32_t n)> draw);
    static void Reset();  // registered with rt::Resets
};
