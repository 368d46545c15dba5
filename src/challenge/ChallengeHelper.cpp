// Stub: the weekly challenge's rules; replaced wholesale by the challenge's rules.
#include "challenge/ChallengeHelper.h"

#include "runtime/kernel/Resets.h"

namespace {
[[maybe_unused]] const bool kReset = rt::Resets::Add("ChallengeHelper", [] { ChallengeHelper::Reset(); });
}  // namespace

void ChallengeHelper::Init() {}
bool ChallengeHelper::IsShowWeekdaysQuest() { return false; }
const ChallengeHelper::SlotMap& ChallengeHelper::GetWeekdaysLevels() { return weekdaysLevels; }
ChallengeHelper::LevelPtr ChallengeHelper::GetLevel(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(weekdaysLevels.size())) return nullptr;
    return weekdaysLevels[static_cast<size_t>(index)].first;
}
void ChallengeHelper::SaveWeekdaysQuestLevelInfo(int32_t index, CHALLENGELEVEL_STATE state) {
    if (index >= 0 && index < static_cast<int32_t>(weekdaysLevels.size()))
        weekdaysLevels[static_cast<size_t>(index)].second = state;
}
void ChallengeHelper::WeekdaysQuestFail() {
    for (auto& slot : weekdaysLevels) slot.second = CHALLENGELEVEL_STATE::LOCK;
    ++weekdaysQuestFailCount;
}
void ChallengeHelper::SaveWeekdaysQuestGetReward() {}
bool ChallengeHelper::IsGetWeekdaysQuestReward() { return false; }
std::vector<int32_t> ChallengeHelper::GetWeekdaysReward() { return {20, 8}; }
ChallengeHelper::TimePoint ChallengeHelper::GetWeekdaysStartDate() { return saturday + std::chrono::hours(78); }
ChallengeHelper::TimePoint ChallengeHelper::GetWeekdaysEndDate() { return saturday + std::chrono::hours(168); }
bool ChallengeHelper::IsNewWeekdaysQuest() { return isShowWeekdaysQuest && isNewWeekdaysQuest; }
void ChallengeHelper::ShownNewWeekdaysQuest() { isNewWeekdaysQuest = false; }
int32_t ChallengeHelper::GetDifficultyIndex() { return 0; }
std::string ChallengeHelper::GetLevelIndices() { return {}; }
void ChallengeHelper::SetRandom(std::function<int32_t(int32_t)>) {}
void ChallengeHelper::Reset() {
    saturday = {};
    weeks = 0;
    weekdaysQuestFailCount = 0;
    isShowWeekdaysQuest = isNewWeekdaysQuest = hasWeekdaysLevels = false;
    weekdaysLevels.clear();
    levelsForDifficulty.clear();
}
