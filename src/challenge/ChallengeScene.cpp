// The challenge map: its handler, its balls and its layout.
//
// Layout (the member's camera shows 5.625 x 10 units, centre at the origin): the top bar with
// the back button, the coin count with the store's plus and the settings button; the title
// ribbon with the countdown under it; the five balls on a winding path from slot 0 at the bottom
// to slot 4 at the top; and the bottom bar, placed on the banner's edge, with what the run pays.
#include <algorithm>
#include <string>
#include <utility>

#include "audio/VHSoundHelper.h"
#include "challenge/ChallengeSceneHandler.h"
#include "data/Level.h"
#include "liveops/QuestHelper.h"
#include "liveops/RewardKit.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/SpriteCollection.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ScreenKit.h"
#include "services/AdManager.h"
#include "startup/Director.h"
#include "ui/GlimUIBuilders.h"
#include "ui/MarrowBannerAnchor.h"
#include "util/SpriteNames.h"
#include "wallet/Wallet.h"

namespace {

using namespace ScreenKit;
namespace Sprites = plk::SpriteNames;

// Below this many coins a closed store offers free coins when a video is ready.
constexpr int32_t kFreeCoinsLimit = 150;
// A number's line height in screen units per point of its size.
constexpr float kUnitsPerPoint = 0.07f;
constexpr float kBallScale = 1.35f;  // a 96 pixel ball is 1.3 units across
// Slot 0 at the bottom, winding up to slot 4.
constexpr rt::Vec3 kBallAt[ChallengeSceneHandler::kSlots] = {
    {-1.2f, -2.6f, -0.1f}, {1.2f, -1.6f, -0.1f}, {-1.2f, -0.6f, -0.1f}, {1.2f, 0.4f, -0.1f}, {0, 1.4f, -0.1f}};

void Click() { VHSoundHelper::Play("common_button"); }

// A number outside the colour list falls back to colour 0; a negative one is covered too, since
// the cast to size_t makes it huge.
std::string BallSprite(const ChallengeLevelHandler& ball) {
    const size_t i = static_cast<size_t>(ball.num) < ball.colors.size() ? static_cast<size_t>(ball.num) : 0;
    return "obj_levelball_" + ball.colors[i];
}

// The popup and the play scene both get the slot in this one shape; only the first entry differs,
// `type` for ChallengePopup and `addMoveCount` for ChallengePlayScene. The keys are looked up by
// name, so a rename has to reach the reader too.
rt::Value LevelParam(const std::shared_ptr<Data::Level>& level, int32_t index, const char* firstKey,
                     int32_t firstValue) {
    return rt::Value(rt::Dict{
        {firstKey, rt::Value(firstValue)}, {"level", rt::Value::Shared(level)}, {"levelIndex", rt::Value(index)}});
}

// The challenge popup closes with a plain integer, but an enumeration is accepted as well. A
// result that is neither matches nothing and so counts as a no.
bool IsResult(const rt::Value& result, int32_t value) {
    if (result.isEnum()) return result.asEnum().value == value;
    return result.isNumber() && result.toNumber() == value;
}

}  // namespace

// --- a ball ------------------------------------------------------------------------------------

void ChallengeLevelHandler::BindHandlers(rt::HandlerTable& h) {
    h.Add("OnClick_Self", &ChallengeLevelHandler::OnClick_Self);
}

void ChallengeLevelHandler::SetData(std::shared_ptr<Data::Level> lv, int32_t index, CHALLENGELEVEL_STATE s) {
    level = std::move(lv);
    num = index;
    state = s;
    DoDataExchange();
}

void ChallengeLevelHandler::DoDataExchange() {
    Show(curEffect, false);
    levelnumSize = kNumberSize;
    if (levelnum) levelnum->SetText(std::to_string(num + 1));
    const bool locked = state == CHALLENGELEVEL_STATE::LOCK;
    Show(lockObj, locked);
    Show(unlockObj, !locked);
    if (!locked && btnSprite) btnSprite->SetSprite(BallSprite(*this));
    if (locked) levelnumSize = kNumberSize * 0.9f;
    if (state == CHALLENGELEVEL_STATE::UNLOCK) Show(curEffect, true);
    Show(clearMark, state == CHALLENGELEVEL_STATE::CLEAR);
    // This turns a line height in units into a character size, on the rule that the height is
    // character size times font size over 10: a levelnumSize of 5 would give 5 * 0.07 = 0.35
    // units, and the locked ball's nine tenths of it 0.315.
    if (levelnum) levelnum->SetCharacterSize(levelnumSize * kUnitsPerPoint * 10.0f / rt::TextMesh::kDefaultFontSize);
    // Only the UNLOCK ball takes touches, so a cleared slot is not opened again by a tap on the
    // map. MakeBall fetches the collider before its first SetData so that this line already
    // applies to a new ball.
    if (boxCollider) boxCollider->SetEnabled(state == CHALLENGELEVEL_STATE::UNLOCK);
}

void ChallengeLevelHandler::OnClick_Self() {
    Click();
    // The scene's handler sits on the member above the ball's parent.
    rt::Ref<ChallengeSceneHandler> scene;
    for (rt::Ref<rt::GameObject> go = gameObject().parent(); go && !scene; go = go->parent())
        scene = go->GetComponent<ChallengeSceneHandler>();
    if (!scene || state == CHALLENGELEVEL_STATE::LOCK) return;
    scene->ReadyPopup(rt::RefOf(this));
}

// Marks the slots below index cleared and opens index itself: with 2, slots 0 and 1 become CLEAR
// and 2 becomes UNLOCK. Slots above are not written, and only the saved record changes, so the map
// shows it once OnEnterScene has read the week again.
void ChallengeLevelHandler::Cheat(int32_t index) {
    for (int32_t i = 0; i < index; ++i) ChallengeHelper::SaveWeekdaysQuestLevelInfo(i, CHALLENGELEVEL_STATE::CLEAR);
    ChallengeHelper::SaveWeekdaysQuestLevelInfo(index, CHALLENGELEVEL_STATE::UNLOCK);
}

// --- the scene ---------------------------------------------------------------------------------

void ChallengeSceneHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<ChallengeSceneHandler>(h);
    IGameScene::Bind<ChallengeSceneHandler>(h);
    h.Add("OnClickLevel", &ChallengeSceneHandler::OnClickLevel);
    h.Add("OnClickStore", &ChallengeSceneHandler::OnClickStore);
    h.Add("OnClickSetting", &ChallengeSceneHandler::OnClickSetting);
    h.Add("OnClickQuit", &ChallengeSceneHandler::OnClickQuit);
    h.Add("OnEscape", &ChallengeSceneHandler::OnEscape);
}

void ChallengeSceneHandler::Awake() { Show(xmasDeco, Director::IsChristmas()); }

void ChallengeSceneHandler::OnEnterScene(const rt::Value& param) {
    // The order matters: SetLevel fills the balls from weekdaysLevels, and both the popup on entry
    // and the completion test further down rely on what it leaves in the balls and in the list.
    weekdaysLevels = ChallengeHelper::GetWeekdaysLevels();
    MarrowBannerAnchor::SetBottomPosition(bottom);
    SetLevel();
    SetCoinText();
    SetReward();

    StopCoroutine(kTimer);
    // The week's end is read once: the countdown runs to the end the entry saw.
    const auto end = ChallengeHelper::GetWeekdaysEndDate();
    rt::Ref<rt::TextMesh> text = challengeTime;
    StartCoroutine(
        Liveops::RewardKit::CoCountdown([end] { return end; }, challengeTime, Liveops::RewardKit::HourForm::TotalHours,
                                        [text] {
                                            if (text) text->SetText("00:00:00");
                                        }),
        kTimer);

    // An entry without a leave in between would otherwise register the callback twice and lose the
    // first handle; 0 stands for not registered.
    if (walletHandler_) Vornhale::Wallet::itemChangedCallback.Remove(walletHandler_);
    rt::Ref<ChallengeSceneHandler> self = rt::RefOf(this);
    // The callback ignores which item changed and reads the coin count afresh, so a change made
    // while a popup lies over the map still reaches the top bar.
    walletHandler_ = Vornhale::Wallet::itemChangedCallback.Add([self](const auto&, int32_t) {
        if (self) self->SetCoinText();
    });

    // A true parameter opens slot 0's popup at once, whichever slot is the current one. It has to
    // follow SetLevel, since ReadyPopup drops a ball that has no level yet.
    if (param.isBool() && param.asBool() && levels[0]) ReadyPopup(levels[0]);

    // A run cleared to its end whose reward was never claimed (the game ended on the completion
    // popup) has no ball left to play: offer the claim again, or the week's reward is lost.
    const bool allClear = weekdaysLevels.size() == kSlots &&
                          std::all_of(weekdaysLevels.begin(), weekdaysLevels.end(), [](const auto& slot) {
                              // all_of is true for an empty list, so the size test before it is
                              // what keeps an empty week from passing as a finished run.
                              return slot.second == CHALLENGELEVEL_STATE::CLEAR;
                          });
    if (allClear && !ChallengeHelper::IsGetWeekdaysQuestReward())
        Scene::QueuePopup("ChallengeAlertPopup", rt::Value(static_cast<int32_t>(CHALLENGE_ALERT_TYPE::COMPLETE)),
                          [](const rt::Value&) {
                              Scene::ChangeTo("LevelScene", rt::Value(rt::Array{rt::Value(false), rt::Value(false)}));
                          });
}

// Undoes what OnEnterScene started: without it the countdown and the wallet callback would go on
// working for a scene that has been left.
void ChallengeSceneHandler::OnLeaveScene() {
    StopCoroutine(kTimer);
    if (walletHandler_) Vornhale::Wallet::itemChangedCallback.Remove(walletHandler_);
    walletHandler_ = 0;
}

// Hands the week's slots to the balls in order and picks the current one. A week of the wrong
// length is only logged: the loop stops at the shorter of the two lists, so extra slots are
// dropped and balls without a slot keep their old look.
void ChallengeSceneHandler::SetLevel() {
    currentLevel = {};
    if (weekdaysLevels.size() != kSlots)
        rt::Log::Warning("ChallengeScene : the week holds " + std::to_string(weekdaysLevels.size()) + " levels, not " +
                         std::to_string(kSlots));
    for (size_t i = 0; i < weekdaysLevels.size() && i < levels.size(); ++i) {
        // Taken by reference, so opening slot 0 below also changes weekdaysLevels, and the
        // completion test in OnEnterScene sees the same state that was saved.
        auto& [level, state] = weekdaysLevels[i];
        // A fresh week, and a week after a failed run, open at slot 0.
        if (i == 0 && state == CHALLENGELEVEL_STATE::LOCK) {
            ChallengeHelper::SaveWeekdaysQuestLevelInfo(0, CHALLENGELEVEL_STATE::UNLOCK);
            state = CHALLENGELEVEL_STATE::UNLOCK;
        }
        // With several open slots the last one wins; with none, as after a full clear,
        // currentLevel stays empty.
        if (state == CHALLENGELEVEL_STATE::UNLOCK) currentLevel = levels[i];
        if (levels[i]) levels[i]->SetData(level, static_cast<int32_t>(i), state);
    }
}

void ChallengeSceneHandler::SetCoinText() {
    if (coincount) coincount->SetText(Grouped(Vornhale::Wallet::GetItemCount("coin")));
}

void ChallengeSceneHandler::SetReward() {
    const std::vector<int32_t> reward = ChallengeHelper::GetWeekdaysReward();
    if (rewardCoinText) rewardCoinText->SetText(std::to_string(reward[0]));
    // Before the first draw the record names no booster; the icon keeps its picture.
    const std::string id = QuestHelper::GetItemId(reward[1]);
    if (rewardItemIcon && !id.empty()) rewardItemIcon->SetSprite(QuestHelper::GetRewardSpriteName(id));
}

void ChallengeSceneHandler::ReadyPopup(const rt::Ref<ChallengeLevelHandler>& ball) {
    if (!ball || !ball->level) return;
    // Level and index are copied out of the ball, so the callback acts on the slot as it was when
    // the popup was queued, even if the ball is given new data meanwhile.
    std::shared_ptr<Data::Level> level = ball->level;
    const int32_t index = ball->num;
    Scene::QueuePopup("ChallengePopup", LevelParam(level, index, "type", static_cast<int32_t>(CHALLENGE_TYPE::PLAY)),
                      [level, index](const rt::Value& result) {
                          if (!IsResult(result, static_cast<int32_t>(CHALLENGE_RESULT::PLAY))) return;
                          Scene::ChangeTo("ChallengePlayScene", LevelParam(level, index, "addMoveCount", 0));
                      });
}

// The ball comes as a component value; a component of another kind, or a value that is no
// component at all, is dropped without a popup.
void ChallengeSceneHandler::OnClickLevel(const rt::Value& ball) {
    rt::Ref<rt::Component> c = ball.isComponent() ? ball.asComponent() : rt::Ref<rt::Component>{};
    if (auto* h = dynamic_cast<ChallengeLevelHandler*>(c.get())) ReadyPopup(rt::RefOf(h));
}

void ChallengeSceneHandler::OnClickStore() {
    Click();
    Scene::ShowPopup("StorePopup", {}, [](const rt::Value&) {
        // Read in the store's callback and not before it opens, so coins gained there already
        // count: with 149 the free coins are offered if a video is ready, with 150 they are not.
        const auto& ads = API::Ads::AdManager::Ins;
        if (Vornhale::Wallet::GetItemCount("coin") < kFreeCoinsLimit && ads && ads->IsRewardVideoAvailable())
            Scene::ShowPopup("FreeCoinsPopup");
    });
}

void ChallengeSceneHandler::OnClickSetting() {
    Click();
    Scene::QueuePopup("SettingPopup", rt::Value(std::string("Setting")));
}

void ChallengeSceneHandler::OnClickQuit() {
    Click();
    Scene::ChangeTo("LevelScene", rt::Value(rt::Array{rt::Value(false), rt::Value(false)}));
}

void ChallengeSceneHandler::OnEscape() { OnClickQuit(); }

// --- the layout --------------------------------------------------------------------------------

namespace {

rt::Ref<ChallengeLevelHandler> MakeBall(const rt::Ref<rt::GameObject>& parent, int32_t i) {
    rt::Ref<rt::GameObject> go = Node("Level" + std::to_string(i), parent, kBallAt[i]);
    // Made inactive and switched on once wired, so that the handler wakes with its parts.
    go->SetActive(false);
    auto ball = go->AddComponent<ChallengeLevelHandler>();
    ball->curEffect =
        Image(go, "curEffect", Sprites::MAP_CURRENT, {0, 0, 0.02f}, 1.2f, kOrderItem - 2)->gameObjectRef();
    // The number and the current mark hang on the ball itself, not on the unlock or lock node, so
    // switching between those two does not hide them; DoDataExchange controls the mark on its own.
    ball->unlockObj = Node("unlock", go);
    ball->btnSprite = Image(ball->unlockObj, "ball", Sprites::LEVEL_BALL[static_cast<size_t>(i)], {}, kBallScale);
    ball->clearMark =
        Image(ball->unlockObj, "clearMark", Sprites::STAR[2], {0.45f, 0.42f, -0.04f}, 0.9f, kOrderText + 1)
            ->gameObjectRef();
    ball->lockObj = Node("lock", go);
    Image(ball->lockObj, "ball", Sprites::CHALLENGE_BALL_LOCK, {}, kBallScale);
    Image(ball->lockObj, "lockIcon", "icon_lock", {0.42f, -0.4f, -0.02f}, 0.42f, kOrderItem + 3);
    ball->levelnum = Label(go, "levelnum", std::to_string(i + 1), {0, 0.02f, -0.03f}, 0.45f, kWhite,
                           rt::TextAnchor::MiddleCenter, kOrderText);
    // The touch goes to the ball's own handler under the name added in BindHandlers. This call
    // comes before the next line because that line fetches the collider from the same object.
    ui::AddTouchItem(go, {.size = {1.25f, 1.25f, 0.2f}, .target = go, .onClick = "OnClick_Self"});
    ball->boxCollider = go->GetComponent<rt::BoxCollider>();
    // A first state without a level: the ball is drawn locked with its collider off, and
    // ReadyPopup would refuse it, until SetLevel brings the week's data.
    ball->SetData(nullptr, i, CHALLENGELEVEL_STATE::LOCK);
    go->SetActive(true);
    return ball;
}

// Stepping stones between two balls.
void MakePath(const rt::Ref<rt::GameObject>& parent, rt::Vec3 a, rt::Vec3 b, int from) {
    constexpr int kDots = 2;
    for (int k = 1; k <= kDots; ++k) {
        // The dots split the stretch in three, at t = 1/3 and 2/3. From slot 0 at (-1.2, -2.6) to
        // slot 1 at (1.2, -1.6) they stand near (-0.4, -2.27) and (0.4, -1.93).
        const float t = static_cast<float>(k) / (kDots + 1);
        Image(parent, "dot" + std::to_string(from) + "_" + std::to_string(k), Sprites::MAP_PATH_DOT,
              {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.05f}, 0.7f, kOrderPanel + 1);
    }
}

}  // namespace

rt::Ref<rt::GameObject> ChallengeSceneHandler::Build(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMemberObject(root, kName, 1);
    // The handler's parts exist before it wakes (its wake shows the Christmas decoration).
    member->SetActive(false);
    auto h = member->AddComponent<ChallengeSceneHandler>();
    h->cam = Scene::GetCamera(member);
    h->curtain = Scene::GetCurtain(member);
    auto target = member;

    Image(member, "backdrop", "bg_challenge", {0, 0, 1}, 10.0f / 12.8f, -100,
          rt::SpriteCollection::Load(Sprites::BACKGROUNDS));

    // The top bar.
    auto bar = Node("topBar", member, {0, 4.5f, 0});
    Panel(bar, "bg", "panel_dark", {5.9f, 1.2f}, {0, 0.06f, 0}, kOrderPanel);
    auto back = Button(bar, "backButton", {-2.3f, 0, 0}, {.sprite = "icon_back", .size = {0.9f, 0.9f}, .sliced = false},
                       target, "OnClickQuit");
    back->transform().SetLocalScale({0.8f, 0.8f, 1});
    Panel(bar, "coinPlate", "panel_inner", {2.0f, 0.6f}, {0, 0, 0}, kOrderPanel + 1);
    Image(bar, "coinIcon", Sprites::COIN, {-0.9f, 0, -0.01f}, 0.62f, kOrderItem);
    h->coincount = Label(bar, "coincount", "0", {0.05f, 0, -0.01f}, 0.34f, kInk);
    auto store = Button(bar, "storeButton", {0.9f, 0, -0.01f},
                        {.sprite = "icon_plus", .size = {0.64f, 0.64f}, .sliced = false}, target, "OnClickStore");
    store->transform().SetLocalScale({0.78f, 0.78f, 1});
    auto setting =
        Button(bar, "settingButton", {2.3f, 0, 0}, {.sprite = "icon_settings", .size = {0.96f, 0.96f}, .sliced = false},
               target, "OnClickSetting");
    setting->transform().SetLocalScale({0.8f, 0.8f, 1});

    // The title and the time left.
    auto title = Node("title", member, {0, 3.3f, 0});
    Panel(title, "ribbon", "ribbon", {4.6f, 1.0f}, {}, kOrderPanel + 2);
    Label(title, "text", "WEEKLY CHALLENGE", {0, 0.05f, -0.01f}, 0.36f, kWhite);
    h->xmasDeco =
        Image(title, "xmasDeco", Sprites::XMAS_DECO, {-2.05f, 0.3f, -0.02f}, 0.6f, kOrderText)->gameObjectRef();
    h->xmasDeco->SetActive(false);
    Panel(title, "timerBg", "panel_dark", {2.8f, 0.46f}, {0, -0.78f, 0}, kOrderItem);
    Label(title, "timerCaption", "ENDS IN", {-0.12f, -0.78f, -0.01f}, 0.22f, kWhite, rt::TextAnchor::MiddleRight);
    h->challengeTime =
        Label(title, "challengeTime", "00:00:00", {0.02f, -0.78f, -0.01f}, 0.28f, kGold, rt::TextAnchor::MiddleLeft);

    // The five balls on their path.
    auto path = Node("levels", member, {0, 0, 0});
    // Four stretches join five balls, hence i + 1 in the bound. The dots' z of 0.05 puts them
    // behind the balls, which stand at -0.1.
    for (int32_t i = 0; i + 1 < kSlots; ++i) MakePath(path, kBallAt[i], kBallAt[i + 1], i);
    for (int32_t i = 0; i < kSlots; ++i) h->levels[static_cast<size_t>(i)] = MakeBall(path, i);

    // The bottom bar: its origin is the banner's edge, its content stands above it.
    h->bottom = Node("bottom", member, {0, -5, -0.2f});
    Panel(h->bottom, "bg", "panel", {5.2f, 1.35f}, {0, 0.85f, 0}, kOrderPanel);
    Label(h->bottom, "caption", "Clear all 5 levels to win", {0, 1.22f, -0.01f}, 0.26f, kInk);
    Image(h->bottom, "rewardCoinIcon", Sprites::COIN, {-1.05f, 0.68f, -0.01f}, 0.5f, kOrderItem);
    h->rewardCoinText =
        Label(h->bottom, "rewardCoinText", "20", {-0.68f, 0.68f, -0.01f}, 0.32f, kInk, rt::TextAnchor::MiddleLeft);
    Label(h->bottom, "plus", "+", {0.1f, 0.68f, -0.01f}, 0.32f, kInk);
    h->rewardItemIcon =
        Image(h->bottom, "rewardItemIcon", Sprites::SPECIAL_BALL[0], {0.7f, 0.68f, -0.01f}, 0.5f, kOrderItem);
    // The booster's amount is fixed text, in step with the single booster that the claim pays; a
    // change there needs one here.
    Label(h->bottom, "rewardItemText", "1", {1.07f, 0.68f, -0.01f}, 0.32f, kInk, rt::TextAnchor::MiddleLeft);

    member->SetActive(true);
    return member;
}
