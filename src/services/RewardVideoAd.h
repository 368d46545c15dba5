#pragma once
// The daily allowance of rewarded videos kept in the key-value store: the count of videos
// watched in the current day, the day it belongs to, and whether the explanation popup was
// shown. Days follow the device's local calendar.
#include <functional>
#include <optional>
#include <string>

class RewardVideoAd {
public:
    static constexpr int DAILY_REWARD_COUNT = 5;
    static constexpr int DAY = 1;
    static constexpr const char* rewardDateKey = "REWARD_DATE";
    static constexpr const char* rewardCountKey = "REWARD_COUNT";
    static constexpr const char* rewardPopupKey = "REWARD_VIDEOAD_POPUP";

    static void Init();
    // Starts a new period (count 0, today's midnight) when the stored day is past or unset.
    static void SetRewardDate();
    static bool IsAvailableReward();
    static void SetRewardCount();
    static bool IsShowRewardAdAlaertPopup();
    static void SetShowRewardAdAlertPopup();
    static bool IsPossibleToCoinRoulette() { return isPossibleToCoinRoulette; }
    static void SetPossibleToCoinRoulette(bool on) { isPossibleToCoinRoulette = on; }
    static bool IsPossibleToShowVideo() { return false; }
    // Names the recover point "showvideo" and answers true at once; it shows no video.
    static void ShowVideo(const std::function<void(bool)>& callback);

    // Today's local midnight as stored: "yyyy/MM/dd 00:00:00", always with "/" and ":".
    static std::string TodayText();
    // Whole days from the stored date to today's midnight; none when no readable date is stored.
    static std::optional<int> DaysSinceStoredDate();

private:
    static inline bool isPossibleToCoinRoulette = false;
};
