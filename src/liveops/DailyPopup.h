#pragma once
// "DailyPopup": the seven-day reward calendar. On each calendar day the player comes back the
// map opens it and the next day of the sequence is handed out (missed days do not reset it),
// from 20 coins on the first day to 100 coins and two boosters on the seventh. "REWARD" holds
// which days were received ("1") as seven entries joined by ",", "REWARD_TIME" when the
// calendar was last opened (the map shows it once a day, the daily reminder counts from it).
//
// The day's entry is written only once its grants are in the saved wallet, so a calendar that is
// left without its claim (the game ends) offers the same day again on the next visit.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/kernel/Value.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Routine.h"
#include "scene/IHandlerBase.h"

// One day's cell: which of its eight parts show says whether the day was received, is today,
// tomorrow or later.
class DailyItem : public rt::Component {
    RT_COMPONENT(DailyItem, rt::Component, "DailyItem")
public:
    // i < 0: received; 0: today; 1: tomorrow; 2 or more: a later day.
    void SetUI(int32_t i);
    // The received look: the shade and the check over the cell.
    void GetReward();

    rt::Ref<rt::GameObject> item;   // the reward's picture
    rt::Ref<rt::GameObject> day;    // "DAY n"
    rt::Ref<rt::GameObject> today;  // "TODAY"
    rt::Ref<rt::GameObject> checkIcon;
    rt::Ref<rt::GameObject> curtain;     // the shade over a received day
    rt::Ref<rt::GameObject> rewardBox;   // a closed gift box: what the day holds is a surprise
    rt::Ref<rt::GameObject> rewardList;  // the counts of the day's rewards
    rt::Ref<rt::GameObject> todayBg;     // the highlighted background
};

class DailyPopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(DailyPopupHandler, rt::Component, "DailyPopupHandler")
public:
    static constexpr const char* kName = "DailyPopup";
    static constexpr const char* kRewardKey = "REWARD";
    static constexpr const char* kRewardTimeKey = "REWARD_TIME";
    static constexpr const char* kFresh = "0,0,0,0,0,0,0";
    static constexpr int kDays = 7;
    static constexpr int kCoins = 5;

    static void BindHandlers(rt::HandlerTable& h);

    // --- state of one opening ----------------------------------------------------------------
    std::vector<std::string> dailyRewardInfo;  // the seven entries of "REWARD"
    int32_t today = -1;                        // the day handed out now; -1: none
    bool isCloseable = false;

    // --- the scene's parts -------------------------------------------------------------------
    std::array<rt::Ref<DailyItem>, kDays> daily;
    rt::Ref<rt::GameObject> xmasDeco, closeBtn, claimBtn;
    rt::Ref<rt::TextMesh> coinText;
    rt::Ref<rt::SpriteRenderer> topCoinIcon;
    rt::Ref<rt::GameObject> coinsRoot;
    std::array<rt::Ref<rt::SpriteRenderer>, kCoins> coins;

    // --- popup messages and buttons ------------------------------------------------------------
    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value& param) override;  // the parameter is ignored
    void OnLeavePopup() override;
    void OnEscape();
    void OnClickClaim();
    void OnClickClose();

    // The day's grants (index 0..6), then the wallet's save; any other index only saves.
    static void RewardItem(int32_t day);
    // The seven entries of a stored "REWARD"; anything but seven "0"/"1" entries is a fresh
    // calendar (logged).
    static std::vector<std::string> ReadDailyReward();
    // Stores the entries joined by "," and makes them durable.
    static void SetDailyReward(const std::vector<std::string>& entries);

    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

protected:
    void Awake() override;

private:
    void Close();
    rt::Task CoDailyReward();
    bool claimed_ = false;  // this opening's claim has begun
};

namespace Liveops {
rt::Ref<rt::GameObject> BuildDailyPopup(const rt::Ref<rt::GameObject>& root);
}  // namespace Liveops
