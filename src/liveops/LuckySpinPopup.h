#pragma once
// "LuckySpinPopup": the free prize wheel. A free spin eases the wheel onto a slot drawn by
// weight, the prize goes into the wallet (doubled to quadrupled by a rewarded video where the
// slot allows), and the next free spin comes twelve hours later; a video cuts six hours off the
// wait. The next spin's time lives in "SPIN_REWARD_TIME" ("NONE": a spin is free now), so it
// survives the popup and restarts; the spin reminder follows it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/kernel/Object.h"
#include "runtime/kernel/Value.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Routine.h"
#include "runtime/time/Time.h"
#include "runtime/tween/Tween.h"
#include "scene/IHandlerBase.h"

class LuckySpinPopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(LuckySpinPopupHandler, rt::Component, "LuckySpinPopupHandler")
public:
    using TimePoint = rt::Calendar::TimePoint;  // local wall-clock time

    static constexpr const char* kName = "LuckySpinPopup";
    static constexpr const char* kSpinKey = "SPIN_REWARD_TIME";
    static constexpr int MAX_COUNT = 8;
    static constexpr int kCoins = 5;
    static constexpr int kCoinRowLimit = 100;  // from this many coins on, the second weight row
    static constexpr int kSpinHours = 12;      // the wait after a claimed spin
    static constexpr int kWatchHours = -6;     // what one video takes off the wait

    using Weights = std::array<int32_t, MAX_COUNT>;

    LuckySpinPopupHandler();
    static void BindHandlers(rt::HandlerTable& h);

    // --- the prize table (rebuilt on every opening; the weight rows at construction) ----------
    std::array<std::string, MAX_COUNT> itemIds;
    std::array<int32_t, MAX_COUNT> itemCounts{};
    std::array<std::string, MAX_COUNT> itemSpriteNames;
    std::array<int32_t, MAX_COUNT> rewardTimes{};  // the video's multiplier of each slot
    std::array<Weights, 2> probByCoin{};           // [0]: fewer than 100 coins, [1]: 100 or more
    Weights probabilities{};                       // the row of this opening

    // --- the motion --------------------------------------------------------------------------
    float _TotalTime = 5;
    float _Friction = 2.6f;
    float _SpeedUpTime = 0;
    static constexpr float kIdleTurnSeconds = 3;  // one idle turn of the wheel

    // --- state of one opening ----------------------------------------------------------------
    int32_t mForceReward = -1;
    bool isRewardAniStarted = false;
    bool isGain = false;
    bool isShowAd = false;
    std::optional<TimePoint> rewardTime;

    // --- the scene's parts (Build lays them out) -----------------------------------------------
    rt::Ref<rt::GameObject> wheel;
    std::array<rt::Ref<rt::SpriteRenderer>, MAX_COUNT> slotIcons;
    std::array<rt::Ref<rt::TextMesh>, MAX_COUNT> slotCounts;
    rt::Ref<rt::GameObject> stopBtn, claimBtn, claimVideo, closeBtn, watchBtn, okBtn;
    rt::Ref<rt::TextMesh> claimText;
    rt::Ref<rt::BoxCollider> closeCollider, watchBtnCollider;
    rt::Ref<rt::GameObject> rewardRoot, rewardAni;
    rt::Ref<rt::SpriteRenderer> itemIcon;
    rt::Ref<rt::TextMesh> itemCount;
    rt::Ref<rt::GameObject> againText;  // the waiting look: its caption and both countdowns
    rt::Ref<rt::TextMesh> timerText, timerText2;
    rt::Ref<rt::GameObject> top;
    rt::Ref<rt::SpriteRenderer> topItemIcon;
    rt::Ref<rt::TextMesh> topItemText;
    rt::Ref<rt::GameObject> coinsRoot;
    std::array<rt::Ref<rt::SpriteRenderer>, kCoins> coins;

    // --- popup messages and buttons ------------------------------------------------------------
    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value& param) override;  // the parameter is ignored
    void OnLeavePopup() override;
    void OnClickStop();
    void OnClickClaim();
    void OnClickClose();
    void OnClickWatch(const rt::Value& item);
    void OnClickOk();

    // --- the rules -----------------------------------------------------------------------------
    // A spin is free when "SPIN_REWARD_TIME" is "NONE" or absent, or its time has come (it then
    // becomes "NONE"). An unreadable time is no wait either (logged and cleared).
    static bool CanSpin();
    // Moves the next free spin `hours` on from the stored time (from now when none is stored),
    // stores it, and lets the countdown and the spin reminder follow.
    void SetSpinTime(int32_t hours);
    // The slot of this opening's draw: slot 0 for a player who never claimed a spin, else by
    // weight from VHTool::Rand.
    int32_t GetRandomElement();
    // The slot whose running weight sum first exceeds `draw` (0 <= draw < the row's sum); the
    // last slot for a draw past the sum.
    static int32_t SlotOf(int32_t draw, const Weights& weights);
    // The forward turn from `startAngle` that ends exactly on `targetAngle`: one to two whole
    // turns (360 <= turn < 720 for a start in 0..360).
    static float TotalTurn(float startAngle, float targetAngle);
    // The eased share of the turn `elapsed` seconds into it.
    float Progress(float elapsed) const;
    // The stored next-spin time; none for "NONE", an absent key or an unreadable text.
    static std::optional<TimePoint> ReadSpinTime();
    static std::string FormatTime(TimePoint local);  // "yyyy/MM/dd HH:mm:ss"

    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

protected:
    void OnDisable() override;

private:
    void SetItem();
    void FillTable();  // the slots' items, counts, pictures and multipliers, and the wheel's faces
    void SetLuckySpinState();
    void SetNextTimeImage();
    void SetRewardItem();
    void StartIdleRotation();
    void StopIdleRotation();
    void StartTimer();
    void StopTimer();
    void ClosePopup();
    static bool IsVideoReady();
    rt::Task CoPlay(float startAngle, float totalTurn);
    rt::Task CoAnimationReward();
    rt::Task CoClosePopup(bool close);
    rt::Task CoClaimAfterVideo();
    rt::Task CoRewardLuckySpin4Hour();
    rt::Task CoFlyIn(int32_t slot);

    rt::Tween idleRotation_;
    bool claimWithVideo_ = false;  // the claim button offers the video's multiplier
};

namespace Liveops {
rt::Ref<rt::GameObject> BuildLuckySpinPopup(const rt::Ref<rt::GameObject>& root);
// Adds "LuckySpinPopup" and "DailyPopup" to the popups of the first scene.
void RegisterRewardPopups();
}  // namespace Liveops
