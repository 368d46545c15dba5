#include "screens/PlaySceneHandler.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "audio/VHSoundHelper.h"
#include "data/DataContainer.h"
#include "data/Root.h"
#include "pool/VHPool.h"
#include "puzzle/BubbleKinds.h"
#include "puzzle/ScorePopups.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"
#include "runtime/tween/Tween.h"
#include "scene/Scene.h"
#include "screens/Item.h"
#include "screens/LevelQuest.h"
#include "screens/PopupResults.h"
#include "screens/ScreenKit.h"
#include "ui/GlimSlicedSprite.h"
#include "startup/Director.h"
#include "util/Coordinate.h"
#include "wallet/Wallet.h"

namespace {

// The cell size the puzzle layout is tuned for: the shipped portrait screen gives it.
constexpr float kTunedCell = 1.0f;
// The factor of a row's height to the cell width, in single precision as the board uses it.
constexpr float kRowFactor = 0.866f;

// The director starts or stops the music by the player's setting. Without one (a screen test),
// the same decision with its music.
void MusicSetting() {
    if (rt::Ref<Director> director = rt::FindObjectOfType<Director>()) {
        director->BGMSetting();
        return;
    }
    const std::string bgm = "background_sound";
    if (!VHSoundHelper::EnableBGM())
        VHSoundHelper::StopBGM(0, true, 0.5f);
    else if (!VHSoundHelper::IsPlaying(bgm))
        VHSoundHelper::PlayBGM(bgm, 0, true, true);
}

// A popup's result as a number: an int, an enum or any numeric kind; `fallback` otherwise.
int64_t ResultNumber(const rt::Value& result, int64_t fallback) {
    if (result.isEnum()) return result.asEnum().value;
    if (result.isNumber()) return static_cast<int64_t>(result.toNumber(static_cast<double>(fallback)));
    return fallback;
}

bool ResultTrue(const rt::Value& result) { return result.isBool() && result.asBool(); }

int32_t WalletCount(const char* id) { return Vornhale::Wallet::GetItemCount(id); }

// The quest marker's colour by bubble colour; white for a value that is no plain colour.
rt::Color QuestColor(int32_t color) {
    switch (color) {
        case 0: return {0.95f, 0.25f, 0.3f, 1};
        case 1: return {0.35f, 0.85f, 0.3f, 1};
        case 2: return {0.3f, 0.55f, 1.0f, 1};
        case 3: return {1.0f, 0.6f, 0.15f, 1};
        case 4: return {1.0f, 0.4f, 0.8f, 1};
        case 5: return {0.4f, 0.85f, 1.0f, 1};
        default: return rt::Color::White();
    }
}

void SaveUserData() {
    auto root = DataContainer::Data();
    if (root && root->userdata) root->userdata->SaveContext();
}

Data::UserDataRecord* UserRecord() {
    auto root = DataContainer::Data();
    return root && root->userdata ? &root->userdata->record() : nullptr;
}

}  // namespace

void PlaySceneHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<PlaySceneHandler>(h);
    IGameScene::Bind<PlaySceneHandler>(h);
    h.Add("OnEscape", &PlaySceneHandler::OnEscape);
    h.Add("HideUI", &PlaySceneHandler::HideUI);
    h.Add("ShowUI", &PlaySceneHandler::ShowUI);
    h.Add("ShowTutorial", &PlaySceneHandler::ShowTutorial);
    h.Add("OnClickFire", &PlaySceneHandler::OnClickFire);
    h.Add("OnClickLightning", &PlaySceneHandler::OnClickLightning);
    h.Add("OnClickRainbow", &PlaySceneHandler::OnClickRainbow);
    h.Add("OnClickBeam", &PlaySceneHandler::OnClickBeam);
    h.Add("OnClickAddMove", &PlaySceneHandler::OnClickAddMove);
    h.Add("OnClickPause", &PlaySceneHandler::OnClickPause);
    h.Add("OnClickItemCancel", &PlaySceneHandler::OnClickItemCancel);
    h.Add("OnClickBallChange", &PlaySceneHandler::OnClickBallChange);
    h.Add("OnClickTapToSkip", &PlaySceneHandler::OnClickTapToSkip);
}

void PlaySceneHandler::Awake() { ScreenKit::Show(xmasDeco, Director::IsChristmas()); }

// --- entering and leaving ------------------------------------------------------------------------

void PlaySceneHandler::DoDataExchange() {
    auto root = DataContainer::Data();
    currentlevel = root ? root->currentLevel : nullptr;

    float cell = BoardCellSize(BoardScreenSize());
    // The shipped screen lands within a rounding step of the tuned size (h - 4 cannot equal
    // 16 rows of 0.866 exactly in single precision); that is the tuned size.
    if (std::abs(cell - kTunedCell) < 1e-5f) cell = kTunedCell;
    Coordinate::sizeX = cell;
    Coordinate::sizeY = cell * kRowFactor;
    PlaceWalls();

    // The clear popup's Next loads the next level in place, the scene already showing. On an
    // entry the load waits for OnEnterScene, which reads the entry's parameter first.
    if (entered_) LoadEntryLevel();
}

void PlaySceneHandler::OnEnterScene(const rt::Value& param) {
    ReadEntryParameter(param);
    LoadEntryLevel();
    entered_ = true;

    if (!puzzleCtrl) {
        rt::Log::Error("PlaySceneHandler.OnEnterScene : no level controller");
        return;
    }
    PuzzleCtrl& pc = *puzzleCtrl;
    rt::Ref<PlaySceneHandler> self = rt::RefOf(this);
    // Each subscription keeps its own removal, so leaving removes exactly what entering added.
    // The events live in the controller: a removal after the controller is gone does nothing.
    rt::Ref<PuzzleCtrl> ctrl = puzzleCtrl;
    auto keep = [this, ctrl](auto& event, auto handler) {
        const int id = event.Add(std::move(handler));
        auto* ev = &event;
        unsubscribe_.push_back([ctrl, ev, id] {
            if (ctrl) ev->Remove(id);
        });
    };
    auto guarded = [self](auto fn) {
        return [self, fn](auto&&... args) {
            if (self) fn(*self, std::forward<decltype(args)>(args)...);
        };
    };
    keep(pc.onPuzzleClear, guarded([](PlaySceneHandler& s, std::shared_ptr<ScoreInfo> info) { s.OnClear(std::move(info)); }));
    keep(pc.onPuzzleFail, guarded([](PlaySceneHandler& s) { s.OnFail(); }));
    keep(pc.onRemainCount, guarded([](PlaySceneHandler& s, int32_t n) { s.OnRemainCount(n); }));
    keep(pc.onMoveLeft, guarded([](PlaySceneHandler& s, int32_t n) { s.OnMoveLeft(n); }));
    keep(pc.onClearRemainCount, guarded([](PlaySceneHandler& s, int32_t n) { s.OnClearRemainCount(n); }));
    keep(pc.onPuzzleReady, guarded([](PlaySceneHandler& s) { s.OnPuzzleReady(); }));
    keep(pc.onItemReset, guarded([](PlaySceneHandler& s) { s.SetItemActive(); }));
    keep(pc.onFireReset, guarded([](PlaySceneHandler& s, bool on) { s.SetFireActive(on); }));
    keep(pc.onUseItem, guarded([](PlaySceneHandler& s, std::string item, bool use) { s.OnUseItem(item, use); }));
    keep(pc.onBoosterFire, guarded([](PlaySceneHandler& s) { s.OnBoosterFire(); }));
    keep(pc.onBoosterBeam, guarded([](PlaySceneHandler& s) { s.OnBoosterBeam(); }));
    keep(pc.onClearAnimation, guarded([](PlaySceneHandler& s) { s.OnClearAnimation(); }));
    keep(pc.onQuestPoint, guarded([](PlaySceneHandler& s, int32_t count, rt::Vec3 at, float delay, int32_t color) {
             s.OnQuestPoint(count, at, delay, color);
         }));
    const int walletId = Vornhale::Wallet::itemChangedCallback.Add(
        [self](const std::shared_ptr<Vornhale::InventoryItem>& item, int32_t count) {
            if (self) self->OnChangedItem(item, count);
        });
    unsubscribe_.push_back([walletId] { Vornhale::Wallet::itemChangedCallback.Remove(walletId); });
}

void PlaySceneHandler::OnLeaveScene() {
    for (auto& remove : unsubscribe_) remove();
    unsubscribe_.clear();
    entered_ = false;
    MusicSetting();
}

void PlaySceneHandler::ReadEntryParameter(const rt::Value& param) {
    // Both keys are required; anything else is a caller's mistake, and the level is then played
    // as a normal level rather than with what the previous entry left.
    isEdit = false;
    addMoveCount = 0;
    const rt::Value* edit = param.isDict() ? param.asDict().Find("isEdit") : nullptr;
    const rt::Value* moves = param.isDict() ? param.asDict().Find("addMoveCount") : nullptr;
    if (!edit || !edit->isBool() || !moves || !moves->isInt32()) {
        rt::Log::Error("PlaySceneHandler.OnEnterScene : the entry parameter needs \"isEdit\" (bool) and "
                       "\"addMoveCount\" (int); playing a normal level");
        return;
    }
    isEdit = edit->asBool();
    addMoveCount = moves->asInt32();
}

void PlaySceneHandler::LoadEntryLevel() {
    LoadLevel(false);
    if (currentlevel && currentlevel->boardCondition) ShowMoves(currentlevel->boardCondition->moveCount);
}

void PlaySceneHandler::ShowMoves(int32_t count) {
    if (remainCount) remainCount->SetText(std::to_string(count));
}

void PlaySceneHandler::OnEscape() {
    if (!puzzleCtrl || puzzleCtrl->shooterState != ShooterState::Stay) return;
    // Not while the level is being decided: a retry from the pause during the clear bonus
    // would reload the level before its clear is recorded, and the clear would be lost.
    const GAMESTATE state = puzzleCtrl->State();
    if (state == GAMESTATE::FINAL || state == GAMESTATE::OVER) return;
    puzzleCtrl->SetAimDisable();
    ShowPausePopup();
}

void PlaySceneHandler::HideUI() {
    if (isHideUI) return;
    isHideUI = true;
    TintHud({1, 1, 1, 0.2f});
}

void PlaySceneHandler::ShowUI() {
    if (!isHideUI) return;
    isHideUI = false;
    TintHud(rt::Color::White());
}

void PlaySceneHandler::TintHud(rt::Color c) {
    for (const auto& s : uiSprites)
        if (s) s->SetColor(c);
    for (const auto& t : uiTexts)
        if (t) t->SetColor(c);
}

void PlaySceneHandler::ShowTutorial(const rt::Value&) {
    // The controller waits for this to give the shooter back; no step is shown in play.
    if (puzzleCtrl) puzzleCtrl->shooterState = ShooterState::Stay;
}

// --- board size ------------------------------------------------------------------------------------

float PlaySceneHandler::BoardCellSize(rt::Vec2 screen) {
    const float rows = static_cast<float>(Coordinate::height);
    float cell = screen.x / static_cast<float>(Coordinate::width);
    if (cell * kRowFactor * rows > screen.y - 4) cell = (screen.y - 4) / (rows * kRowFactor);
    return cell;
}

rt::Vec2 PlaySceneHandler::BoardScreenSize() const {
    rt::Camera* view = puzzleCtrl && puzzleCtrl->viewCamera ? puzzleCtrl->viewCamera.get() : nullptr;
    if (!view) return {static_cast<float>(Coordinate::width), 4 + Coordinate::height * kRowFactor};
    const float halfHeight = view->orthographicSize();
    const float width = 2 * halfHeight * view->aspect();
    const float top = view->transform().position().y + halfHeight;
    // The bottom bar's object sits at the bar's top edge.
    const float barTop = bottomBar ? bottomBar->transform().position().y : top - 2 * halfHeight;
    return {width, top - barTop};
}

void PlaySceneHandler::PlaceWalls() {
    const float half = static_cast<float>(Coordinate::width) * Coordinate::sizeX * 0.5f;
    if (leftLine) leftLine->transform().SetLocalPosition(rt::Vec3{-1, 0, 0} * half);
    if (rightLine) rightLine->transform().SetLocalPosition(rt::Vec3{1, 0, 0} * half);
    // Shots bounce half a cell inside the outer columns, wherever the cell size puts them.
    if (puzzleCtrl) {
        puzzleCtrl->minX = -(half - Coordinate::sizeX * 0.5f);
        puzzleCtrl->maxX = half - Coordinate::sizeX * 0.5f;
    }
}

// --- one attempt ---------------------------------------------------------------------------------

void PlaySceneHandler::LoadLevel(bool isAddBeam) {
    MusicSetting();
    isHideUI = true;
    // Every load starts a new attempt, whose outcome is still to be applied.
    BeginAttemptOutcome();
    if (tapToSkip) tapToSkip->gameObject().SetActive(false);
    if (puzzleCtrl && currentlevel) puzzleCtrl->LoadLevel(currentlevel.get(), isAddBeam, false);
    if (!currentlevel) rt::Log::Error("PlaySceneHandler.LoadLevel : no current level");
    if (moveLeftAnimator) moveLeftAnimator->gameObject().SetActive(false);
    for (const auto& a : {bubbleDropAnimator, beamShotAnimator, clearAnimator})
        if (a) a->gameObject().SetActive(false);
    ScreenKit::Show(firework, false);
    CheckUnlockItem();
    SetItemActive();
    KreshStart();
}

void PlaySceneHandler::RePlay(bool isAddBeam) {
    LoadLevel(isAddBeam);
    if (currentlevel && currentlevel->boardCondition) ShowMoves(currentlevel->boardCondition->moveCount);
}

void PlaySceneHandler::Continue(int32_t count, bool) {
    MusicSetting();
    if (!puzzleCtrl) return;
    puzzleCtrl->ContinueGame();
    puzzleCtrl->AddMove(count);
}

void PlaySceneHandler::GameStart() {
    LevelQuest::Init();
    LevelQuest::ResetCount();
    if (!puzzleCtrl) return;
    puzzleCtrl->GameStart();
    puzzleCtrl->shooterState = ShooterState::Stay;
}

void PlaySceneHandler::CheckUnlockItem() {
    if (!puzzleCtrl) return;
    PuzzleCtrl& pc = *puzzleCtrl;
    if (isEdit) {
        pc.isUnlockFire = pc.isUnlockLightning = pc.isUnlockRainbow = pc.isUnlockBeam = true;
        return;
    }
    const int32_t shown = LevelNumber() + 1;
    pc.isUnlockFire = shown > 1;
    pc.isUnlockLightning = shown > 18;
    pc.isUnlockRainbow = shown > 11;
    pc.isUnlockBeam = shown > 5;
}

int32_t PlaySceneHandler::LevelNumber() const { return currentlevel ? currentlevel->levelNumber : 0; }

void PlaySceneHandler::SetItemActive() {
    if (!puzzleCtrl) return;
    const PuzzleCtrl& pc = *puzzleCtrl;
    const int32_t n = LevelNumber();
    const int32_t shot = pc.CurrentItemType();
    const int32_t fireCount = WalletCount("fire"), lightningCount = WalletCount("lightning"),
                  rainbowCount = WalletCount("rainbow"), beamCount = WalletCount("beam");
    if (fire) {
        if (!pc.isUnlockFire)
            fire->SetItemActive(false, false, false, fireCount);
        else if (shot == ToInt(BubbleType::Fire))
            fire->SetItemActive(false, true, false, fireCount);
        else if (pc.hasFireBubble)
            fire->SetBooster();
        else
            fire->SetItemActive(true, true, false, fireCount);
    }
    if (lightning) {
        if (!pc.isUnlockLightning)
            lightning->SetItemActive(false, false, n == 18, lightningCount);
        else
            lightning->SetItemActive(shot != ToInt(BubbleType::Lightning), true, n == 18, lightningCount);
    }
    if (rainbow) {
        if (!pc.isUnlockRainbow)
            rainbow->SetItemActive(false, false, n == 11, rainbowCount);
        else
            rainbow->SetItemActive(shot != ToInt(BubbleType::Rainbow), true, n == 11, rainbowCount);
    }
    if (beam) {
        if (!pc.isUnlockBeam)
            beam->SetItemActive(false, false, false, beamCount);
        else if (shot == ToInt(BubbleType::Beam))
            beam->SetItemActive(false, true, false, beamCount);
        else if (pc.hasBeamBubble)
            beam->SetBooster();
        else
            beam->SetItemActive(true, true, false, beamCount);
    }
}

void PlaySceneHandler::SetFireActive(bool isActive) {
    if (fire && puzzleCtrl) fire->SetItemActive(isActive, puzzleCtrl->isUnlockFire, false, WalletCount("fire"));
}

void PlaySceneHandler::KreshStart() { isProgressLevel = true; }
void PlaySceneHandler::KreshEnd() { isProgressLevel = false; }
void PlaySceneHandler::KreshFailState() {}

// --- boosters ------------------------------------------------------------------------------------

bool PlaySceneHandler::CanPressBooster(bool unlocked, BubbleType ownKind, bool checkOwnKind) const {
    if (!puzzleCtrl || !unlocked) return false;
    const PuzzleCtrl& pc = *puzzleCtrl;
    if (pc.State() != GAMESTATE::PLAY || pc.shooterState != ShooterState::Stay) return false;
    return !checkOwnKind || pc.CurrentItemType() != ToInt(ownKind);
}

void PlaySceneHandler::OpenItemStore(BubbleItems item, std::function<void(PuzzleCtrl&)> onBought) {
    rt::Ref<PuzzleCtrl> ctrl = puzzleCtrl;
    Scene::QueuePopup("ItemStorePopup", rt::Value(static_cast<int32_t>(item)),
                      [ctrl, onBought = std::move(onBought)](const rt::Value& result) {
                          if (ResultTrue(result) && ctrl) onBought(*ctrl);
                      });
}

void PlaySceneHandler::OnClickFire() {
    if (!CanPressBooster(puzzleCtrl && puzzleCtrl->isUnlockFire, BubbleType::Fire, false)) return;
    VHSoundHelper::Play("item_fire");
    PuzzleCtrl& pc = *puzzleCtrl;
    if (pc.hasFireBubble) {
        pc.BallFire(false);
        if (Data::UserDataRecord* rec = UserRecord(); rec && rec->isFirstFireBooster) {
            rec->isFirstFireBooster = false;
            SaveUserData();
        }
    } else if (WalletCount("fire") > 0) {
        pc.BallFire(true);
    } else {
        OpenItemStore(BubbleItems::Fire, [](PuzzleCtrl& c) { c.BallFire(true); });
    }
}

void PlaySceneHandler::OnClickLightning() {
    if (!CanPressBooster(puzzleCtrl && puzzleCtrl->isUnlockLightning, BubbleType::Lightning, true)) return;
    VHSoundHelper::Play("item_lightning");
    if (LevelNumber() == 18 || WalletCount("lightning") > 0)
        puzzleCtrl->BallLightning(true);
    else
        OpenItemStore(BubbleItems::Lightning, [](PuzzleCtrl& c) { c.BallLightning(true); });
}

void PlaySceneHandler::OnClickRainbow() {
    if (!CanPressBooster(puzzleCtrl && puzzleCtrl->isUnlockRainbow, BubbleType::Rainbow, true)) return;
    VHSoundHelper::Play("item_rainbow");
    if (LevelNumber() == 11 || WalletCount("rainbow") > 0)
        puzzleCtrl->BallRainbow(true);
    else
        OpenItemStore(BubbleItems::Rainbow, [](PuzzleCtrl& c) { c.BallRainbow(true); });
}

void PlaySceneHandler::OnClickBeam() {
    if (!CanPressBooster(puzzleCtrl && puzzleCtrl->isUnlockBeam, BubbleType::Beam, false)) return;
    VHSoundHelper::Play("item_firecracker");
    PuzzleCtrl& pc = *puzzleCtrl;
    if (pc.hasBeamBubble) {
        pc.BallBeam(false);
        if (Data::UserDataRecord* rec = UserRecord(); rec && rec->isFirstBeamBooster) {
            rec->isFirstBeamBooster = false;
            SaveUserData();
        }
    } else if (WalletCount("beam") > 0) {
        pc.BallBeam(true);
    } else {
        OpenItemStore(BubbleItems::Beam, [](PuzzleCtrl& c) { c.BallBeam(true); });
    }
}

void PlaySceneHandler::OnClickAddMove() {
    if (!puzzleCtrl || puzzleCtrl->shooterState != ShooterState::Stay) return;
    VHSoundHelper::Play("common_button");
    rt::Ref<PlaySceneHandler> self = rt::RefOf(this);
    Scene::QueuePopup("MoreBubblesPopup", {}, [self](const rt::Value& result) {
        if (ResultTrue(result) && self) self->Continue(10, false);
    });
}

// --- pause -----------------------------------------------------------------------------------------

void PlaySceneHandler::OnClickPause() {
    rt::Log::Info("OnClickPause");
    if (!puzzleCtrl || puzzleCtrl->shooterState != ShooterState::Stay || puzzleCtrl->State() != GAMESTATE::PLAY) return;
    VHSoundHelper::Play("common_button");
    ShowPausePopup();
}

void PlaySceneHandler::ShowPausePopup() {
    rt::Log::Info("ShowPausePopup");
    rt::Ref<PlaySceneHandler> self = rt::RefOf(this);
    Scene::QueuePopup("SettingPopup", rt::Value(std::string("Pause")), [self](const rt::Value& result) {
        if (self) self->OnClosePause(result);
    });
}

void PlaySceneHandler::OnClosePause(const rt::Value& result) {
    switch (static_cast<PAUSE_RESULT>(ResultNumber(result, static_cast<int64_t>(PAUSE_RESULT::STAY)))) {
        case PAUSE_RESULT::RETRY:
            KreshEnd();
            RePlay(false);
            return;
        case PAUSE_RESULT::QUIT: break;
        default: return;
    }
    // Goal bubbles of a running weekend quest would be lost: the player is asked first.
    if (LevelQuest::IsShowWeekendQuest() && LevelQuest::Count() >= 1) {
        rt::Ref<PlaySceneHandler> self = rt::RefOf(this);
        Scene::ShowPopup("WeekendQuestAlertPopup",
                         rt::Value(static_cast<int32_t>(WEEKEND_QUEST_ALERT_TYPE::QUEST_ALERT)),
                         [self](const rt::Value& answer) {
                             if (!self) return;
                             const auto kept = static_cast<int64_t>(WEEKEND_QUEST_ALERT_RESULT::CONTINUE);
                             if (ResultNumber(answer, static_cast<int64_t>(WEEKEND_QUEST_ALERT_RESULT::CLOSE)) == kept)
                                 return;
                             self->LeaveLevel();
                         });
        return;
    }
    LeaveLevel();
}

void PlaySceneHandler::LeaveLevel() {
    if (isEdit) {
        Scene::ChangeTo("EditScene");
    } else {
        KreshFailState();
        rt::Array param{rt::Value(false), rt::Value(false)};
        Scene::ChangeTo("LevelScene", rt::Value(std::move(param)));
    }
    KreshEnd();
}

void PlaySceneHandler::OnClickItemCancel() {
    if (puzzleCtrl) puzzleCtrl->ItemCancel();
}
void PlaySceneHandler::OnClickBallChange() {
    if (puzzleCtrl) puzzleCtrl->BallChange();
}
void PlaySceneHandler::OnClickTapToSkip() {
    if (puzzleCtrl) puzzleCtrl->Skip();
}

// The map overlay shows the first-time offer and the weekend quest's popups; the play flow
// never asks for them here.
void PlaySceneHandler::ShowSpecialOffer() {}
void PlaySceneHandler::ShowQuestPopup() {}

// --- controller events ------------------------------------------------------------------------

void PlaySceneHandler::OnRemainCount(int32_t count) { ShowMoves(count); }

void PlaySceneHandler::OnMoveLeft(int32_t count) {
    if (count != 10 || !moveLeftAnimator) return;
    moveLeftAnimator->gameObject().SetActive(true);
    VHSoundHelper::Play("play_10move");
    StopCoroutine("CoMoveLeftAnimation");
    StartCoroutine(CoMoveLeftAnimation(), "CoMoveLeftAnimation");
}

void PlaySceneHandler::OnClearRemainCount(int32_t count) { ShowMoves(count); }

void PlaySceneHandler::OnPuzzleReady() {
    // A second ready while the ribbon is up does not stack another.
    if (Scene::IsPopupOpen("ReadyRibbonPopup")) return;
    rt::Ref<PlaySceneHandler> self = rt::RefOf(this);
    Scene::QueuePopup("ReadyRibbonPopup", {}, [self](const rt::Value&) {
        if (self) self->GameStart();
    });
}

void PlaySceneHandler::OnUseItem(const std::string&, bool) {}

void PlaySceneHandler::OnBoosterFire() { PlayBoosterAnimation(bubbleDropAnimator); }
void PlaySceneHandler::OnBoosterBeam() { PlayBoosterAnimation(beamShotAnimator); }

void PlaySceneHandler::PlayBoosterAnimation(const rt::Ref<rt::Animator>& animator) {
    if (!animator) return;
    animator->gameObject().SetActive(true);
    animator->Play("play", -1, 0);
    StartCoroutine(CoWaitBoosterAnimation(animator));
}

void PlaySceneHandler::OnClearAnimation() { StartCoroutine(CoClearAnimation(), "CoClearAnimation"); }

void PlaySceneHandler::OnQuestPoint(int32_t count, rt::Vec3 position, float delay, int32_t color) {
    StartCoroutine(CoQuestPoint(count, position, delay, color));
}

void PlaySceneHandler::OnChangedItem(const std::shared_ptr<Vornhale::InventoryItem>&, int32_t) { SetItemActive(); }

// --- routines ----------------------------------------------------------------------------------------

rt::Task PlaySceneHandler::CoMoveLeftAnimation() {
    if (!moveLeftAnimator) co_return;
    rt::Ref<rt::SpriteRenderer> banner = moveLeftAnimator;
    rt::Transform& t = banner->transform();
    t.SetLocalScale({2, 0, 2});
    banner->SetColor({1, 1, 1, 125.0f / 255.0f});
    t.SetLocalPosition({15, 0, -20});
    co_await rt::WaitSeconds{0.2f};
    if (!banner) co_return;
    rt::Tweens::LocalMove(banner->transform(), {0, 0, -20}, 0.3f).SetEase(rt::Ease::OutBack, 1);
    rt::Tweens::Scale(banner->transform(), rt::Vec3{2, 2, 2}, 0.3f);
    rt::Tweens::ColorTo(*banner, rt::Color::White(), 0.3f);
    co_await rt::WaitSeconds{1.3f};
    if (!banner) co_return;
    rt::Tweens::LocalMove(banner->transform(), {-15, 0, -20}, 0.2f);
    rt::Tweens::Scale(banner->transform(), rt::Vec3{2, 0, 2}, 0.2f);
    rt::Tweens::ColorTo(*banner, rt::Color{1, 1, 1, 0}, 0.2f);
    co_await rt::WaitSeconds{0.3f};
    if (banner) banner->gameObject().SetActive(false);
}

rt::Task PlaySceneHandler::CoClearAnimation() {
    if (clearAnimator) {
        clearAnimator->gameObject().SetActive(true);
        clearAnimator->Play("play", -1, 0);
    }
    co_await rt::WaitSeconds{0.4f};
    ScreenKit::Show(firework, true);
    if (LevelNumber() > 5 && tapToSkip) {
        tapToSkip->gameObject().SetActive(true);
        tapToSkip->SetColor({1, 1, 1, 0});
        rt::Tweens::ColorTo(*tapToSkip, rt::Color::White(), 0.5f);
    }
}

rt::Task PlaySceneHandler::CoWaitBoosterAnimation(rt::Ref<rt::Animator> animator) {
    while (animator && IsPlaying(animator)) co_await rt::NextFrame{};
    if (animator) animator->gameObject().SetActive(false);
}

rt::Task PlaySceneHandler::CoQuestPoint(int32_t count, rt::Vec3 position, float delay, int32_t color) {
    co_await rt::WaitSeconds{delay + 0.5f};
    if (!puzzleCtrl || !puzzleCtrl->grid) co_return;
    rt::Ref<BubbleScoreHandler> point =
        VHPool::GetItem<BubbleScoreHandler>(BubbleScoreHandler::POOL_NAME, puzzleCtrl->grid->gameObjectRef());
    if (!point) co_return;
    point->transform().SetPosition({position.x, position.y, -55});
    point->ShowQuestPoint(count, "+{0}", QuestColor(color));
}

void PlaySceneHandler::Update() { RefreshStarBar(false); }

void PlaySceneHandler::RefreshStarBar(bool force) {
    const int32_t score = puzzleCtrl && puzzleCtrl->scoreInfo ? puzzleCtrl->scoreInfo->score : 0;
    if (!force && score == starBarScore_) return;
    starBarScore_ = score;
    std::vector<int32_t> stars;
    if (currentlevel && currentlevel->boardCondition && currentlevel->boardCondition->starScore)
        stars = *currentlevel->boardCondition->starScore;
    const float last = stars.empty() ? 0.0f : static_cast<float>(stars.back());
    const float share = last > 0 ? std::clamp(static_cast<float>(score) / last, 0.0f, 1.0f) : 0.0f;
    if (auto* fill = starFill_ ? dynamic_cast<GlimSlicedSprite*>(starFill_.get()) : nullptr) {
        // The fill keeps a minimum width so that its rounded ends never cross.
        const float width = std::max(0.4f, starBarWidth_ * share);
        const rt::SpriteDefinition* d = fill->CurrentSprite();
        const rt::Vec2 texel = d ? d->texelSize : rt::Vec2{0.01f, 0.01f};
        fill->SetDimensions({width / texel.x, fill->dimensions().y});
        fill->gameObject().SetActive(score > 0);
    }
    for (size_t i = 0; i < starMarks_.size(); ++i) {
        const rt::Ref<rt::SpriteRenderer>& mark = starMarks_[i];
        if (!mark) continue;
        const bool has = i < stars.size() && last > 0;
        mark->gameObject().SetActive(has);
        if (!has) continue;
        const float x = -starBarWidth_ * 0.5f + starBarWidth_ * static_cast<float>(stars[i]) / last;
        rt::Vec3 p = mark->transform().localPosition();
        mark->transform().SetLocalPosition({i + 1 == stars.size() ? x - 0.3f : x, p.y, p.z});
        mark->SetSprite(score >= stars[i] ? "star_small_full" : "star_small_empty");
    }
}

bool PlaySceneHandler::IsPlaying(const rt::Ref<rt::Animator>& animator) {
    if (!animator) return false;
    // The state's length in seconds against its normalised time, as the effects were timed.
    const rt::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    return info.length > info.normalizedTime;
}
