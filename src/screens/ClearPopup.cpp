/*
 * Builds and runs the popup for a cleared level: score, stars, coins, quest progress and the
 * choice of what comes next. Build adds the handler to a new member and then fills its fields with
 * widgets. On each opening OnEnterPopup reads the level and score from the parameter, resets what
 * an earlier opening left and starts CoStars, which plays the stars and the best-score stamp over
 * time. The buttons go through Choose, which may put an advert in between, and CloseIfOpen then
 * hands the choice to the scene manager; the escape key goes to CloseIfOpen directly.
 */
#include <algorithm>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "audio/VHSoundHelper.h"
#include "data/Level.h"
#include "puzzle/ScoreInfo.h"
#include "runtime/kernel/Log.h"
#include "runtime/services/AttributionSink.h"
#include "runtime/tween/Tween.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ClearPopupHandler.h"
#include "screens/LevelQuest.h"
#include "screens/ScreensArea.h"
#include "services/AdManager.h"
#include "startup/Director.h"
#include "ui/GlimSlicedSprite.h"
#include "wallet/Wallet.h"

namespace {

constexpr const char* kName = "ClearPopup";
constexpr const char* kStarTweens = "ClearPopup.stars";
// The attribution service's event type of a completed level.
constexpr const char* kLevelCompleteEventType = "4";
// The level row: the width of "LEVEL" at its text size, the gap after it, and the kit's digit
// advance at scale 1.
constexpr float kLevelLabelWidth = 1.15f;
constexpr float kLevelGap = 0.18f;
constexpr float kDigitAdvance = 0.58f;
// Where the weekend-quest line sits when it shows: under the panel.
constexpr rt::Vec3 kQuestLinePosition{0, -3.65f, -0.1f};


}  // namespace

void ClearPopupHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<ClearPopupHandler>(h);
    IPopupWnd::Bind<ClearPopupHandler>(h);
    // Build gives the three click names to Button as strings, so a rename has to be made in both
    // places.
    h.Add("OnClickNext", &ClearPopupHandler::OnClickNext);
    h.Add("OnClickReplay", &ClearPopupHandler::OnClickReplay);
    h.Add("OnClickClose", &ClearPopupHandler::OnClickClose);
    h.Add("OnEscape", &ClearPopupHandler::OnEscape);
}

void ClearPopupHandler::Awake() { ScreenKit::Show(xmasDeco, Director::IsChristmas()); }

void ClearPopupHandler::OnEnterPopup(const rt::Value& param) {
    VHSoundHelper::Play("ui_popup_win");
    level = param[0].asShared<Data::Level>();
    scoreInfo = param[1].asShared<ScoreInfo>();
    isFirstClear = param[2].isBool() && param[2].asBool();
    isEdit = param[3].isBool() && param[3].asBool();
    if (!level || !scoreInfo)
        rt::Log::Error("ClearPopup : the parameter is not [level, score, isFirstClear, isEdit] (" + param.ToString() +
                       ")");
    // A malformed opening still lets the player leave: an empty level and score stand in.
    if (!level) level = std::make_shared<Data::Level>();
    if (!scoreInfo) scoreInfo = std::make_shared<ScoreInfo>();

    const int32_t shownLevel = level->levelNumber + 1;
    ScreenKit::SetLevelImage(levelNumber, shownLevel);
    PlaceLevelRow(shownLevel);
    const int32_t points = scoreInfo->score;
    if (score) score->SetText(points == 0 ? "0" : ScreenKit::GroupedOrEmpty(points));

    // isFirstClear is not consulted here, so repeat clears are reported as well.
    rt::AttributionSink::TrackEvent("ClearLevel" + std::to_string(shownLevel),
                                    {{"eventType", kLevelCompleteEventType}, {"score", std::to_string(points)}});

    if (coinText) coinText->SetText(ScreenKit::Grouped(Vornhale::Wallet::GetItemCount("coin")));

    for (const auto& go : {rewardCoinRoot, btnDoubleReward, btnClaim, btnClaim2, btnReward, btnNext2, top})
        ScreenKit::Show(go, false);
    for (const auto& coin : coins) ScreenKit::Show(coin, false);
    isClaim = false;

    // The last level has no next one.
    const bool last = level->levelNumber >= 99;
    // Set both ways, so an opening after that of level 100 (stored as 99) brings NEXT back and
    // puts REPLAY beside it again.
    ScreenKit::Show(btnNext, !last);
    if (retryButton) retryButton->transform().SetLocalPosition(last ? kRetryAlone : kRetryBesideNext);

    if (best) best->gameObject().SetActive(false);
    // Tweens left from an earlier opening would go on scaling the stars and fading the stamp, so
    // they end before CoStars prepares both again.
    rt::Tweens::Kill(kStarTweens);
    for (size_t i = 0; i < stars.size(); ++i) {
        ScreenKit::Show(stars[i], false);
        if (particle[i]) particle[i]->Stop(true, rt::ParticleSystem::StopBehavior::StopEmittingAndClear);
    }
    // Choices are open before the stars start, so the player need not wait for the animation.
    isCloseable = true;

    SetQuestLine();
    StartCoroutine(CoStars(), "CoStars");
}

void ClearPopupHandler::OnLeavePopup() { VHSoundHelper::Play("popup_out"); }

void ClearPopupHandler::PlaceLevelRow(int32_t shownLevel) {
    if (!levelLabel_ || !levelNumber.root) return;
    const int digits = shownLevel >= 100 ? 3 : shownLevel >= 10 ? 2 : 1;
    const float digitsWidth = kDigitAdvance * levelNumber.scale * static_cast<float>(digits);
    const float left = -(kLevelLabelWidth + kLevelGap + digitsWidth) / 2;
    const rt::Vec3 label = levelLabel_->transform().localPosition();
    levelLabel_->transform().SetLocalPosition({left + kLevelLabelWidth, label.y, label.z});
    const rt::Vec3 row = levelNumber.root->transform().localPosition();
    levelNumber.root->transform().SetLocalPosition(
        {left + kLevelLabelWidth + kLevelGap + digitsWidth / 2, row.y, row.z});
}

// Decides whether the quest line shows and with what progress text. The line is switched on before
// the text is known, so the path that ends without a text has to switch it off again.
void ClearPopupHandler::SetQuestLine() {
    if (!questNoti) return;
    LevelQuest::Init();
    const LevelQuest::Facts facts = LevelQuest::GetFacts();
    if (!facts.running) {
        questNoti->SetActive(false);
        return;
    }
    questNoti->transform().SetLocalPosition(kQuestLinePosition);
    questNoti->SetActive(true);
    if (collectIcon && !facts.collectSprite.empty()) collectIcon->SetSprite(facts.collectSprite);

    // A stage index outside the quest's table hides the line rather than reading past it.
    auto quantity = [&facts](int32_t stage, int32_t& out) {
        if (stage < 0 || stage >= static_cast<int32_t>(facts.quantities.size())) return false;
        out = facts.quantities[static_cast<size_t>(stage)];
        return true;
    };
    int32_t goal = 0;
    std::string text;
    // With hasReward the line shows the stage before questNumber as full, otherwise the collected
    // count against stage questNumber. For quantities 10, 20, 30 and questNumber 1 that gives
    // 10/10, or 7/20 with 7 collected. hasReward with questNumber 0 asks for stage -1, which is
    // refused and leaves the text empty.
    if (facts.hasReward) {
        if (quantity(facts.questNumber - 1, goal)) text = fmt::format("{0}/{1}", goal, goal);
    } else if (facts.questNumber <= 2 && quantity(facts.questNumber, goal)) {
        text = fmt::format("{0}/{1}", facts.collectCount, goal);
    }
    if (text.empty()) {
        questNoti->SetActive(false);
        return;
    }
    if (collectText) collectText->SetText(text);
}

// Plays the earned stars one after another, then the stamp. After the first 0.4 s each star takes
// 0.4 s: half growing to double size, half shrinking back, then its burst. Three stars bring the
// stamp at about 1.6 s, no stars at 0.4 s.
rt::Task ClearPopupHandler::CoStars() {
    co_await rt::WaitSeconds{0.4f};
    // A star count beyond the three star objects shows all three.
    const size_t earned = static_cast<size_t>(std::clamp<int32_t>(scoreInfo ? scoreInfo->star : 0, 0, 3));
    // Prepares the earned stars while they are hidden, since a killed tween may have left one at
    // another scale.
    for (size_t i = 0; i < earned; ++i) {
        if (!stars[i]) continue;
        stars[i]->transform().SetLocalScale({1, 1, 1});
        if (auto image = stars[i]->GetComponentInChildren<rt::SpriteRenderer>()) image->SetColor(ScreenKit::kWhite);
    }
    for (size_t i = 0; i < earned; ++i) {
        rt::Ref<rt::GameObject> star = stars[i];
        if (!star) continue;
        star->SetActive(true);
        rt::Tweens::Scale(star->transform(), rt::Vec3{2, 2, 1}, 0.2f).SetId(kStarTweens);
        co_await rt::WaitSeconds{0.2f};
        // The star may be destroyed during the wait; that ends the whole routine, the stamp
        // included.
        if (!star) co_return;
        rt::Tweens::Scale(star->transform(), rt::Vec3{1, 1, 1}, 0.2f).SetId(kStarTweens);
        VHSoundHelper::Play(fmt::format("clear_star{0}", i + 1));
        co_await rt::WaitSeconds{0.2f};
        if (particle[i]) particle[i]->Play();
    }
    // A score equal to the best also counts, so the stamp appears even if the record already holds
    // this score. A missing level or score skips it.
    if (level && scoreInfo && scoreInfo->score >= level->record().bestScore && best) {
        VHSoundHelper::Play("clear_highscore");
        best->gameObject().SetActive(true);
        best->transform().SetLocalScale({1.2f, 1.2f, 1});
        // Only alpha changes, so the label keeps its red while it fades in from nothing and
        // shrinks from 1.2 to 1.
        rt::Color c = best->color();
        c.a = 0;
        best->SetColor(c);
        rt::Tweens::Fade(*best, 1, 0.3f).SetId(kStarTweens);
        rt::Tweens::Scale(best->transform(), rt::Vec3{1, 1, 1}, 0.3f).SetId(kStarTweens);
    }
}

// Checks the popup at closing time, as an advert can delay the call and the popup may be closed or
// covered by then.
void ClearPopupHandler::CloseIfOpen(ClearType type) {
    if (!Scene::IsPopupOpen(kName)) return;
    // The scene manager closes whatever is on top; a popup answers only for itself.
    if (Scene::CurrentPopup().get() != &gameObject()) {
        rt::Log::Warning("ClearPopup : not the top popup, the choice is dropped");
        return;
    }
    Scene::ClosePopup(kName, rt::Value(static_cast<int32_t>(type)));
}

// Leaves with the given choice. With an ad manager the closing is handed to ShowFull as a callback
// and happens when that is called; without one it runs at once. The button sound belongs to the
// callback, so it is heard then and not at the tap.
void ClearPopupHandler::Choose(ClearType type) {
    if (!isCloseable) return;
    // The callback can outlive the popup, so it holds a reference it can test rather than a bare
    // this.
    rt::Ref<ClearPopupHandler> self = rt::RefOf(this);
    auto close = [self, type] {
        VHSoundHelper::Play("common_button");
        if (self) self->CloseIfOpen(type);
    };
    if (auto ads = API::Ads::AdManager::Ins) {
        ads->ShowFull("", close);
        return;
    }
    close();
}

void ClearPopupHandler::OnClickNext() {
    if (!isCloseable) return;
    rt::Log::Info("nextt");
    Choose(ClearType::Next);
}

void ClearPopupHandler::OnClickReplay() { Choose(ClearType::Replay); }
void ClearPopupHandler::OnClickClose() { Choose(ClearType::Close); }

// The back key takes the short way: no advert and no button sound.
void ClearPopupHandler::OnEscape() {
    if (isCloseable) CloseIfOpen(ClearType::Close);
}

// --- layout ------------------------------------------------------------------------------------

namespace {

// One star place: the empty star behind, the star object (scaled by the animation) with its
// full picture, and the particle burst it ends with.
void StarPlace(const rt::Ref<rt::GameObject>& parent, size_t i, rt::Vec3 at, float size, ClearPopupHandler& h) {
    using namespace ScreenKit;
    // Smaller z is nearer the member's camera at -10, so the full star sits 0.01 and the burst
    // 0.02 in front of the empty one.
    Image(parent, "starEmpty" + std::to_string(i), "star_empty", at, size, kOrderItem);
    rt::Ref<rt::GameObject> star = Node("star" + std::to_string(i), parent, {at.x, at.y, at.z - 0.01f});
    Image(star, "full", "star_full", {}, size, kOrderItem + 2);
    star->SetActive(false);
    h.stars[i] = star;

    rt::Ref<rt::GameObject> burst = Node("particle" + std::to_string(i), parent, {at.x, at.y, at.z - 0.02f});
    auto ps = burst->AddComponent<rt::ParticleSystem>();
    ps->playOnAwake = false;
    ps->SetLoop(false);
    // A single short burst: 0.1 s at 180 a second gives about 18 particles, each living 0.6 s.
    ps->SetDuration(0.1f);
    ps->SetStartLifetime(0.6f);
    ps->SetRateOverTime(180);
    ps->startSpeed = 2.5f;
    ps->startSize = 0.18f;
    ps->SetStartColor(rt::MinMaxGradient(kGold, kWhite));
    ps->Stop(true, rt::ParticleSystem::StopBehavior::StopEmittingAndClear);
    h.particle[i] = ps;
}

}  // namespace

// Lays out the widgets under one body and stores in the handler those it changes later.
// BuildMember adds the handler before any of them exist, so its fields are filled only as the
// lines below run.
rt::Ref<rt::GameObject> ClearPopupHandler::Build(const rt::Ref<rt::GameObject>& root) {
    using namespace ScreenKit;
    rt::Ref<rt::GameObject> member = BuildMember<ClearPopupHandler>(root, kName, Screens::kPopupDepth);
    auto handler = member->GetComponent<ClearPopupHandler>();
    ClearPopupHandler& h = *handler;
    PopupFrame frame = MakePopupFrame(member);
    rt::Ref<rt::GameObject> body = frame.body;

    Panel(body, "panel", "panel", {5.1f, 6.5f}, {0, 0.15f, 0});
    Panel(body, "ribbon", "ribbon", {4.2f, 1.0f}, {0, 3.3f, -0.01f}, kOrderItem);
    auto title = Label(body, "title", "LEVEL CLEAR!", {0, 3.35f, -0.02f}, 0.42f, kWhite);
    title->SetUseGradient(true);
    title->SetColor2(kGold);
    Button(body, "btnClose", {2.25f, 3.05f, -0.02f}, {.sprite = "icon_close", .size = {0.8f, 0.8f}, .sliced = false},
           member, "OnClickClose");

    // The x values of label and digits are only a start: PlaceLevelRow moves both for each level
    // but keeps this y and z.
    h.levelLabel_ =
        Label(body, "levelLabel", "LEVEL", {-0.55f, 2.45f, -0.02f}, 0.34f, kInk, rt::TextAnchor::MiddleRight);
    h.levelNumber = MakeLevelDigits(body, {0.55f, 2.45f, -0.02f}, 0.6f);

    // Three stars, the middle one raised and larger.
    StarPlace(body, 0, {-1.4f, 1.2f, -0.02f}, 0.85f, h);
    StarPlace(body, 1, {0, 1.45f, -0.03f}, 1.0f, h);
    StarPlace(body, 2, {1.4f, 1.2f, -0.02f}, 0.85f, h);

    Panel(body, "scoreBox", "panel_inner", {3.8f, 1.25f}, {0, -0.2f, -0.01f}, kOrderItem);
    Label(body, "scoreLabel", "SCORE", {0, 0.12f, -0.02f}, 0.26f, kInk);
    h.score = Label(body, "score", "0", {0, -0.35f, -0.02f}, 0.55f, kInk);
    // A stamp in the ribbon's red: gold would vanish on the cream panel.
    h.best = Label(body, "best", "BEST!", {1.5f, 0.38f, -0.04f}, 0.4f, rt::Color{0.9f, 0.22f, 0.33f, 1},
                   rt::TextAnchor::MiddleCenter, kOrderText + 2);
    h.best->gameObject().transform().SetLocalEulerAngles({0, 0, 18});
    h.best->gameObject().SetActive(false);

    Panel(body, "coinBar", "bar_bg", {2.4f, 0.6f}, {0, -1.25f, -0.01f}, kOrderItem);
    Image(body, "coinIcon", "coin", {-1.05f, -1.25f, -0.02f}, 0.65f, kOrderItem + 1);
    h.coinText = Label(body, "coinText", "0", {0.1f, -1.25f, -0.03f}, 0.34f, kWhite);

    h.retryButton =
        Button(body, "retryButton", kRetryBesideNext,
               {.sprite = "btn_orange", .size = {1.9f, 0.95f}, .caption = "REPLAY"}, member, "OnClickReplay");
    h.btnNext = Button(body, "btnNext", {1.03f, -2.35f, -0.02f},
                       {.sprite = "btn_green", .size = {1.9f, 0.95f}, .caption = "NEXT"}, member, "OnClickNext");

    // The weekend-quest line below the panel.
    h.questNoti = Node("questNoti", body, kQuestLinePosition);
    Panel(h.questNoti, "bg", "panel_dark", {2.6f, 0.7f}, {}, kOrderItem);
    h.collectIcon = Image(h.questNoti, "collectIcon", "bbl_red", {-0.75f, 0, -0.01f}, 0.55f, kOrderItem + 1);
    h.collectText = Label(h.questNoti, "collectText", "0/0", {0.25f, 0, -0.02f}, 0.34f, kWhite);
    h.questNoti->SetActive(false);

    // The reward section: laid out, never shown.
    h.top = Node("top", body, {0, 4.3f, -0.02f});
    h.topCoinIcon = Image(h.top, "topCoinIcon", "coin", {-0.6f, 0, 0}, 0.6f)->gameObjectRef();
    h.box = Image(body, "box", "red_gift", {0, -0.2f, -0.05f}, 1.0f, kOrderText + 3)->gameObjectRef();
    h.box->SetActive(false);
    h.progress = Panel(body, "progress", "bar_fill", {2.4f, 0.4f}, {0, -0.8f, -0.05f}, kOrderText + 3)->gameObjectRef();
    h.progress->SetActive(false);
    for (size_t i = 0; i < h.coins.size(); ++i)
        h.coins[i] =
            Image(body, "coin" + std::to_string(i), "coin", {0, -0.2f, -0.06f}, 0.5f, kOrderText + 4)->gameObjectRef();
    h.rewardCoinRoot = Node("rewardCoinRoot", body, {0, -0.2f, -0.05f});
    Image(h.rewardCoinRoot, "icon", "coin_2", {-0.5f, 0, 0}, 0.6f, kOrderText + 3);
    h.rewardCoinText = Label(h.rewardCoinRoot, "rewardCoinText", "0", {0.3f, 0, -0.01f}, 0.4f, kInk);
    // One look serves the four reward buttons; only its caption changes between the calls.
    ButtonLook rewardLook{.sprite = "btn_purple", .size = {1.9f, 0.95f}, .caption = "REWARD"};
    h.btnReward = Button(body, "btnReward", {0, -2.35f, -0.05f}, rewardLook, member, "OnClickReward");
    rewardLook.caption = "x2";
    h.btnDoubleReward =
        Button(body, "btnDoubleReward", {-1.03f, -2.35f, -0.05f}, rewardLook, member, "OnClickDoubleReward");
    rewardLook.caption = "CLAIM";
    h.btnClaim = Button(body, "btnClaim", {1.03f, -2.35f, -0.05f}, rewardLook, member, "OnClickClaim");
    h.btnClaim2 = Button(body, "btnClaim2", {0, -2.35f, -0.05f}, rewardLook, member, "OnClickClaim");
    h.btnNext2 = Button(body, "btnNext2", {0, -2.35f, -0.05f},
                        {.sprite = "btn_green", .size = {1.9f, 0.95f}, .caption = "NEXT"}, member, "OnClickNext");
    for (const auto& go :
         {h.top, h.rewardCoinRoot, h.btnReward, h.btnDoubleReward, h.btnClaim, h.btnClaim2, h.btnNext2})
        go->SetActive(false);
    for (const auto& coin : h.coins) coin->SetActive(false);

    h.xmasDeco = Image(body, "xmasDeco", "red_gift", {-2.2f, 3.0f, -0.03f}, 0.6f, kOrderText)->gameObjectRef();
    // Set here as well as in Awake, because the decoration is created after the handler was added.
    h.xmasDeco->SetActive(Director::IsChristmas());
    return member;
}

namespace Screens {

rt::Ref<rt::GameObject> BuildClearPopup(const rt::Ref<rt::GameObject>& root) { return ClearPopupHandler::Build(root); }

}  // namespace Screens
