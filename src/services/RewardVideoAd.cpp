#include "services/RewardVideoAd.h"

#include <chrono>

#include <date/date.h>

#include "core/DateText.h"
#include "core/Platform.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"
#include "runtime/kernel/Resets.h"

namespace {

constexpr const char* kDateFormat = "%Y/%m/%d %H:%M:%S";
constexpr const char* kNone = "NONE";

// Local midnight of today, on the local wall-clock scale.
rt::Calendar::TimePoint TodayMidnight() {
    const auto local = rt::Calendar::LocalNow();
    return std::chrono::time_point_cast<rt::Calendar::TimePoint::duration>(
        std::chrono::floor<date::days>(local));
}

}  // namespace

std::string RewardVideoAd::TodayText() { return Vornhale::DateText::FormatUtc(TodayMidnight(), kDateFormat); }

std::optional<int> RewardVideoAd::DaysSinceStoredDate() {
    const std::string stored = rt::Store::GetString(rewardDateKey, kNone);
    if (stored == kNone) return std::nullopt;
    // A text in any other form (an older culture's separators) counts as no date.
    const auto date = Vornhale::DateText::ParseExact(stored, kDateFormat);
    if (!date) return std::nullopt;
    // Whole days, cut toward zero: a stored date in the future gives 0 or fewer.
    return static_cast<int>(std::chrono::duration_cast<date::days>(TodayMidnight() - *date).count());
}

void RewardVideoAd::Init() {
    isPossibleToCoinRoulette = false;
    SetRewardDate();
}

void RewardVideoAd::SetRewardDate() {
    if (auto days = DaysSinceStoredDate(); days && *days <= 0) return;
    rt::Store::SetInt(rewardCountKey, 0);
    rt::Store::SetString(rewardDateKey, TodayText());
    rt::Store::Save();
}

bool RewardVideoAd::IsAvailableReward() {
    const auto days = DaysSinceStoredDate();
    if (!days) return true;
    if (*days < DAY) return rt::Store::GetInt(rewardCountKey, 0) < DAILY_REWARD_COUNT;
    SetRewardDate();
    return true;
}

void RewardVideoAd::SetRewardCount() {
    rt::Store::SetInt(rewardCountKey, rt::Store::GetInt(rewardCountKey, 0) + 1);
    rt::Store::Save();
}

bool RewardVideoAd::IsShowRewardAdAlaertPopup() { return rt::Store::GetInt(rewardPopupKey, 0) == 0; }

void RewardVideoAd::SetShowRewardAdAlertPopup() {
    rt::Store::SetInt(rewardPopupKey, 1);
    rt::Store::Save();
}

void RewardVideoAd::ShowVideo(const std::function<void(bool)>& callback) {
    Vornhale::Platform::SetRecoverPoint("showvideo");
    if (callback) callback(true);
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("RewardVideoAd", [] {
    RewardVideoAd::SetPossibleToCoinRoulette(false);
});
}  // namespace
