#pragma once
// The weekend quest's two popups and their row widgets.
// - "WeekendQuestPopup": the quest itself, the stage in progress with its goal and rewards (form
//   UNIT) or all three stages with their progress (form ALL), and the time left until Monday 19:00.
// - "WeekendQuestAlertPopup": the gift box of a completed stage whose rewards the player claims
//   (form QUEST_COMPLETE), or the warning before a level with counted goal bubbles is given up
//   (form QUEST_ALERT).
// Both read the quest afresh each time they open; they keep nothing between showings.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/WeekendQuests.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Routine.h"
#include "scene/IHandlerBase.h"
#include "screens/PopupResults.h"
#include "screens/SettingOverlayHandler.h"

class GlimProgress;

// The alert's forms; the level flow names QUEST_ALERT in PopupResults.h, the map overlay sends
// QUEST_COMPLETE as 0.
inline constexpr int32_t kWeekendQuestComplete = 0;

// An icon with a number under it.
struct WeekendQuestItem {
    rt::Ref<rt::GameObject> root;
    rt::Ref<rt::SpriteRenderer> icon;
    rt::Ref<rt::TextMesh> text;
    rt::Vec3 baseScale{1, 1, 1};  // the icon's scale as laid out; Reset's scale multiplies it

    // `grouped`: "{0:#,##0}", else "{0}".
    void Reset(const std::string& sprite, int32_t count, bool grouped, rt::Vec3 scale);
};

// The two rewards of the stage in progress.
struct UnitQuest {
    rt::Ref<rt::GameObject> root;
    std::array<WeekendQuestItem, 2> rewards;
    void Reset(const Data::WeekendQuests& event);
};

// One stage row of the ALL form: locked, open (with its progress) or clear.
struct WeekendQuestMold {
    rt::Ref<rt::GameObject> root, unlock, locked, clear;
    std::array<WeekendQuestItem, 2> rewards;
    rt::Ref<rt::GameObject> collectRoot;
    rt::Ref<rt::SpriteRenderer> collectIcon;
    rt::Ref<rt::TextMesh> collectCount;
    rt::Ref<GlimProgress> progress;
    std::shared_ptr<Data::WeekendQuest> quest;

    void Reset(const std::shared_ptr<Data::WeekendQuest>& stage, const std::string& goalSprite);
    void SetProgress(const std::string& goalSprite);
};

// The three stage rows.
struct AllQuest {
    rt::Ref<rt::GameObject> root;
    std::array<WeekendQuestMold, 3> quests;
    void Reset(const Data::WeekendQuests& event);
};

class WeekendQuestPopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(WeekendQuestPopupHandler, rt::Component, "WeekendQuestPopupHandler")
public:
    using WEEKEND_QUEST_TYPE = ::WEEKEND_QUEST_TYPE;
    static constexpr const char* kName = "WeekendQuestPopup";

    static void BindHandlers(rt::HandlerTable& h);

    void DoDataExchange() override {}
    // The parameter: the form (WEEKEND_QUEST_TYPE as an integer).
    void OnEnterPopup(const rt::Value& param) override;
    void OnLeavePopup() override;
    void OnClickClose();
    void OnEscape();

    // "hh:mm:ss" of the time left, the hours counting whole days as 24 each; "00:00:00" once
    // nothing is left.
    static std::string FormatTimeLeft(rt::Calendar::TimePoint::duration left);

    rt::Ref<rt::GameObject> xmasDeco;
    UnitQuest unitQuest;
    AllQuest allQuest;
    WeekendQuestItem collect;
    rt::Ref<rt::TextMesh> eventName, timer, description, collectText;
    WEEKEND_QUEST_TYPE form = WEEKEND_QUEST_TYPE::UNIT;

    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

private:
    void SetUI();
    rt::Task CoTimer();
};

class WeekendQuestAlertPopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(WeekendQuestAlertPopupHandler, rt::Component, "WeekendQuestAlertPopupHandler")
public:
    using WEEKEND_QUEST_ALERT_RESULT = ::WEEKEND_QUEST_ALERT_RESULT;
    static constexpr const char* kName = "WeekendQuestAlertPopup";
    static constexpr int kCoins = 5;

    static void BindHandlers(rt::HandlerTable& h);

    void DoDataExchange() override {}
    // The parameter: the form (kWeekendQuestComplete or WEEKEND_QUEST_ALERT_TYPE::QUEST_ALERT).
    void OnEnterPopup(const rt::Value& param) override;
    void OnLeavePopup() override;
    void OnClickPlayOn();
    void OnClickClose();
    void OnEscape();
    // The claim of the QUEST_COMPLETE form: pays the waiting stage once, flies its coins and item
    // to the counters, then closes with CLOSE.
    rt::Task CoOnClickGet();

    // The gift box of stage 0, 1, 2.
    static std::string GiftSprite(int32_t stage);

    rt::Ref<rt::GameObject> xmasDeco, questComplete, alert;
    rt::Ref<rt::TextMesh> eventName;
    std::array<WeekendQuestItem, 2> rewardItems;
    WeekendQuestItem collect;
    rt::Ref<rt::TextMesh> description;
    rt::Ref<rt::GameObject> top, clearConfetti;
    rt::Ref<rt::SpriteRenderer> topCoinIcon, topItemIcon;
    std::array<rt::Ref<rt::SpriteRenderer>, kCoins> coins;
    std::array<rt::Ref<rt::SpriteRenderer>, 1> items;
    rt::Ref<rt::GameObject> coinIcon, itemIcon;
    rt::Ref<rt::SpriteRenderer> boxBottom;
    rt::Ref<rt::TextMesh> topCoinText, topItemText;
    rt::Ref<rt::GameObject> btnGet;  // hidden while its claim runs
    std::shared_ptr<Data::WeekendQuests> weekendQuests;
    int32_t form = kWeekendQuestComplete;

    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

private:
    void SetUI();
    void SetCounters(const Data::WeekendQuest& stage);
    void CloseWith(WEEKEND_QUEST_ALERT_RESULT result);
    rt::Task CoFlight(rt::Ref<rt::GameObject> from, rt::Ref<rt::SpriteRenderer> to, int count, std::string id,
                      bool isCoin);
    bool claiming_ = false;
};

namespace Liveops {
// The two popups' builders, each making its member under the "PopupWnd" root.
rt::Ref<rt::GameObject> BuildWeekendQuestPopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildWeekendQuestAlertPopup(const rt::Ref<rt::GameObject>& root);
}  // namespace Liveops
