#pragma once
// The map overlay "SettingOverlay": the coin and star counters, the store and settings buttons
// and two columns of side icons for the time-limited features (special offer, holiday pack,
// bundles, weekend sale, weekend quest, weekly challenge, lucky spin). On every entry it decides
// which icons show, starts their once-a-second countdowns, stacks each column so that the
// visible icons sit one below the other, and queues the first-time popups of offers that have
// just started. The offer windows live in the user record and the bundle keys, so they survive
// restarts.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/Value.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Routine.h"
#include "runtime/time/Time.h"
#include "runtime/tween/Sequence.h"
#include "scene/IHandlerBase.h"
#include "screens/PopupResults.h"

// What the weekend quest popup shows: the stage in progress, or every stage.
enum class WEEKEND_QUEST_TYPE : int32_t { UNIT = 0, ALL = 1 };

class SettingOverlayHandler : public rt::Component, public IHandlerBase, public IUIOverlay {
    RT_COMPONENT(SettingOverlayHandler, rt::Component, "SettingOverlayHandler")
public:
    using TimePoint = rt::Calendar::TimePoint;  // local wall-clock time

    // One stored state a bundle, under its key.
    enum class BUNDLE_STATUS : int32_t { HIDE = 0, OPEN_POPUP = 1, PURCHASED = 2 };
    struct Bundle {
        const char* key;
        const char* packName;
    };
    static constexpr std::array<Bundle, 3> kBundles{{{"ROOKIE_PACK_POPUP", "rookiepack"},
                                                     {"EXPERT_PACK_POPUP", "expertpack"},
                                                     {"MASTER_PACK_POPUP", "masterpack"}}};

    // The countdowns, each started and stopped by its name.
    static constexpr const char* kSpecialOfferTimer = "CoStartSpecialOfferTimer";
    static constexpr const char* kHolidayPackTimer = "CoStartHolidayPackTimer";
    static constexpr const char* kWeekendSaleTimer = "CoStartWeekendSaleTimer";
    static constexpr const char* kWeekendQuestTimer = "CoWeekendQuestTimer";
    static constexpr const char* kChallengeTimer = "CoChallengeTimer";

    // The columns: x of each, the first icon's y, the step between visible icons (local units
    // of the column nodes).
    static constexpr float kLeftX = -4.12f;
    static constexpr float kRightX = 4.12f;
    static constexpr float kFirstY = -2.7f;
    static constexpr float kStepY = 3.3f;
    static constexpr float kSlideX = 10;
    static constexpr float kSlideTime = 0.5f;
    static constexpr float kShowAgainAfter = 0.1f;

    static void BindHandlers(rt::HandlerTable& h);

    // Builds the member under the "UIOverlay" root with its layout and the wired handler.
    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

    // --- the scene's objects (SettingOverlayLayout.cpp builds them) -----------------------------
    rt::Ref<rt::TextMesh> coincount, starcount;
    rt::Ref<rt::TextMesh> dataSet;  // the developer label
    rt::Ref<rt::TextMesh> specialOfferText, holidayPackText, weekendSaleTime, weekendQuestText, challengeTime;
    rt::Ref<rt::TextMesh> weekendCollect;     // the quest's progress
    rt::Ref<rt::SpriteRenderer> collectIcon;  // the quest's goal bubble
    rt::Ref<rt::GameObject> specialOffer, holidayPack, weekendSale, weekendQuest, challenge;
    rt::Ref<rt::SpriteRenderer> bundlePack;  // the bundle icon's picture (its object: bundleIcon)
    rt::Ref<rt::GameObject> bundleIcon;
    rt::Ref<rt::GameObject> connectButton;  // the account button, never shown here
    rt::Ref<rt::GameObject> luckySpin;
    // The columns, top to bottom.
    std::vector<rt::Ref<rt::GameObject>> rightItem, leftItem;

    // --- run-time state ------------------------------------------------------------------------
    std::vector<rt::Vec3> orgRightItemPos, orgLeftItemPos;
    bool isHide = false;
    float hideTime = 0;
    rt::Sequence seq;

    // --- overlay messages ----------------------------------------------------------------------
    void DoDataExchange() override {}
    void OnEnterUIOveray(const rt::Value& param) override;
    void OnLeaveUIOveray() override;

    // --- buttons and icons ---------------------------------------------------------------------
    void OnClickStore();
    void OnClickSetting();
    void OnClickSpecialOffer();
    void OnClickHolidayPack();
    void OnClickBundlePack(const rt::Value& item);
    void OnClickWeekendQuest();
    void OnClickChallenge();
    void OnClickWeekendSale();
    void OnClickLuckySpin();
    void OnClickDataSet();

    // Slides the side icons back in / out.
    void ShowOverlay();
    void HideOverlay();
    // Compares the stored cloud-sync flag with one seen before.
    void CheckCloudSync(int32_t previousSync);

    // --- the icons' rules ----------------------------------------------------------------------
    void SetSpecialOffer(bool isShowPopup, bool isCheckBundlePack);
    void SetBundleOffer();
    void SetBundleIcon(const std::string& packName);
    void SetWeekendSalePopup();
    void SetQuestPopup();
    void SetChallengePopup();
    void Restack();

    static bool IsAvailableRookieBundlePopup();
    static bool IsAvailableExpertBundlePopup();
    static bool IsAvailableMasterBundlePopup();

    // The stored dates' form, local time: "yyyy/MM/dd HH:mm:ss".
    static std::string FormatDate(TimePoint local);
    // An unreadable text is the earliest date, so anything counted to it is long over.
    static TimePoint ParseDate(std::string_view text);
    static TimePoint EarliestDate();
    // "HH:MM:SS" with the whole hours not taken modulo 24; nothing left reads "00:00:00".
    static std::string CountdownText(std::chrono::system_clock::duration remaining);

protected:
    void Awake() override;
    void Update() override;

private:
    // Starts the named countdown, but only while the overlay is active (the icon shows anyway).
    void StartTimer(const char* name, std::function<TimePoint()> end, rt::Ref<rt::TextMesh> text,
                    std::function<void()> atZero);
    rt::Task CoCountdown(std::function<TimePoint()> end, rt::Ref<rt::TextMesh> text, std::function<void()> atZero);
    void StartQuestTimer();
    void StartChallengeTimer();
    void SetCoinCount();
    void SlideTo(float rightOffset, float leftOffset);
    int walletHandler_ = 0;
};
