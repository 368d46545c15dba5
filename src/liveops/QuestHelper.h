#pragma once
// The weekend quest: Saturday 07:00 to Monday 19:00 (local), one event of the data set's
// weekend-quest table a weekend, stages of goal items counted over cleared levels, and the
// bookkeeping of the stage rewards. Everything is static and main-thread only; dates come from
// the calendar clock (rt::Calendar) with plain clock arithmetic, no daylight-saving adjustment.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/WeekendQuests.h"
#include "runtime/kernel/Event.h"
#include "runtime/kernel/Math.h"
#include "runtime/time/Time.h"

class QuestHelper {
public:
    using TimePoint = rt::Calendar::TimePoint;  // local wall-clock times on the clock's scale

    static constexpr const char* weekendQuestKey = "WEEKEND_QUEST";
    static constexpr const char* weekendQuestRewardKey = "WEEKEND_QUEST_REWARD";
    static constexpr const char* isFirstWeekendQuest = "FIRST_WEEKEND_QUEST";

    static inline rt::Event<> OnResetCount;
    static inline rt::Event<> OnCompleteWeekendQuest;
    static inline rt::Event<std::string, int32_t> OnCollect;  // goal sprite, the level's count

    static inline std::vector<std::shared_ptr<Data::WeekendQuests>> weekendQuests;
    static inline int32_t count = 0;
    static inline int32_t weeks = 0;
    static inline int32_t questNumber = 0;
    static inline int32_t collectCount = 0;
    static inline int32_t rewardIndex = -1;
    static inline bool isShowWeekendQuest = false;
    static inline bool isNewWeekendQuest = false;
    static inline TimePoint saturday{};
    static inline std::shared_ptr<Data::WeekendQuests> todayQuest;

    static void Init();
    static bool IsShowWeekendQuest();
    static TimePoint GetThisSaturday();
    static TimePoint GetWeekendStartDate();
    static TimePoint GetWeekendEndDate();
    // Null (logged) when the table is empty.
    static std::shared_ptr<Data::WeekendQuests> GetEvent();
    static bool IsGetWeekendQuestAllReward();
    static void ResetCount();
    static bool Collect(int32_t blockNumber, int32_t color);
    static void SaveCollect();
    static bool IsNewWeekendQuest();
    static void ShownNewWeekendQuest();
    static bool HasReward();
    static void SetRewardValue();

    // The stage whose reward a claim pays: the first one not yet claimed (rewardIndex + 1), or
    // null when none waits. With one stage pending that is also the stage completed last.
    static std::shared_ptr<Data::WeekendQuest> GetRewardStage();
    // Pays every reward item of GetRewardStage() into the wallet ("quest"), saves the wallet and
    // counts the claim; the paid stage, or null (nothing paid) when none waits.
    static std::shared_ptr<Data::WeekendQuest> ClaimReward();

    static std::string GetSpriteName(int32_t blockNumber, int32_t color);
    static rt::Color GetColor(int32_t blockNumber, int32_t color);
    // The same colour as the bubble colour (0..5) it matches, for the pop sequence's marker.
    static int32_t GetColorIndex(int32_t blockNumber, int32_t color);
    static std::string GetItemId(int32_t blockNumber);
    static std::string GetRewardSpriteName(const std::string& id);
    static rt::Vec3 GetRewardSpriteScale(const std::string& id);
    static std::string GetQuestDescription(int32_t blockNumber, int32_t color);
    static std::string GetDescription(int32_t blockNumber, int32_t color);

    static int32_t GetCount() { return count; }
    static int32_t GetWeeks() { return weeks; }
    static int32_t GetQuestNumber() { return questNumber; }
    static int32_t GetCollectCount() { return collectCount; }
    static bool GetIsShowWeekendQuest() { return isShowWeekendQuest; }

    // The stages of this weekend's event (0 without one).
    static int32_t StageCount();

    // Tests: forget every static (registered with rt::Resets).
    static void Reset();

private:
    static void InitForSaveData();
    static void SetWeekendQuests();
    static void StoreProgress();
};
