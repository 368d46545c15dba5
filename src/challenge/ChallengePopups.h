#pragma once
// The weekly challenge's two popups.
// - "ChallengePopup": a slot's level popup in three forms: PLAY (start the slot), CONTINUE (the
//   warning that leaving restarts the run) and RETRY (the run failed). It shows the run's
//   progress over the five slots and closes with the player's CHALLENGE_RESULT.
// - "ChallengeAlertPopup": the announcement of a new week (START, with the time left and the
//   reward to win) or of a completed run (COMPLETE, where the reward is claimed, paid into the
//   wallet and flown to the counters). Its result is a CHALLENGE_ALERT_RESULT.
// Both read the challenge afresh each time they open; neither keeps anything between showings.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "challenge/ChallengeTypes.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/Value.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Routine.h"
#include "scene/IHandlerBase.h"

namespace Data {
class Level;
}

// A reward row: an icon with its amount beside it.
struct ChallengeRewardItem {
    rt::Ref<rt::GameObject> root;
    rt::Ref<rt::SpriteRenderer> icon;
    rt::Ref<rt::TextMesh> text;
    rt::Vec3 baseScale{1, 1, 1};  // the icon's scale as laid out; Reset's scale multiplies it

    // "{0}" of the count.
    void Reset(const std::string& sprite, int32_t count, rt::Vec3 scale);
};

class ChallengePopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(ChallengePopupHandler, rt::Component, "ChallengePopupHandler")
public:
    static constexpr const char* kName = "ChallengePopup";
    static constexpr int kSlots = 5;

    static void BindHandlers(rt::HandlerTable& h);

    // --- set when the game is built ------------------------------------------------------------
    rt::Ref<rt::TextMesh> description;
    rt::Ref<rt::GameObject> xmasDeco, btnPlay, btnContinue, btnRetry;
    std::array<rt::Ref<rt::GameObject>, kSlots> levelUnlock, levelLock;
    rt::Ref<rt::TextMesh> title;

    // --- this showing (`form` is the popup's type: `type()` is the component class) -----------
    CHALLENGE_TYPE form = CHALLENGE_TYPE::PLAY;
    std::shared_ptr<Data::Level> level;
    int32_t levelIndex = 0;

    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

    void DoDataExchange() override {}
    // The parameter: {"type": CHALLENGE_TYPE, "level": the slot's Data::Level (shared),
    // "levelIndex": the slot 0..4}.
    void OnEnterPopup(const rt::Value& param) override;
    void OnLeavePopup() override {}
    void SetUI();
    void OnClickPlay();
    void OnClickContinue();
    void OnClickRetry();
    void OnClickClose();
    void OnEscape();

protected:
    void Awake() override;

private:
    void CloseWith(CHALLENGE_RESULT result);
};

class ChallengeAlertPopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(ChallengeAlertPopupHandler, rt::Component, "ChallengeAlertPopupHandler")
public:
    static constexpr const char* kName = "ChallengeAlertPopup";
    static constexpr const char* kTimer = "CoChallengeTime";
    static constexpr int kCoins = 5;
    static constexpr rt::Vec3 kStartRewardAt{0, -1.1f, 0};
    static constexpr rt::Vec3 kCompleteRewardAt{0, -1.45f, 0};

    static void BindHandlers(rt::HandlerTable& h);

    // --- set when the game is built ------------------------------------------------------------
    rt::Ref<rt::GameObject> xmasDeco, complete, start, reward;
    std::array<ChallengeRewardItem, 2> rewardItems;  // coins, booster
    rt::Ref<rt::GameObject> top, clearConfetti;
    rt::Ref<rt::SpriteRenderer> topCoinIcon, topItemIcon;
    std::array<rt::Ref<rt::SpriteRenderer>, kCoins> coins;
    std::array<rt::Ref<rt::SpriteRenderer>, 1> items;
    rt::Ref<rt::GameObject> coinIcon, itemIcon;
    rt::Ref<rt::TextMesh> topCoinText, topItemText;
    rt::Ref<rt::TextMesh> challengeTime;
    rt::Ref<rt::GameObject> btnGet, btnClose;

    // --- this showing (`form` is the popup's type: `type()` is the component class) -----------
    CHALLENGE_ALERT_TYPE form = CHALLENGE_ALERT_TYPE::START;

    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

    void DoDataExchange() override {}
    // The parameter: the form (CHALLENGE_ALERT_TYPE as an integer).
    void OnEnterPopup(const rt::Value& param) override;
    void OnLeavePopup() override;
    void SetUI();
    void OnClickPlayOn();
    // START: closes with CLOSE. COMPLETE: starts the claim (the reward cannot be skipped).
    void OnClickClose();
    void OnEscape();
    // The claim of the COMPLETE form: pays the week's reward once, flies the coins and the
    // booster to the counters, marks the reward taken and closes 2 s later with CLOSE. A second
    // press while it runs, or a week whose reward is already taken, pays nothing.
    rt::Task CoOnClickGet();

    bool IsClaiming() const { return claiming_; }

protected:
    void Awake() override;

private:
    void SetCounters(const std::string& itemId);
    void CloseWith(CHALLENGE_ALERT_RESULT result);
    rt::Task CoClaim();
    rt::Task CoFlight(bool isCoin, std::string itemId);
    bool claiming_ = false;
};
