/*
 * Shows the weekend quest to the player through two popups: one lists the current stage or all
 * stages under a running countdown, the other either offers a way back into play or pays a cleared
 * stage. Build lays out each popup and keeps references to the parts; OnEnterPopup then settles
 * the form, and SetUI refills those parts. The shared state is in QuestHelper, whose Init runs
 * before SetUI reads the event, the stage number and the counts. Small row widgets turn that data
 * into sprites and texts and hide the slots that have none. A claim runs as a coroutine: old
 * balances first, then the payment, then the flying sprites, then the close with a result.
 */
#include "liveops/WeekendQuestPopup.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "audio/VHSoundHelper.h"
#include "liveops/QuestHelper.h"
#include "liveops/RewardKit.h"
#include "runtime/kernel/Log.h"
#include "runtime/time/Time.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"
#include "startup/Director.h"
#include "ui/GlimProgress.h"
#include "wallet/Wallet.h"

namespace {

using namespace ScreenKit;

// The first collect block of an event, or null.
const Data::CollectBlock* GoalOf(const Data::WeekendQuests& e) {
    // A missing list and an empty one are treated alike. The result is a plain pointer into the
    // event, so the caller must hold the event for as long as it uses the goal.
    if (!e.collectBlocks || e.collectBlocks->empty()) return nullptr;
    return e.collectBlocks->front().get();
}

std::string GoalSprite(const Data::WeekendQuests& e) {
    // An event without a goal gives an empty name, which the widgets take as "keep the picture you
    // have".
    const Data::CollectBlock* g = GoalOf(e);
    return g ? QuestHelper::GetSpriteName(g->blockNumber, g->color) : std::string();
}

std::shared_ptr<Data::WeekendQuest> StageOf(const Data::WeekendQuests& e, int32_t index) {
    // The range is checked on the signed value before the cast. With three stages, index 3 (one
    // past the last) gives null just as -1 does, so callers can pass the current stage number
    // unchecked.
    if (!e.quests || index < 0 || index >= static_cast<int32_t>(e.quests->size())) return nullptr;
    return (*e.quests)[static_cast<size_t>(index)];
}

const Data::RewardItem* RewardOf(const Data::WeekendQuest* s, size_t i) {
    // Accepts a null stage, so a loop over the reward slots needs no separate check: each slot
    // then comes back null and is hidden. The pointer belongs to the stage and must not outlive
    // it.
    if (!s || !s->rewardItems || i >= s->rewardItems->size()) return nullptr;
    return (*s->rewardItems)[i].get();
}

// A null reward and a reward without an id both give an empty string, so callers test one
// condition before they use the sprite or the wallet.
std::string IdOf(const Data::RewardItem* r) { return r && r->id ? *r->id : std::string(); }

// A row item: the icon with its count under (or beside) it.
WeekendQuestItem MakeItem(const rt::Ref<rt::GameObject>& parent, const std::string& name, rt::Vec3 at, float iconScale,
                          rt::Vec3 textAt, float textHeight, rt::Color color = kInk,
                          rt::TextAnchor anchor = rt::TextAnchor::MiddleCenter) {
    WeekendQuestItem item;
    item.root = Node(name, parent, at);
    item.icon = Image(item.root, "icon", "coin", {0, 0, -0.01f}, iconScale, kOrderItem + 2);
    // Remembers the scale the icon was built with. Reset multiplies from this value and not from
    // the current scale, so repeated resets do not shrink or grow the icon step by step.
    item.baseScale = item.icon ? item.icon->transform().localScale() : rt::Vec3{1, 1, 1};
    item.text = Label(item.root, "text", "0", textAt, textHeight, color, anchor);
    return item;
}

// Every button and the back key click before they act.
void Click() { VHSoundHelper::Play("common_button"); }

// Compares object identity, not the popup's name.
bool IsTop(const rt::GameObject& go) { return Scene::CurrentPopup().get() == &go; }

// The form a popup was opened with; anything that is no number (logged) gives `fallback`.
int64_t FormOf(const char* popup, const rt::Value& param, int64_t fallback) {
    // Callers may pass the form as an enum or as a number; both end up as an integer, and a
    // fraction is cut off, so 1.9 gives 1. The range is not checked here: each caller maps the
    // values it doesn't know to one of its forms.
    if (param.isEnum()) return param.asEnum().value;
    if (param.isNumber()) return static_cast<int64_t>(param.toNumber(static_cast<double>(fallback)));
    rt::Log::Warning(std::string(popup) + " : the form is not a number (" + param.kindName() + "); showing " +
                     std::to_string(fallback));
    return fallback;
}

}  // namespace

// --- the row widgets ---------------------------------------------------------------------------

void WeekendQuestItem::Reset(const std::string& sprite, int32_t count, bool grouped, rt::Vec3 scale) {
    if (icon) {
        // An empty name leaves the earlier sprite in place, while the scale and the count are
        // still updated.
        if (!sprite.empty()) icon->SetSprite(sprite);
        icon->transform().SetLocalScale({baseScale.x * scale.x, baseScale.y * scale.y, baseScale.z * scale.z});
    }
    if (text) text->SetText(grouped ? Grouped(count) : std::to_string(count));
}

// Fills the reward slots from the stage the player is on. When the stage number lies outside the
// event's list, the stage is null and each slot is hidden.
void UnitQuest::Reset(const Data::WeekendQuests& event) {
    const auto stage = StageOf(event, QuestHelper::questNumber);
    for (size_t i = 0; i < rewards.size(); ++i) {
        const Data::RewardItem* r = RewardOf(stage.get(), i);
        Show(rewards[i].root, r != nullptr);
        if (!r) continue;
        const std::string id = IdOf(r);
        rewards[i].Reset(QuestHelper::GetRewardSpriteName(id), r->count, false, QuestHelper::GetRewardSpriteScale(id));
    }
}

void WeekendQuestMold::Reset(const std::shared_ptr<Data::WeekendQuest>& stage, const std::string& goalSprite) {
    // Stored before anything else because SetProgress takes the quantity from this field and not
    // from a parameter. A null stage clears it and hides the whole row.
    quest = stage;
    Show(root, stage != nullptr);
    if (!stage) return;
    for (size_t i = 0; i < rewards.size(); ++i) {
        const Data::RewardItem* r = RewardOf(stage.get(), i);
        Show(rewards[i].root, r != nullptr);
        if (r) rewards[i].Reset(QuestHelper::GetRewardSpriteName(IdOf(r)), r->count, false, {1, 1, 1});
    }
    // The state comes from the stage's own index, not from the row's position. With questNumber 1,
    // stage 0 is clear, stage 1 is open and stage 2 is locked; exactly one of the three looks is
    // shown.
    const bool isLocked = QuestHelper::questNumber < stage->index;
    const bool isOpen = stage->index == QuestHelper::questNumber;
    Show(locked, isLocked);
    Show(unlock, isOpen);
    Show(clear, !isLocked && !isOpen);
    // Only the open row shows a count and a bar, so the other rows skip the work and keep stale
    // values inside their hidden node.
    if (isOpen) SetProgress(goalSprite);
}

void WeekendQuestMold::SetProgress(const std::string& goalSprite) {
    if (collectIcon && !goalSprite.empty()) collectIcon->SetSprite(goalSprite);
    // Without a stage the quantity is 0: the text then ends in "/0", and the share below is set to
    // 0 instead of dividing by zero.
    const int32_t quantity = quest ? quest->quantity : 0;
    const std::string text = std::to_string(QuestHelper::collectCount) + "/" + std::to_string(quantity);
    if (collectCount) collectCount->SetText(text);
    if (collectRoot) {
        // Centres the icon and its text as one line, whatever the text's length.
        rt::Vec3 p = collectRoot->transform().localPosition();
        // The width is estimated at 0.3 per character plus 0.5 for the icon, and the root moves
        // left by half of it. "12/40" has 5 characters, so the width is 2.0 and x is -1.0; "7/40"
        // gives 1.7 and -0.85. A change of text height or icon size needs new factors here.
        p.x = -(0.3f * static_cast<float>(text.size()) + 0.5f) / 2;
        collectRoot->transform().SetLocalPosition(p);
    }
    if (progress) {
        const float share =
            quantity > 0 ? static_cast<float>(QuestHelper::collectCount) / static_cast<float>(quantity) : 0.0f;
        // The bar takes 0 to 100: 15 of 40 gives 37.5. Only the bar is clamped, so a count of 50
        // of 40 fills it to 100 while the text still reads "50/40".
        progress->SetPercent(std::clamp(share, 0.0f, 1.0f) * 100.0f);
    }
}

void AllQuest::Reset(const Data::WeekendQuests& event) {
    // One goal serves the whole event, so its sprite is looked up once and handed to each row.
    // Rows beyond the event's stages get a null stage and hide themselves.
    const std::string sprite = GoalSprite(event);
    for (size_t i = 0; i < quests.size(); ++i) quests[i].Reset(StageOf(event, static_cast<int32_t>(i)), sprite);
}

// --- "WeekendQuestPopup" -----------------------------------------------------------------------

void WeekendQuestPopupHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<WeekendQuestPopupHandler>(h);
    IPopupWnd::Bind<WeekendQuestPopupHandler>(h);
    // Build's buttons refer to their handlers by these strings, so a renamed handler must be
    // changed in both places.
    h.Add("OnClickClose", &WeekendQuestPopupHandler::OnClickClose);
    h.Add("OnEscape", &WeekendQuestPopupHandler::OnEscape);
}

void WeekendQuestPopupHandler::OnEnterPopup(const rt::Value& param) {
    Show(xmasDeco, Director::IsChristmas());
    // Any value other than ALL opens the UNIT form, so an unknown number still shows a usable
    // popup.
    form = FormOf(kName, param, 0) == static_cast<int32_t>(WEEKEND_QUEST_TYPE::ALL) ? WEEKEND_QUEST_TYPE::ALL
                                                                                    : WEEKEND_QUEST_TYPE::UNIT;
    SetUI();
    // A timer left from an earlier opening is stopped first; otherwise two loops would write the
    // same label. The name passed to StartCoroutine is what makes this stop, and the one in
    // OnLeavePopup, find it.
    StopCoroutine("CoTimer");
    StartCoroutine(CoTimer(), "CoTimer");
}

void WeekendQuestPopupHandler::OnLeavePopup() {
    StopCoroutine("CoTimer");
    VHSoundHelper::Play("popup_out");
}

void WeekendQuestPopupHandler::SetUI() {
    // Runs before the event and the stage number are read, because everything below is drawn from
    // QuestHelper's state.
    QuestHelper::Init();
    const auto e = QuestHelper::GetEvent();
    if (!e) {
        // Nothing to show: an empty table (GetEvent logged it).
        Show(unitQuest.root, false);
        Show(allQuest.root, false);
        return;
    }
    const Data::CollectBlock* g = GoalOf(*e);
    const auto stage = StageOf(*e, QuestHelper::questNumber);
    // Past the last stage there is no current one, and the goal line shows 0 as its quantity.
    collect.Reset(GoalSprite(*e), stage ? stage->quantity : 0, false, {1, 1, 1});
    if (eventName) eventName->SetText(e->name.value_or(""));
    // Block number 0 reads "Pop"; any other number reads "Use", and so does an event without a
    // goal.
    if (collectText) collectText->SetText(g && g->blockNumber == 0 ? "Pop" : "Use");
    const bool unit = form == WEEKEND_QUEST_TYPE::UNIT;
    Show(unitQuest.root, unit);
    Show(allQuest.root, !unit);
    if (unit) {
        unitQuest.Reset(*e);
        // Only the UNIT form has a description. If the event has no goal, the label keeps its
        // former text.
        if (description && g) description->SetText(QuestHelper::GetQuestDescription(g->blockNumber, g->color));
    } else {
        allQuest.Reset(*e);
    }
}

std::string WeekendQuestPopupHandler::FormatTimeLeft(rt::Calendar::TimePoint::duration left) {
    return Liveops::RewardKit::CountdownText(left, Liveops::RewardKit::HourForm::TotalHours);
}

rt::Task WeekendQuestPopupHandler::CoTimer() {
    // The end is read once per opening, while the time left is computed anew from the clock on
    // each pass. One-second waits that run a little long therefore do not add up to a wrong
    // countdown.
    const auto end = QuestHelper::GetWeekendEndDate();
    for (;;) {
        const auto left = end - rt::Calendar::LocalNow();
        if (timer) timer->SetText(FormatTimeLeft(left));
        // Checked after the text is written, so the last value is shown before the loop ends. The
        // popup itself stays open when the time is up.
        if (left <= left.zero()) co_return;
        co_await rt::WaitSeconds{1};
    }
}

void WeekendQuestPopupHandler::OnClickClose() {
    Click();
    // A second tap during the closing, or a tap while another popup lies on top, makes the click
    // sound but closes nothing. This keeps the call from closing a popup that is not this one.
    if (IsTop(gameObject()) && !Scene::IsPopupClosing()) Scene::ClosePopup(kName, {});
}

void WeekendQuestPopupHandler::OnEscape() { OnClickClose(); }

rt::Ref<rt::GameObject> WeekendQuestPopupHandler::Build(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMember<WeekendQuestPopupHandler>(root, kName, Screens::kPopupDepth);
    rt::Ref<WeekendQuestPopupHandler> h = member->GetComponent<WeekendQuestPopupHandler>();
    // The visible parts hang under the body, while the buttons name the member as their target,
    // since that is the object carrying the handler component.
    rt::Ref<rt::GameObject> body = MakePopupFrame(member).body;

    Panel(body, "panel", "panel", {5.3f, 7.6f}, {0, -0.1f, 0});
    Panel(body, "ribbon", "ribbon", {4.4f, 1.0f}, {0, 3.55f, -0.01f}, kOrderItem);
    h->eventName = Label(body, "eventName", "WEEKEND QUEST", {0, 3.6f, -0.02f}, 0.38f, kWhite);
    Button(body, "btnClose", {2.35f, 3.45f, -0.02f}, {.sprite = "icon_close", .size = {0.8f, 0.8f}, .sliced = false},
           member, "OnClickClose");
    h->xmasDeco = Image(body, "xmasDeco", "xmas_deco", {-2.3f, 3.4f, -0.03f}, 0.6f, kOrderText)->gameObjectRef();
    h->xmasDeco->SetActive(false);

    // The time left, under the ribbon.
    Panel(body, "timerBack", "panel_dark", {2.6f, 0.6f}, {0, 2.75f, -0.01f}, kOrderItem);
    h->timer = Label(body, "timer", "00:00:00", {0, 2.75f, -0.02f}, 0.34f, kGold);

    // The goal: "Pop" (or "Use") [goal] quantity.
    Panel(body, "goalBack", "panel_inner", {4.6f, 1.2f}, {0, 1.65f, -0.01f}, kOrderItem);
    h->collectText = Label(body, "collectText", "Pop", {-1.15f, 1.65f, -0.02f}, 0.4f, kInk);
    h->collect = MakeItem(body, "collect", {0.05f, 1.65f, -0.02f}, 0.8f, {0.55f, 0, -0.01f}, 0.42f, kInk,
                          rt::TextAnchor::MiddleLeft);

    // Form UNIT: how to collect and what the stage pays.
    h->unitQuest.root = Node("unitQuest", body, {0, 0, -0.01f});
    h->description = Label(h->unitQuest.root, "description", "", {0, 0.25f, -0.01f}, 0.3f, kInk);
    Label(h->unitQuest.root, "rewardsCaption", "REWARDS", {0, -1.05f, -0.01f}, 0.32f, kInk);
    Panel(h->unitQuest.root, "rewardsBack", "panel_inner", {4.0f, 1.6f}, {0, -2.2f, 0}, kOrderItem);
    // Slot 0 sits at x -0.9 and any other slot at 0.9, so the layout has room for two rewards; a
    // third would cover the second.
    for (size_t i = 0; i < h->unitQuest.rewards.size(); ++i)
        h->unitQuest.rewards[i] = MakeItem(h->unitQuest.root, "reward" + std::to_string(i),
                                           {i == 0 ? -0.9f : 0.9f, -2.05f, -0.01f}, 0.7f, {0, -0.6f, -0.01f}, 0.3f);

    // Form ALL: the three stage rows.
    h->allQuest.root = Node("allQuest", body, {0, 0, -0.01f});
    for (size_t i = 0; i < h->allQuest.quests.size(); ++i) {
        WeekendQuestMold& m = h->allQuest.quests[i];
        // Rows step down by 1.35 from 0.35: y is 0.35, then -1.0, then -2.35. Each row is 1.2
        // high, which leaves a gap of 0.15.
        const float y = 0.35f - 1.35f * static_cast<float>(i);
        m.root = Node("quest" + std::to_string(i), h->allQuest.root, {0, y, 0});
        Panel(m.root, "back", "panel_inner", {4.8f, 1.2f}, {}, kOrderItem);
        Label(m.root, "stage", std::to_string(i + 1), {-2.05f, 0, -0.01f}, 0.4f, kInk);
        for (size_t r = 0; r < m.rewards.size(); ++r)
            m.rewards[r] = MakeItem(m.root, "reward" + std::to_string(r), {r == 0 ? 1.05f : 1.85f, 0.12f, -0.01f},
                                    0.45f, {0, -0.38f, -0.01f}, 0.24f);
        // The open look: the goal with its count, the bar under it.
        m.unlock = Node("unlock", m.root, {-0.55f, 0, -0.01f});
        m.collectRoot = Node("collectRoot", m.unlock, {-0.85f, 0.2f, 0});
        m.collectIcon = Image(m.collectRoot, "collectIcon", "bbl_red", {0, 0, -0.01f}, 0.4f, kOrderItem + 2);
        m.collectCount =
            Label(m.collectRoot, "collectCount", "0/0", {0.3f, 0, -0.01f}, 0.3f, kInk, rt::TextAnchor::MiddleLeft);
        Panel(m.unlock, "progressBack", "bar_bg", {2.3f, 0.32f}, {0, -0.28f, 0}, kOrderItem + 1);
        rt::Ref<rt::GameObject> bar = Node("progress", m.unlock, {0, -0.28f, -0.01f});
        // The scale works out to about 2.29 by 0.6, which turns a piece of 0.96 by 0.4 into 2.2 by
        // 0.24 and so fits it inside the 2.3 by 0.32 back.
        bar->transform().SetLocalScale({2.2f / 0.96f, 0.24f / 0.4f, 1});
        m.progress = bar->AddComponent<GlimProgress>(UI(), "bar_fill_green");
        if (m.progress) {
            m.progress->SetIsLeftDraw(true);
            // One step above the order of the bar's back, so that the fill is drawn over it.
            m.progress->SetSortingOrder(kOrderItem + 2);
        }
        // The locked look: a padlock; the clear look: a star.
        m.locked = Node("locked", m.root, {-0.55f, 0, -0.01f});
        Image(m.locked, "lock", "icon_lock", {}, 0.55f, kOrderItem + 2);
        m.clear = Node("clear", m.root, {-0.55f, 0, -0.01f});
        Image(m.clear, "star", "star_full", {-0.75f, 0, 0}, 0.45f, kOrderItem + 2);
        Label(m.clear, "text", "CLEAR!", {0.25f, 0, -0.01f}, 0.36f, rt::Color{0.2f, 0.6f, 0.1f, 1});
    }

    Button(body, "btnOk", {0, -3.4f, -0.02f}, {.sprite = "btn_green", .size = {2.4f, 0.85f}, .caption = "OK"}, member,
           "OnClickClose");
    return member;
}

// --- "WeekendQuestAlertPopup" ------------------------------------------------------------------

void WeekendQuestAlertPopupHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<WeekendQuestAlertPopupHandler>(h);
    IPopupWnd::Bind<WeekendQuestAlertPopupHandler>(h);
    h.Add("OnClickPlayOn", &WeekendQuestAlertPopupHandler::OnClickPlayOn);
    h.Add("OnClickClose", &WeekendQuestAlertPopupHandler::OnClickClose);
    h.Add("OnEscape", &WeekendQuestAlertPopupHandler::OnEscape);
    h.Add("CoOnClickGet", &WeekendQuestAlertPopupHandler::CoOnClickGet);
}

std::string WeekendQuestAlertPopupHandler::GiftSprite(int32_t stage) {
    // Stages count from 0, so the third stage and any later or unexpected index get the yellow
    // box.
    switch (stage) {
        case 0: return "red_gift";
        case 1: return "purple_gift";
        default: return "yellow_gift";
    }
}

void WeekendQuestAlertPopupHandler::OnEnterPopup(const rt::Value& param) {
    Show(xmasDeco, Director::IsChristmas());
    // Only two forms can result: the alert when asked for, and the completed quest for everything
    // else, including a parameter that is no number.
    form = FormOf(kName, param, kWeekendQuestComplete) == static_cast<int32_t>(WEEKEND_QUEST_ALERT_TYPE::QUEST_ALERT)
               ? static_cast<int32_t>(WEEKEND_QUEST_ALERT_TYPE::QUEST_ALERT)
               : kWeekendQuestComplete;
    // CoOnClickGet sets this flag and hides the button but restores neither, so each opening has
    // to reset both; otherwise the popup could claim only once.
    claiming_ = false;
    Show(btnGet, true);
    SetUI();
}

void WeekendQuestAlertPopupHandler::OnLeavePopup() { VHSoundHelper::Play("popup_out"); }

void WeekendQuestAlertPopupHandler::SetCounters(const Data::WeekendQuest& stage) {
    // Shows the wallet's balance at the moment of the call. Without a first reward its counter
    // reads 0 and keeps its icon; without a second reward the icon and number on that side are
    // hidden.
    const std::string first = IdOf(RewardOf(&stage, 0)), second = IdOf(RewardOf(&stage, 1));
    if (topCoinIcon && !first.empty()) topCoinIcon->SetSprite(QuestHelper::GetRewardSpriteName(first));
    if (topItemIcon && !second.empty()) topItemIcon->SetSprite(QuestHelper::GetRewardSpriteName(second));
    if (topCoinText) topCoinText->SetText(Grouped(first.empty() ? 0 : Vornhale::Wallet::GetItemCount(first)));
    if (topItemText) topItemText->SetText(Grouped(second.empty() ? 0 : Vornhale::Wallet::GetItemCount(second)));
    Show(topItemIcon ? topItemIcon->gameObjectRef() : rt::Ref<rt::GameObject>{}, !second.empty());
    Show(topItemText ? topItemText->gameObjectRef() : rt::Ref<rt::GameObject>{}, !second.empty());
}

void WeekendQuestAlertPopupHandler::SetUI() {
    QuestHelper::Init();
    Show(top, false);
    // Kept in a field because the goal pointer taken below points into this event.
    weekendQuests = QuestHelper::GetEvent();
    if (eventName) eventName->SetText(weekendQuests ? weekendQuests->name.value_or("") : std::string());
    const Data::CollectBlock* g = weekendQuests ? GoalOf(*weekendQuests) : nullptr;
    const bool isAlert = form == static_cast<int32_t>(WEEKEND_QUEST_ALERT_TYPE::QUEST_ALERT);
    Show(clearConfetti, !isAlert);
    Show(questComplete, !isAlert);
    Show(alert, isAlert);
    if (isAlert) {
        // The alert shows QuestHelper::count, which is neither the stage's quantity nor the
        // collectCount used in the progress row.
        collect.Reset(weekendQuests ? GoalSprite(*weekendQuests) : std::string(), QuestHelper::count, false, {1, 1, 1});
        if (description && g) description->SetText(QuestHelper::GetDescription(g->blockNumber, g->color));
    } else {
        // The stage the claim pays: the first one whose reward waits.
        const auto s = QuestHelper::GetRewardStage();
        for (size_t i = 0; i < rewardItems.size(); ++i) {
            const Data::RewardItem* r = RewardOf(s.get(), i);
            Show(rewardItems[i].root, r != nullptr);
            if (!r) continue;
            const std::string id = IdOf(r);
            rewardItems[i].Reset(QuestHelper::GetRewardSpriteName(id), r->count, false,
                                 QuestHelper::GetRewardSpriteScale(id));
        }
        if (s) SetCounters(*s);
        // Without a waiting stage the reward slots are all hidden and the box falls back to the
        // one for stage 0, the red gift.
        if (boxBottom) boxBottom->SetSprite(GiftSprite(s ? s->index : 0));
    }
    // The flying sprites start each opening hidden.
    for (const auto& c : coins) Show(c ? c->gameObjectRef() : rt::Ref<rt::GameObject>{}, false);
    if (items[0]) items[0]->gameObject().SetActive(false);
}

void WeekendQuestAlertPopupHandler::CloseWith(WEEKEND_QUEST_ALERT_RESULT result) {
    // The claim calls this after its two-second wait, when the player may already have closed the
    // popup by its button. A popup that is gone or closing is therefore ignored without a warning.
    if (!Scene::IsPopupOpen(kName) || Scene::IsPopupClosing()) return;
    // The scene manager closes whatever is on top; a popup answers only for itself.
    if (!IsTop(gameObject())) {
        rt::Log::Warning(std::string(kName) + " : not the top popup, the choice is dropped");
        return;
    }
    Scene::ClosePopup(kName, rt::Value(static_cast<int32_t>(result)));
}

void WeekendQuestAlertPopupHandler::OnClickPlayOn() {
    Click();
    CloseWith(WEEKEND_QUEST_ALERT_RESULT::CONTINUE);
}

void WeekendQuestAlertPopupHandler::OnClickClose() {
    Click();
    // An unclaimed reward stays pending; the map offers it again.
    CloseWith(WEEKEND_QUEST_ALERT_RESULT::CLOSE);
}

void WeekendQuestAlertPopupHandler::OnEscape() {
    // The gift box waits for its claim or its close button.
    if (form != static_cast<int32_t>(WEEKEND_QUEST_ALERT_TYPE::QUEST_ALERT)) return;
    // In the alert form the back key gives the same answer as Play On, so it never counts as
    // leaving.
    Click();
    CloseWith(WEEKEND_QUEST_ALERT_RESULT::CONTINUE);
}

rt::Task WeekendQuestAlertPopupHandler::CoOnClickGet() {
    // A second tap while the claim runs must not pay again.
    if (claiming_ || form != kWeekendQuestComplete) co_return;
    // Set before the first wait, because other taps can be handled while the coroutine is
    // suspended.
    claiming_ = true;
    Click();
    Show(btnGet, false);
    co_await rt::WaitSeconds{0.1f};
    Show(top, true);
    const auto stage = QuestHelper::GetRewardStage();
    // Must come before ClaimReward: the counters then start from the balance before the payment,
    // and each flight raises its number at the end.
    if (stage) SetCounters(*stage);
    // Returns the stage that was paid, or null if none was waiting. The flights use this result
    // and not the stage read above, so they show what was really paid.
    const auto paid = QuestHelper::ClaimReward();
    if (!paid) {
        rt::Log::Warning(std::string(kName) + " : no stage reward waits; nothing paid");
    } else {
        const std::string first = IdOf(RewardOf(paid.get(), 0)), second = IdOf(RewardOf(paid.get(), 1));
        // The flights are started without being awaited, so both run side by side while this
        // coroutine goes on to its own wait.
        if (!first.empty()) StartCoroutine(CoFlight(coinIcon, topCoinIcon, kCoins, first, true));
        if (!second.empty()) StartCoroutine(CoFlight(itemIcon, topItemIcon, 1, second, false));
    }
    // A fixed wait, not tied to the end of the flights. It also runs when nothing was paid, so the
    // popup closes either way.
    co_await rt::WaitSeconds{2};
    CloseWith(WEEKEND_QUEST_ALERT_RESULT::CLOSE);
}

rt::Task WeekendQuestAlertPopupHandler::CoFlight(rt::Ref<rt::GameObject> from, rt::Ref<rt::SpriteRenderer> to,
                                                 int count, std::string id, bool isCoin) {
    // The parameters are taken by value because the flight keeps running after the caller's block,
    // and its id strings, have gone. With a start or target missing, the coroutine ends here and
    // the counter is not refreshed by it.
    if (!from || !to) co_return;
    Liveops::RewardKit::CoinFlight flight;
    std::vector<rt::Ref<rt::SpriteRenderer>> flyers;
    for (int i = 0; i < count; ++i) {
        // The index wraps around the array, so a count larger than the number of sprites reuses
        // them instead of reading past the end.
        rt::Ref<rt::SpriteRenderer> f = isCoin ? coins[static_cast<size_t>(i) % coins.size()] : items[0];
        // A missing sprite is still added to both lists, so that index k means the same flyer in
        // the callback as in the flight.
        flyers.push_back(f);
        flight.coins.push_back(f ? f->gameObjectRef() : rt::Ref<rt::GameObject>{});
    }
    flight.target = to->gameObjectRef();
    // Every sprite leaves from the reward it stands for in the gift box's row.
    flight.from = from->transform().position();
    // The claim has already waited its moment before the counters showed.
    flight.startDelay = 0;
    const std::string sprite = QuestHelper::GetRewardSpriteName(id);
    // The callback owns copies of the list and the name, since the flight object is moved away
    // below. It sets the sprite from the reward's id because the first reward need not be coins,
    // although these flyers are built with the coin picture.
    flight.beforeCoin = [flyers, sprite](size_t k) {
        if (k < flyers.size() && flyers[k] && !sprite.empty()) flyers[k]->SetSprite(sprite);
    };
    co_await Liveops::RewardKit::CoinFlyIn(std::move(flight));
    // The counter shows what the wallet holds now.
    rt::Ref<rt::TextMesh> text = isCoin ? topCoinText : topItemText;
    // Read after the flight has finished, so the number changes when the sprites arrive. A missing
    // counter label is skipped.
    if (text) text->SetText(Grouped(Vornhale::Wallet::GetItemCount(id)));
}

rt::Ref<rt::GameObject> WeekendQuestAlertPopupHandler::Build(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMember<WeekendQuestAlertPopupHandler>(root, kName, Screens::kPopupDepth);
    rt::Ref<WeekendQuestAlertPopupHandler> h = member->GetComponent<WeekendQuestAlertPopupHandler>();
    rt::Ref<rt::GameObject> body = MakePopupFrame(member).body;

    // The counters at the top of the screen, shown while the claim pays.
    h->top = Node("top", body, {0, 4.35f, -0.05f});
    Panel(h->top, "back", "panel_dark", {4.8f, 0.8f}, {}, kOrderItem);
    h->topCoinIcon = Image(h->top, "topCoinIcon", "coin", {-1.9f, 0, -0.01f}, 0.5f, kOrderItem + 2);
    h->topCoinText = Label(h->top, "topCoinText", "0", {-1.5f, 0, -0.01f}, 0.32f, kWhite, rt::TextAnchor::MiddleLeft);
    h->topItemIcon = Image(h->top, "topItemIcon", "special_ball_1", {0.5f, 0, -0.01f}, 0.5f, kOrderItem + 2);
    h->topItemText = Label(h->top, "topItemText", "0", {0.9f, 0, -0.01f}, 0.32f, kWhite, rt::TextAnchor::MiddleLeft);

    Panel(body, "panel", "panel", {5.3f, 6.6f}, {0, 0, 0});
    Panel(body, "ribbon", "ribbon", {4.4f, 1.0f}, {0, 3.05f, -0.01f}, kOrderItem);
    h->eventName = Label(body, "eventName", "WEEKEND QUEST", {0, 3.1f, -0.02f}, 0.38f, kWhite);
    Button(body, "btnClose", {2.35f, 2.95f, -0.02f}, {.sprite = "icon_close", .size = {0.8f, 0.8f}, .sliced = false},
           member, "OnClickClose");
    h->xmasDeco = Image(body, "xmasDeco", "xmas_deco", {-2.3f, 2.9f, -0.03f}, 0.6f, kOrderText)->gameObjectRef();
    h->xmasDeco->SetActive(false);

    // Form QUEST_COMPLETE: the gift box, its rewards and the get button.
    h->clearConfetti = Node("clearConfetti", body, {0, 1.1f, -0.02f});
    const rt::Vec3 sparks[] = {{-1.7f, 0.6f, 0}, {1.6f, 0.8f, 0}, {-1.3f, -0.5f, 0}, {1.4f, -0.4f, 0}};
    for (size_t i = 0; i < std::size(sparks); ++i)
        Image(h->clearConfetti, "spark" + std::to_string(i), "star_small_full", sparks[i], 0.45f, kOrderItem + 1);
    h->questComplete = Node("questComplete", body, {0, 0, -0.01f});
    Label(h->questComplete, "header", "STAGE CLEAR!", {0, 2.3f, -0.01f}, 0.42f, kInk);
    h->boxBottom = Image(h->questComplete, "boxBottom", "red_gift", {0, 1.05f, -0.01f}, 1.3f, kOrderItem + 2);
    Panel(h->questComplete, "rewardsBack", "panel_inner", {4.0f, 1.5f}, {0, -0.75f, 0}, kOrderItem);
    for (size_t i = 0; i < h->rewardItems.size(); ++i)
        h->rewardItems[i] = MakeItem(h->questComplete, "reward" + std::to_string(i),
                                     {i == 0 ? -0.9f : 0.9f, -0.6f, -0.01f}, 0.6f, {0, -0.55f, -0.01f}, 0.3f);
    // These are the reward slots themselves, not separate icons: slot 0 is the start point for the
    // first reward's flyers and slot 1 for the second's.
    h->coinIcon = h->rewardItems[0].root;
    h->itemIcon = h->rewardItems[1].root;
    h->btnGet = Button(h->questComplete, "btnGet", {0, -2.35f, -0.01f},
                       {.sprite = "btn_green", .size = {2.6f, 0.9f}, .caption = "GET"}, member, "CoOnClickGet");

    // Form QUEST_ALERT: the goal bubbles at stake and the way back into the level.
    h->alert = Node("alert", body, {0, 0, -0.01f});
    Label(h->alert, "header", "WAIT!", {0, 2.3f, -0.01f}, 0.46f, kInk);
    Panel(h->alert, "goalBack", "panel_inner", {2.6f, 1.2f}, {0, 1.35f, 0}, kOrderItem);
    h->collect = MakeItem(h->alert, "collect", {-0.45f, 1.35f, -0.01f}, 0.8f, {0.5f, 0, -0.01f}, 0.45f, kInk,
                          rt::TextAnchor::MiddleLeft);
    h->description = Label(h->alert, "description", "", {0, -0.25f, -0.01f}, 0.28f, kInk);
    Button(h->alert, "btnPlayOn", {0, -2.35f, -0.01f},
           {.sprite = "btn_green", .size = {2.6f, 0.9f}, .caption = "PLAY ON"}, member, "OnClickPlayOn");

    // The flying coins and item, over everything.
    for (size_t i = 0; i < h->coins.size(); ++i) {
        // Placed under the body and not under the gift box node, with an order above the texts, so
        // the flyers pass over both the panel and the counters.
        h->coins[i] = Image(body, "coin" + std::to_string(i), "coin", {0, 0, -0.1f}, 0.45f, kOrderText + 5);
        h->coins[i]->gameObject().SetActive(false);
    }
    h->items[0] = Image(body, "item0", "special_ball_1", {0, 0, -0.1f}, 0.5f, kOrderText + 5);
    h->items[0]->gameObject().SetActive(false);
    return member;
}

namespace Liveops {
rt::Ref<rt::GameObject> BuildWeekendQuestPopup(const rt::Ref<rt::GameObject>& root) {
    return WeekendQuestPopupHandler::Build(root);
}
rt::Ref<rt::GameObject> BuildWeekendQuestAlertPopup(const rt::Ref<rt::GameObject>& root) {
    return WeekendQuestAlertPopupHandler::Build(root);
}
}  // namespace Liveops
