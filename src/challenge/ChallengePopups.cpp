/*
 * Lays out and drives two popups that follow the same path: Build makes the objects once,
 * OnEnterPopup turns the parameter into a form, SetUI shows the parts of that form, and a button
 * ends the showing with a result number. Closing goes through CloseWith, which asks CanClose
 * first, so a late or covered press changes nothing. The alert popup also runs coroutines: a
 * countdown in its START form, and in its COMPLETE form a claim that pays the wallet and sends
 * flyers to the counters. Its handlers and coroutines share `form` and `claiming_`, which
 * OnEnterPopup resets at every opening.
 */
#include "challenge/ChallengePopups.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "audio/VHSoundHelper.h"
#include "challenge/ChallengeHelper.h"
#include "data/Level.h"
#include "liveops/QuestHelper.h"
#include "liveops/RewardKit.h"
#include "runtime/kernel/Log.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"
#include "startup/Director.h"
#include "util/SpriteNames.h"
#include "wallet/Wallet.h"

namespace {

using namespace ScreenKit;
namespace Sprites = plk::SpriteNames;

// Every button and the back key click before they act.
void Click() { VHSoundHelper::Play("common_button"); }

bool IsTop(const rt::GameObject& go) { return Scene::CurrentPopup().get() == &go; }

// A popup answers only for itself, and only once a showing.
bool CanClose(const char* name, const rt::GameObject& go) {
    // The silent refusals come first: a popup that is no longer open, or a press while a popup is
    // on its way out, is dropped without a log line. Only an open popup covered by another one
    // reaches the warning below.
    if (!Scene::IsPopupOpen(name) || Scene::IsPopupClosing()) return false;
    if (!IsTop(go)) {
        rt::Log::Warning(std::string(name) + " : not the top popup, the choice is dropped");
        return false;
    }
    return true;
}

// A form or index given as a number or an enumeration; anything else gives `fallback`.
int64_t NumberOf(const rt::Value& v, int64_t fallback) {
    if (v.isEnum()) return v.asEnum().value;
    if (v.isNumber()) return static_cast<int64_t>(v.toNumber(static_cast<double>(fallback)));
    return fallback;
}

rt::Ref<rt::GameObject> ObjectOf(const rt::Ref<rt::SpriteRenderer>& r) {
    return r ? r->gameObjectRef() : rt::Ref<rt::GameObject>{};
}

// A reward row: the icon and, right of it, its amount.
ChallengeRewardItem MakeRewardItem(const rt::Ref<rt::GameObject>& parent, const std::string& name, rt::Vec3 at,
                                   std::string_view sprite) {
    ChallengeRewardItem item;
    item.root = Node(name, parent, at);
    item.icon = Image(item.root, "icon", sprite, {-0.3f, 0, -0.01f}, 0.55f, kOrderItem + 2);
    // Read after Image has sized the icon: Reset multiplies this stored scale, so it must be the
    // laid-out one and not one that a reward has already changed.
    item.baseScale = item.icon->transform().localScale();
    item.text = Label(item.root, "text", "0", {0.22f, 0, -0.01f}, 0.4f, kInk, rt::TextAnchor::MiddleLeft);
    return item;
}

}  // namespace

// The new scale is worked out from baseScale and not from the icon's current scale, so repeated
// calls do not add up: with a baseScale of 0.5 and a scale of 0.8 the icon is at 0.4 after each
// call, where multiplying the current scale would give 0.32 the second time. An empty sprite name
// keeps the icon's picture but still sets the scale and the count.
void ChallengeRewardItem::Reset(const std::string& sprite, int32_t count, rt::Vec3 scale) {
    if (icon) {
        if (!sprite.empty()) icon->SetSprite(sprite);
        icon->transform().SetLocalScale({baseScale.x * scale.x, baseScale.y * scale.y, baseScale.z * scale.z});
    }
    if (text) text->SetText(std::to_string(count));
}

// --- "ChallengePopup" --------------------------------------------------------------------------

void ChallengePopupHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<ChallengePopupHandler>(h);
    IPopupWnd::Bind<ChallengePopupHandler>(h);
    h.Add("OnClickPlay", &ChallengePopupHandler::OnClickPlay);
    h.Add("OnClickContinue", &ChallengePopupHandler::OnClickContinue);
    h.Add("OnClickRetry", &ChallengePopupHandler::OnClickRetry);
    h.Add("OnClickClose", &ChallengePopupHandler::OnClickClose);
    h.Add("OnEscape", &ChallengePopupHandler::OnEscape);
}

void ChallengePopupHandler::Awake() { Show(xmasDeco, Director::IsChristmas()); }

void ChallengePopupHandler::OnEnterPopup(const rt::Value& param) {
    // A type that is neither a number nor an enumeration becomes PLAY here without a warning. A
    // number outside PLAY to RETRY is caught by the range test below, before the cast, so `form`
    // never takes a value beyond that range.
    const int64_t given = NumberOf(param["type"], static_cast<int64_t>(CHALLENGE_TYPE::PLAY));
    if (given < static_cast<int64_t>(CHALLENGE_TYPE::PLAY) || given > static_cast<int64_t>(CHALLENGE_TYPE::RETRY)) {
        rt::Log::Warning(std::string(kName) + " : no form " + std::to_string(given) + "; showing PLAY");
        form = CHALLENGE_TYPE::PLAY;
    } else {
        form = static_cast<CHALLENGE_TYPE>(given);
    }
    level = param["level"].asShared<Data::Level>();
    // The slot is clamped rather than refused: 7 becomes 4 and -1 becomes 0. The clamp works on
    // the 64-bit number, before the cast could wrap a huge one into the valid range.
    levelIndex = static_cast<int32_t>(std::clamp<int64_t>(NumberOf(param["levelIndex"], 0), 0, kSlots - 1));
    SetUI();
}

// Redraws the popup from `form`, `level` and `levelIndex`, so those three must be set first. The
// three action buttons lie on the same spot, and one is shown at a time.
void ChallengePopupHandler::SetUI() {
    Show(btnPlay, form == CHALLENGE_TYPE::PLAY);
    Show(btnContinue, form == CHALLENGE_TYPE::CONTINUE);
    Show(btnRetry, form == CHALLENGE_TYPE::RETRY);
    if (title) title->SetText("LEVEL " + std::to_string(levelIndex + 1));
    if (description) {
        switch (form) {
            case CHALLENGE_TYPE::PLAY: {
                // The level may be missing or have no board condition; the text then names 0 moves
                // rather than reading through a null pointer.
                const int32_t moves = level && level->boardCondition ? level->boardCondition->moveCount : 0;
                description->SetText("Pop all bubbles\nin " + std::to_string(moves) + " moves!");
                break;
            }
            case CHALLENGE_TYPE::CONTINUE:
                description->SetText("If you quit now, you will\ngo back to level 1.");
                break;
            case CHALLENGE_TYPE::RETRY: description->SetText("Challenge Failed"); break;
        }
    }
    // A slot's two pictures share one place, so one is shown and the other hidden. With levelIndex
    // 2 the balls 0, 1 and 2 stand in colour, 3 and 4 are locked, and the title reads LEVEL 3.
    for (int i = 0; i < kSlots; ++i) {
        Show(levelUnlock[static_cast<size_t>(i)], i <= levelIndex);
        Show(levelLock[static_cast<size_t>(i)], i > levelIndex);
    }
}

// The result leaves as a plain integer for the callback given when the popup was queued. The
// challenge map, for one, goes on to the play scene on PLAY and stays put on any other value.
void ChallengePopupHandler::CloseWith(CHALLENGE_RESULT result) {
    if (!CanClose(kName, gameObject())) return;
    Scene::ClosePopup(kName, rt::Value(static_cast<int32_t>(result)));
}

void ChallengePopupHandler::OnClickPlay() {
    Click();
    CloseWith(CHALLENGE_RESULT::PLAY);
}
void ChallengePopupHandler::OnClickContinue() {
    Click();
    CloseWith(CHALLENGE_RESULT::CONTINUE);
}
void ChallengePopupHandler::OnClickRetry() {
    Click();
    CloseWith(CHALLENGE_RESULT::RETRY);
}
void ChallengePopupHandler::OnClickClose() {
    Click();
    CloseWith(CHALLENGE_RESULT::CLOSE);
}
void ChallengePopupHandler::OnEscape() { OnClickClose(); }

rt::Ref<rt::GameObject> ChallengePopupHandler::Build(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMemberObject(root, kName, Screens::kPopupDepth);
    // Kept inactive while it is put together, so that Awake runs only at the SetActive(true) near
    // the end, when xmasDeco and the other parts are set.
    member->SetActive(false);
    rt::Ref<ChallengePopupHandler> h = member->AddComponent<ChallengePopupHandler>();
    rt::Ref<rt::GameObject> body = MakePopupFrame(member).body;

    Panel(body, "panel", "panel", {5.1f, 5.4f}, {0, 0, 0});
    Panel(body, "ribbon", "ribbon", {4.2f, 1.0f}, {0, 2.55f, -0.01f}, kOrderItem);
    h->title = Label(body, "title", "LEVEL 1", {0, 2.6f, -0.02f}, 0.4f, kWhite);
    Button(body, "btnClose", {2.2f, 2.4f, -0.02f}, {.sprite = "icon_close", .size = {0.8f, 0.8f}, .sliced = false},
           member, "OnClickClose");
    h->xmasDeco =
        Image(body, "xmasDeco", Sprites::XMAS_DECO, {-2.15f, 2.4f, -0.03f}, 0.6f, kOrderText)->gameObjectRef();
    h->xmasDeco->SetActive(false);

    // The run's progress: a ball a slot, in its colour up to this slot, greyed and locked after.
    Label(body, "progressCaption", "WEEKLY CHALLENGE", {0, 1.65f, -0.01f}, 0.26f, kInk);
    Panel(body, "progressBack", "panel_inner", {4.4f, 0.95f}, {0, 0.95f, 0}, kOrderItem);
    for (int i = 0; i < kSlots; ++i) {
        const rt::Vec3 at{-1.7f + 0.85f * static_cast<float>(i), 0.95f, -0.01f};
        const auto ball = Sprites::LEVEL_BALL[static_cast<size_t>(i)];
        auto unlock = Node("levelUnlock" + std::to_string(i), body, at);
        Image(unlock, "ball", ball, {}, 0.68f, kOrderItem + 2);
        Label(unlock, "num", std::to_string(i + 1), {0, 0.01f, -0.01f}, 0.28f, kWhite, rt::TextAnchor::MiddleCenter,
              kOrderText);
        h->levelUnlock[static_cast<size_t>(i)] = unlock;
        auto lock = Node("levelLock" + std::to_string(i), body, at);
        Image(lock, "ball", Sprites::CHALLENGE_BALL_LOCK, {}, 0.68f, kOrderItem + 2);
        Image(lock, "lockIcon", "icon_lock", {0, 0, -0.01f}, 0.34f, kOrderItem + 3);
        h->levelLock[static_cast<size_t>(i)] = lock;
    }

    h->description = Label(body, "description", "", {0, -0.35f, -0.01f}, 0.34f, kInk);
    h->btnPlay = Button(body, "btnPlay", {0, -1.85f, -0.01f},
                        {.sprite = "btn_green", .size = {2.6f, 0.9f}, .caption = "PLAY"}, member, "OnClickPlay");
    h->btnContinue =
        Button(body, "btnContinue", {0, -1.85f, -0.01f},
               {.sprite = "btn_green", .size = {2.6f, 0.9f}, .caption = "CONTINUE"}, member, "OnClickContinue");
    h->btnRetry = Button(body, "btnRetry", {0, -1.85f, -0.01f},
                         {.sprite = "btn_orange", .size = {2.6f, 0.9f}, .caption = "RETRY"}, member, "OnClickRetry");
    member->SetActive(true);
    return member;
}

// --- "ChallengeAlertPopup" ---------------------------------------------------------------------

void ChallengeAlertPopupHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<ChallengeAlertPopupHandler>(h);
    IPopupWnd::Bind<ChallengeAlertPopupHandler>(h);
    h.Add("OnClickPlayOn", &ChallengeAlertPopupHandler::OnClickPlayOn);
    h.Add("OnClickClose", &ChallengeAlertPopupHandler::OnClickClose);
    h.Add("OnEscape", &ChallengeAlertPopupHandler::OnEscape);
    // The claim is bound as a coroutine: the GET button names it directly, while OnClickClose
    // starts it by hand.
    h.Add("CoOnClickGet", &ChallengeAlertPopupHandler::CoOnClickGet);
}

void ChallengeAlertPopupHandler::Awake() { Show(xmasDeco, Director::IsChristmas()); }

void ChallengeAlertPopupHandler::OnEnterPopup(const rt::Value& param) {
    const int64_t given = NumberOf(param, static_cast<int64_t>(CHALLENGE_ALERT_TYPE::START));
    // Anything but COMPLETE announces: an unknown form must never pay.
    form = given == static_cast<int64_t>(CHALLENGE_ALERT_TYPE::COMPLETE) ? CHALLENGE_ALERT_TYPE::COMPLETE
                                                                         : CHALLENGE_ALERT_TYPE::START;
    // A finished claim leaves claiming_ set and GET hidden; without these two resets a second
    // COMPLETE showing could not be claimed.
    claiming_ = false;
    Show(btnGet, true);
    SetUI();
}

// The countdown is stopped by the name it was started under, so it does not go on writing to a
// closed popup's label.
void ChallengeAlertPopupHandler::OnLeavePopup() { StopCoroutine(kTimer); }

void ChallengeAlertPopupHandler::SetUI() {
    ChallengeHelper::Init();
    Show(top, false);
    const bool isStart = form == CHALLENGE_ALERT_TYPE::START;
    Show(clearConfetti, !isStart);
    Show(complete, !isStart);
    Show(start, isStart);
    // One reward panel serves both forms and only moves: its y is -1.1 for START and -1.45 for
    // COMPLETE.
    if (reward) reward->transform().SetLocalPosition(isStart ? kStartRewardAt : kCompleteRewardAt);
    // Stopped before the form is looked at, so a second call does not leave two countdowns writing
    // one label, and a COMPLETE form does not keep the timer of an earlier START.
    StopCoroutine(kTimer);
    if (isStart) {
        rt::Ref<rt::TextMesh> text = challengeTime;
        StartCoroutine(Liveops::RewardKit::CoCountdown([] { return ChallengeHelper::GetWeekdaysEndDate(); },
                                                       challengeTime, Liveops::RewardKit::HourForm::TotalHours,
                                                       [text] {
                                                           if (text) text->SetText("00:00:00");
                                                       }),
                       kTimer);
    }
    for (const auto& c : coins) Show(ObjectOf(c), false);
    Show(ObjectOf(items[0]), false);

    // Entry 0 is the coin amount and entry 1 the number that GetItemId turns into the booster's
    // id; both are read here, so the list needs at least two entries. An empty id means no
    // booster, and its row is then hidden.
    const std::vector<int32_t> r = ChallengeHelper::GetWeekdaysReward();
    const std::string id = QuestHelper::GetItemId(r[1]);
    rewardItems[0].Reset(QuestHelper::GetRewardSpriteName("coin"), r[0], QuestHelper::GetRewardSpriteScale("coin"));
    Show(rewardItems[1].root, !id.empty());
    if (!id.empty())
        rewardItems[1].Reset(QuestHelper::GetRewardSpriteName(id), 1, QuestHelper::GetRewardSpriteScale(id));
    SetCounters(id);
}

// Shows what the wallet holds at this moment, so the order against Gain decides what the player
// sees. With an empty id the booster's icon and amount are hidden and the wallet is not asked
// about it.
void ChallengeAlertPopupHandler::SetCounters(const std::string& id) {
    if (topCoinIcon) topCoinIcon->SetSprite(QuestHelper::GetRewardSpriteName("coin"));
    if (topItemIcon && !id.empty()) topItemIcon->SetSprite(QuestHelper::GetRewardSpriteName(id));
    if (topCoinText) topCoinText->SetText(Grouped(Vornhale::Wallet::GetItemCount("coin")));
    if (topItemText) topItemText->SetText(Grouped(id.empty() ? 0 : Vornhale::Wallet::GetItemCount(id)));
    Show(ObjectOf(topItemIcon), !id.empty());
    Show(topItemText ? topItemText->gameObjectRef() : rt::Ref<rt::GameObject>{}, !id.empty());
}

void ChallengeAlertPopupHandler::CloseWith(CHALLENGE_ALERT_RESULT result) {
    if (!CanClose(kName, gameObject())) return;
    Scene::ClosePopup(kName, rt::Value(static_cast<int32_t>(result)));
}

void ChallengeAlertPopupHandler::OnClickPlayOn() {
    Click();
    CloseWith(CHALLENGE_ALERT_RESULT::PLAY);
}

void ChallengeAlertPopupHandler::OnClickClose() {
    // No click is played on this path, because the claim plays its own once it has accepted the
    // press.
    if (form == CHALLENGE_ALERT_TYPE::COMPLETE) {
        // The reward cannot be skipped: closing claims it.
        StartCoroutine(CoOnClickGet());
        return;
    }
    Click();
    CloseWith(CHALLENGE_ALERT_RESULT::CLOSE);
}

void ChallengeAlertPopupHandler::OnEscape() {
    // The back key does nothing in the COMPLETE form, unlike the close button, which starts the
    // claim.
    if (form == CHALLENGE_ALERT_TYPE::COMPLETE) return;
    Click();
    CloseWith(CHALLENGE_ALERT_RESULT::CLOSE);
}

rt::Task ChallengeAlertPopupHandler::CoOnClickGet() {
    // One claim a showing: a second press of get or close while it runs starts nothing.
    if (claiming_ || form != CHALLENGE_ALERT_TYPE::COMPLETE) co_return;
    // Set before the first co_await, so a press that arrives during the short wait already finds
    // it true. It is not cleared at the end; the next OnEnterPopup does that.
    claiming_ = true;
    Click();
    Show(btnGet, false);
    co_await rt::WaitSeconds{0.1f};
    Show(top, true);
    const std::vector<int32_t> r = ChallengeHelper::GetWeekdaysReward();
    const std::string id = QuestHelper::GetItemId(r[1]);
    // Filled before the wallet is paid, so the counters first show the old amounts and step up
    // only when the flights land: with 100 coins and a reward of 20, the counter reads 100 and
    // then 120. It also gives topItemIcon the booster's sprite, which CoFlight copies to its
    // flyer.
    SetCounters(id);
    // The week's own mark is tested here as well as claiming_, which covers only the current
    // showing; a popup opened again after a paid claim ends in this branch.
    if (ChallengeHelper::IsGetWeekdaysQuestReward()) {
        rt::Log::Warning(std::string(kName) + " : this week's reward is already taken; nothing paid");
    } else {
        Vornhale::Wallet::Gain("coin", r[0], "quest");
        if (!id.empty()) Vornhale::Wallet::Gain(id, 1, "quest");
        Vornhale::Wallet::Save();
        StartCoroutine(CoFlight(true, "coin"));
        if (!id.empty()) StartCoroutine(CoFlight(false, id));
        ChallengeHelper::SaveWeekdaysQuestGetReward();
    }
    co_await rt::WaitSeconds{2.0f};
    CloseWith(CHALLENGE_ALERT_RESULT::CLOSE);
}

// The id is taken by value because the coroutine outlives the call that started it; a reference to
// the caller's string could dangle after the first suspension.
rt::Task ChallengeAlertPopupHandler::CoFlight(bool isCoin, std::string id) {
    const rt::Ref<rt::GameObject> from = isCoin ? coinIcon : itemIcon;
    const rt::Ref<rt::SpriteRenderer> to = isCoin ? topCoinIcon : topItemIcon;
    Liveops::RewardKit::CoinFlight flight;
    if (isCoin) {
        for (const auto& c : coins) flight.coins.push_back(ObjectOf(c));
    } else {
        flight.coins.push_back(ObjectOf(items[0]));
    }
    // Nothing flies when an end point or the first flyer is missing, and the counter is then left
    // as it was. The wallet has been paid before this point, so only the show is lost.
    if (!from || !to || flight.coins.empty() || !flight.coins[0]) co_return;
    // The flyers' parent stands on the reward's icon, a little in front of it.
    if (rt::Ref<rt::GameObject> parent = flight.coins[0]->parent())
        parent->transform().SetLocalPosition(from->transform().localPosition() + rt::Vec3{0, 0, -1});
    flight.target = to->gameObjectRef();
    flight.startDelay = 0;
    const std::string sprite = to->spriteName();
    auto flyers = flight.coins;
    // Each flyer is put back on its parent's origin, which lies on the reward's icon, and takes
    // the counter's own picture, so what lands matches what is waiting there. The callback keeps
    // its own list of flyers, since `flight` is moved away below.
    flight.beforeCoin = [flyers, sprite](size_t k) {
        const rt::Ref<rt::GameObject>& f = flyers[k];
        if (!f) return;
        if (auto r = f->GetComponent<rt::SpriteRenderer>()) r->SetSprite(sprite);
        f->transform().SetLocalPosition({0, 0, 0});
    };
    co_await Liveops::RewardKit::CoinFlyIn(std::move(flight));
    // The counter shows what the wallet holds once everything has landed.
    const rt::Ref<rt::TextMesh> text = isCoin ? topCoinText : topItemText;
    if (text) text->SetText(Grouped(Vornhale::Wallet::GetItemCount(id)));
}

rt::Ref<rt::GameObject> ChallengeAlertPopupHandler::Build(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMemberObject(root, kName, Screens::kPopupDepth);
    member->SetActive(false);
    rt::Ref<ChallengeAlertPopupHandler> h = member->AddComponent<ChallengeAlertPopupHandler>();
    rt::Ref<rt::GameObject> body = MakePopupFrame(member).body;

    // The counters at the top of the screen, shown while the claim pays. The coins bow 2 units
    // left of their path's middle, so the coin counter sits near the centre to keep them on
    // screen.
    h->top = Node("top", body, {0.7f, 4.35f, -0.05f});
    Panel(h->top, "back", "panel_dark", {3.6f, 0.8f}, {}, kOrderItem);
    h->topCoinIcon = Image(h->top, "topCoinIcon", Sprites::COIN, {-1.25f, 0, -0.01f}, 0.5f, kOrderItem + 2);
    h->topCoinText = Label(h->top, "topCoinText", "0", {-0.88f, 0, -0.01f}, 0.32f, kWhite, rt::TextAnchor::MiddleLeft);
    h->topItemIcon = Image(h->top, "topItemIcon", Sprites::SPECIAL_BALL[0], {0.55f, 0, -0.01f}, 0.5f, kOrderItem + 2);
    h->topItemText = Label(h->top, "topItemText", "0", {0.92f, 0, -0.01f}, 0.32f, kWhite, rt::TextAnchor::MiddleLeft);

    Panel(body, "panel", "panel", {5.3f, 6.6f}, {0, 0, 0});
    Panel(body, "ribbon", "ribbon", {4.4f, 1.0f}, {0, 3.05f, -0.01f}, kOrderItem);
    Label(body, "title", "WEEKLY CHALLENGE", {0, 3.1f, -0.02f}, 0.36f, kWhite);
    h->btnClose = Button(body, "btnClose", {2.35f, 2.95f, -0.02f},
                         {.sprite = "icon_close", .size = {0.8f, 0.8f}, .sliced = false}, member, "OnClickClose");
    h->xmasDeco = Image(body, "xmasDeco", Sprites::XMAS_DECO, {-2.3f, 2.9f, -0.03f}, 0.6f, kOrderText)->gameObjectRef();
    h->xmasDeco->SetActive(false);

    // Form START: the new week, the time it stays open and the way to it.
    h->start = Node("start", body, {0, 0, -0.01f});
    Label(h->start, "header", "NEW CHALLENGE!", {0, 2.25f, -0.01f}, 0.44f, kInk);
    Panel(h->start, "timerBg", "panel_dark", {2.8f, 0.46f}, {0, 1.65f, 0}, kOrderItem);
    Label(h->start, "timerCaption", "ENDS IN", {-0.12f, 1.65f, -0.01f}, 0.22f, kWhite, rt::TextAnchor::MiddleRight);
    h->challengeTime =
        Label(h->start, "challengeTime", "00:00:00", {0.02f, 1.65f, -0.01f}, 0.28f, kGold, rt::TextAnchor::MiddleLeft);
    Image(h->start, "cup", Sprites::OVERLAY_CHALLENGE, {0, 0.75f, -0.01f}, 0.95f, kOrderItem + 1);
    Label(h->start, "description", "Clear 5 levels in a row\nto win this week's reward!", {0, -0.2f, -0.01f}, 0.28f,
          kInk);
    Button(h->start, "btnPlayOn", {0, -2.45f, -0.01f}, {.sprite = "btn_green", .size = {2.6f, 0.9f}, .caption = "PLAY"},
           member, "OnClickPlayOn");

    // Form COMPLETE: the cup, the sparks and the claim.
    h->clearConfetti = Node("clearConfetti", body, {0, 1.0f, -0.02f});
    const rt::Vec3 sparks[] = {{-1.6f, 0.5f, 0}, {1.55f, 0.7f, 0}, {-1.2f, -0.45f, 0}, {1.3f, -0.35f, 0}};
    for (size_t i = 0; i < std::size(sparks); ++i)
        Image(h->clearConfetti, "spark" + std::to_string(i), Sprites::STAR[2], sparks[i], 0.45f, kOrderItem + 1);
    h->complete = Node("complete", body, {0, 0, -0.01f});
    Label(h->complete, "header", "CHALLENGE COMPLETE!", {0, 2.25f, -0.01f}, 0.4f, kInk);
    Image(h->complete, "cup", Sprites::OVERLAY_CHALLENGE, {0, 1.0f, -0.01f}, 1.2f, kOrderItem + 2);
    Label(h->complete, "description", "You cleared all 5 levels!", {0, -0.3f, -0.01f}, 0.28f, kInk);
    h->btnGet = Button(h->complete, "btnGet", {0, -2.62f, -0.01f},
                       {.sprite = "btn_green", .size = {2.6f, 0.9f}, .caption = "GET"}, member, "CoOnClickGet");

    // The reward panel: the coins and the booster, each with its flyers' parent beside its icon.
    h->reward = Node("reward", body, kStartRewardAt);
    Panel(h->reward, "back", "panel_inner", {4.0f, 1.2f}, {}, kOrderItem);
    // The order matches the reward list as SetUI reads it: index 0 is coins, index 1 the booster.
    // The pictures given here are only the first ones; SetUI sets the week's.
    h->rewardItems[0] = MakeRewardItem(h->reward, "reward0", {-0.6f, 0, -0.01f}, Sprites::COIN);
    h->rewardItems[1] = MakeRewardItem(h->reward, "reward1", {1.1f, 0, -0.01f}, Sprites::SPECIAL_BALL[0]);
    h->coinIcon = ObjectOf(h->rewardItems[0].icon);
    h->itemIcon = ObjectOf(h->rewardItems[1].icon);
    // The flyers' parent is a sibling of the icon under the row's root, so CoFlight can copy the
    // icon's local position to it. For the coins that is (-0.3, 0, -0.01) plus a step of -1 in z,
    // which gives z -1.01.
    auto coinFlyers = Node("coins", h->rewardItems[0].root, {});
    for (size_t i = 0; i < h->coins.size(); ++i) {
        h->coins[i] = Image(coinFlyers, "coin" + std::to_string(i), Sprites::COIN, {}, 0.45f, kOrderText + 5);
        h->coins[i]->gameObject().SetActive(false);
    }
    auto itemFlyers = Node("items", h->rewardItems[1].root, {});
    h->items[0] = Image(itemFlyers, "item0", Sprites::SPECIAL_BALL[0], {}, 0.5f, kOrderText + 5);
    h->items[0]->gameObject().SetActive(false);
    member->SetActive(true);
    return member;
}
