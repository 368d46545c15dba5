/*
 * Runs the common half of a play screen: it sizes the board, keeps the HUD in step with the level
 * controller and turns button presses into controller calls. Events from the controller and the
 * wallet come in through SubscribeShared and end in a HUD change, an animation or an override in
 * the concrete screen. Presses go the other way: they are checked against the controller's state,
 * then either reach the controller directly or queue a popup whose answer does. SubscribeShared
 * needs a matching Unsubscribe before the next entry, or the handlers would be registered twice.
 * The star bar has no event of its own; Update polls the score for it.
 */
#include "screens/PlaySceneBase.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "audio/VHSoundHelper.h"
#include "data/DataContainer.h"
#include "data/Level.h"
#include "data/Root.h"
#include "puzzle/BubbleKinds.h"
#include "runtime/kernel/Log.h"
#include "runtime/tween/Tween.h"
#include "scene/Scene.h"
#include "screens/Item.h"
#include "screens/ScreenKit.h"
#include "startup/Director.h"
#include "ui/GlimSlicedSprite.h"
#include "util/Coordinate.h"
#include "wallet/Wallet.h"

namespace {

// The cell size the puzzle layout is tuned for: the shipped portrait screen gives it.
constexpr float kTunedCell = 1.0f;
// The factor of a row's height to the cell width, in single precision as the board uses it.
constexpr float kRowFactor = 0.866f;

int32_t WalletCount(const char* id) { return Vornhale::Wallet::GetItemCount(id); }

void SaveUserData() {
    auto root = DataContainer::Data();
    if (root && root->userdata) root->userdata->SaveContext();
}

// Points into the live record, so a change made through it lasts only once SaveUserData has run.
// Null when there is no root or no user data.
Data::UserDataRecord* UserRecord() {
    auto root = DataContainer::Data();
    return root && root->userdata ? &root->userdata->record() : nullptr;
}

}  // namespace

// Registers the messages that arrive by name. Controller events do not pass through this table;
// SubscribeShared connects them.
void PlaySceneBase::BindHandlers(rt::HandlerTable& h) {
    h.Add("OnEscape", &PlaySceneBase::OnEscape);
    h.Add("HideUI", &PlaySceneBase::HideUI);
    h.Add("ShowUI", &PlaySceneBase::ShowUI);
    h.Add("OnClickFire", &PlaySceneBase::OnClickFire);
    h.Add("OnClickLightning", &PlaySceneBase::OnClickLightning);
    h.Add("OnClickRainbow", &PlaySceneBase::OnClickRainbow);
    h.Add("OnClickBeam", &PlaySceneBase::OnClickBeam);
    h.Add("OnClickAddMove", &PlaySceneBase::OnClickAddMove);
    h.Add("OnClickPause", &PlaySceneBase::OnClickPause);
    h.Add("OnClickItemCancel", &PlaySceneBase::OnClickItemCancel);
    h.Add("OnClickBallChange", &PlaySceneBase::OnClickBallChange);
}

// Both integer widths and enums are widened to 64 bits, so a caller compares one type. A bool, a
// string or an empty value gives nullopt, which stays distinct from a genuine code of 0.
std::optional<int64_t> PlaySceneBase::ResultCode(const rt::Value& result) {
    if (result.isEnum()) return result.asEnum().value;
    if (result.isInt32()) return result.asInt32();
    if (result.isInt64()) return result.asInt64();
    return std::nullopt;
}

// The type test comes first, so a popup closed with no value, or with the number 1, counts as a
// refusal.
bool PlaySceneBase::ResultTrue(const rt::Value& result) { return result.isBool() && result.asBool(); }

void PlaySceneBase::Awake() { ScreenKit::Show(xmasDeco, Director::IsChristmas()); }

void PlaySceneBase::MusicSetting() {
    if (rt::Ref<Director> director = rt::FindObjectOfType<Director>()) {
        director->BGMSetting();
        return;
    }
    const std::string bgm = "background_sound";
    // Called again on level loads and on Continue, so a track that is already playing is left
    // alone instead of being restarted.
    if (!VHSoundHelper::EnableBGM())
        VHSoundHelper::StopBGM(0, true, 0.5f);
    else if (!VHSoundHelper::IsPlaying(bgm))
        VHSoundHelper::PlayBGM(bgm, 0, true, true);
}

// --- subscriptions -------------------------------------------------------------------------------

void PlaySceneBase::SubscribeShared() {
    // Without a controller the wallet is not subscribed to either, so the booster buttons then get
    // no count updates.
    if (!puzzleCtrl) return;
    PuzzleCtrl& pc = *puzzleCtrl;
    rt::Ref<PlaySceneBase> self = rt::RefOf(this);
    // OnClear, OnFail, OnPuzzleReady, OnMoveLeft and OnClearAnimation are virtual, so these
    // handlers land in the concrete screen's version.
    Keep(pc.onPuzzleClear,
         Guarded(self, [](PlaySceneBase& s, std::shared_ptr<ScoreInfo> info) { s.OnClear(std::move(info)); }));
    Keep(pc.onPuzzleFail, Guarded(self, [](PlaySceneBase& s) { s.OnFail(); }));
    Keep(pc.onRemainCount, Guarded(self, [](PlaySceneBase& s, int32_t n) { s.OnRemainCount(n); }));
    Keep(pc.onMoveLeft, Guarded(self, [](PlaySceneBase& s, int32_t n) { s.OnMoveLeft(n); }));
    Keep(pc.onClearRemainCount, Guarded(self, [](PlaySceneBase& s, int32_t n) { s.OnClearRemainCount(n); }));
    Keep(pc.onPuzzleReady, Guarded(self, [](PlaySceneBase& s) { s.OnPuzzleReady(); }));
    Keep(pc.onItemReset, Guarded(self, [](PlaySceneBase& s) { s.SetItemActive(); }));
    Keep(pc.onFireReset, Guarded(self, [](PlaySceneBase& s, bool on) { s.SetFireActive(on); }));
    Keep(pc.onUseItem, Guarded(self, [](PlaySceneBase& s, std::string item, bool use) { s.OnUseItem(item, use); }));
    Keep(pc.onBoosterFire, Guarded(self, [](PlaySceneBase& s) { s.OnBoosterFire(); }));
    Keep(pc.onBoosterBeam, Guarded(self, [](PlaySceneBase& s) { s.OnBoosterBeam(); }));
    Keep(pc.onClearAnimation, Guarded(self, [](PlaySceneBase& s) { s.OnClearAnimation(); }));
    // The wallet's callback list is static and does not belong to the controller, so Keep does not
    // fit: its removal is skipped once the controller is gone. This one is removed
    // unconditionally, by its id.
    const int walletId = Vornhale::Wallet::itemChangedCallback.Add(
        [self](const std::shared_ptr<Vornhale::InventoryItem>& item, int32_t count) {
            if (self) self->OnChangedItem(item, count);
        });
    unsubscribe_.push_back([walletId] { Vornhale::Wallet::itemChangedCallback.Remove(walletId); });
}

void PlaySceneBase::Unsubscribe() {
    for (auto& remove : unsubscribe_) remove();
    // Clearing the list makes a second Unsubscribe harmless and lets the next entry start from an
    // empty one.
    unsubscribe_.clear();
}

// --- the HUD -------------------------------------------------------------------------------------

void PlaySceneBase::ShowMoves(int32_t count) {
    if (remainCount) remainCount->SetText(std::to_string(count));
}

void PlaySceneBase::OnEscape() {
    if (!puzzleCtrl || puzzleCtrl->shooterState != ShooterState::Stay) return;
    // Not while the level is being decided: a retry from the pause during the clear bonus
    // would reload the level before its clear is recorded, and the clear would be lost.
    const GAMESTATE state = puzzleCtrl->State();
    // The back key is accepted in more states than the pause button: everything but FINAL and OVER
    // here, while OnClickPause insists on PLAY.
    if (state == GAMESTATE::FINAL || state == GAMESTATE::OVER) return;
    puzzleCtrl->SetAimDisable();
    ShowPausePopup();
}

void PlaySceneBase::HideUI() {
    // A level load sets the flag to true without tinting anything, so HideUI does nothing until
    // ShowUI has run once.
    if (isHideUI) return;
    isHideUI = true;
    TintHud({1, 1, 1, 0.2f});
}

void PlaySceneBase::ShowUI() {
    // After a load the flag is true, so the first call passes this guard and brings the HUD to
    // full colour.
    if (!isHideUI) return;
    isHideUI = false;
    TintHud(rt::Color::White());
}

// Replaces the whole colour rather than just the alpha, so a sprite or text in these lists loses a
// tint of its own the first time the HUD is dimmed or restored.
void PlaySceneBase::TintHud(rt::Color c) {
    for (const auto& s : uiSprites)
        if (s) s->SetColor(c);
    for (const auto& t : uiTexts)
        if (t) t->SetColor(c);
}

void PlaySceneBase::HideEffects() {
    // Handled apart from the loop below because the banner is a SpriteRenderer while the other
    // three are Animators.
    if (moveLeftAnimator) moveLeftAnimator->gameObject().SetActive(false);
    for (const auto& a : {bubbleDropAnimator, beamShotAnimator, clearAnimator})
        if (a) a->gameObject().SetActive(false);
    ScreenKit::Show(firework, false);
}

// --- board size ------------------------------------------------------------------------------------

float PlaySceneBase::BoardCellSize(rt::Vec2 screen) {
    const float rows = static_cast<float>(Coordinate::height);
    float cell = screen.x / static_cast<float>(Coordinate::width);
    // Four units of height are kept free. With 11 columns and 16 rows, an 11 by 20 screen gives a
    // cell of 1, since 13.856 units of rows fit into 16. An 11 by 16 screen leaves 12, so the cell
    // shrinks to 12 / 13.856, about 0.866. The height must exceed 4, or the size is no longer
    // positive.
    if (cell * kRowFactor * rows > screen.y - 4) cell = (screen.y - 4) / (rows * kRowFactor);
    return cell;
}

rt::Vec2 PlaySceneBase::BoardScreenSize() const {
    rt::Camera* view = puzzleCtrl && puzzleCtrl->viewCamera ? puzzleCtrl->viewCamera.get() : nullptr;
    // With no camera the size is built backwards from a cell of 1: the columns across, and the
    // rows plus the 4 reserved units down.
    if (!view) return {static_cast<float>(Coordinate::width), 4 + Coordinate::height * kRowFactor};
    // The orthographic size is half the view's height, so 10 with an aspect of 0.55 means a view
    // 20 high and 11 wide.
    const float halfHeight = view->orthographicSize();
    const float width = 2 * halfHeight * view->aspect();
    const float top = view->transform().position().y + halfHeight;
    // The bottom bar's object sits at the bar's top edge.
    const float barTop = bottomBar ? bottomBar->transform().position().y : top - 2 * halfHeight;
    // With the camera at y 0, a half height of 10 and the bar at -8, the board gets 18 units.
    // Without a bar the full view height is returned.
    return {width, top - barTop};
}

void PlaySceneBase::SizeBoard() {
    float cell = BoardCellSize(BoardScreenSize());
    // The shipped screen lands within a rounding step of the tuned size (h - 4 cannot equal
    // 16 rows of 0.866 exactly in single precision); that is the tuned size.
    if (std::abs(cell - kTunedCell) < 1e-5f) cell = kTunedCell;
    // These are shared statics, and PlaceWalls reads sizeX, so they must be written before it is
    // called.
    Coordinate::sizeX = cell;
    Coordinate::sizeY = cell * kRowFactor;
    PlaceWalls();
}

void PlaySceneBase::PlaceWalls() {
    // Half the board's width: 11 columns of size 1 give 5.5, so the walls stand at -5.5 and 5.5
    // and the bounce limits below become -5 and 5.
    const float half = static_cast<float>(Coordinate::width) * Coordinate::sizeX * 0.5f;
    // The whole local position is set, so y and z become 0; a vertical or depth offset for the
    // lines has to come from their parent.
    if (leftLine) leftLine->transform().SetLocalPosition(rt::Vec3{-1, 0, 0} * half);
    if (rightLine) rightLine->transform().SetLocalPosition(rt::Vec3{1, 0, 0} * half);
    // Shots bounce half a cell inside the outer columns, wherever the cell size puts them.
    if (puzzleCtrl) {
        puzzleCtrl->minX = -(half - Coordinate::sizeX * 0.5f);
        puzzleCtrl->maxX = half - Coordinate::sizeX * 0.5f;
    }
}

// --- play ----------------------------------------------------------------------------------------

void PlaySceneBase::Continue(int32_t count, bool) {
    MusicSetting();
    if (!puzzleCtrl) return;
    puzzleCtrl->ContinueGame();
    puzzleCtrl->AddMove(count);
}

void PlaySceneBase::StartPlay() {
    if (!puzzleCtrl) return;
    puzzleCtrl->GameStart();
    // Boosters, pause, the back key and the more-moves button ignore presses unless the shooter is
    // in Stay, so this is what opens them for play.
    puzzleCtrl->shooterState = ShooterState::Stay;
}

// Rebuilds the four buttons from the controller and the wallet and keeps nothing from the previous
// call, so repeating it does no harm. The unlock flags must be up to date first, which is why a
// level load runs CheckUnlockItem before it.
void PlaySceneBase::SetItemActive() {
    if (!puzzleCtrl) return;
    const PuzzleCtrl& pc = *puzzleCtrl;
    const bool freeLightning = IsFreeLightning(), freeRainbow = IsFreeRainbow();
    const int32_t shot = pc.CurrentItemType();
    const int32_t fireCount = WalletCount("fire"), lightningCount = WalletCount("lightning"),
                  rainbowCount = WalletCount("rainbow"), beamCount = WalletCount("beam");
    if (fire) {
        // The order of the tests matters. A locked button stays locked whatever else holds, and a
        // fire shot already chosen shows as unlocked but inactive even if an earned one is held.
        // An earned bubble then takes precedence over the wallet count.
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
        // Lightning and rainbow have no earned form, so two cases are enough. Unlocked, with 3 in
        // the wallet and another shot current, the button gets true, true, the free flag and 3.
        if (!pc.isUnlockLightning)
            lightning->SetItemActive(false, false, freeLightning, lightningCount);
        else
            lightning->SetItemActive(shot != ToInt(BubbleType::Lightning), true, freeLightning, lightningCount);
    }
    if (rainbow) {
        if (!pc.isUnlockRainbow)
            rainbow->SetItemActive(false, false, freeRainbow, rainbowCount);
        else
            rainbow->SetItemActive(shot != ToInt(BubbleType::Rainbow), true, freeRainbow, rainbowCount);
    }
    if (beam) {
        // Same order as for fire: locked, already chosen, earned, then the ordinary wallet count.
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

void PlaySceneBase::SetFireActive(bool isActive) {
    // Touches the fire button alone and takes the active state from the event, without looking at
    // the current shot or an earned bubble. The next SetItemActive works the state out afresh.
    if (fire && puzzleCtrl) fire->SetItemActive(isActive, puzzleCtrl->isUnlockFire, false, WalletCount("fire"));
}

// --- boosters ------------------------------------------------------------------------------------

bool PlaySceneBase::CanPressBooster(bool unlocked, BubbleType ownKind, bool checkOwnKind) const {
    // A true result guarantees a controller, which is why the click handlers dereference
    // puzzleCtrl afterwards without another test.
    if (!puzzleCtrl || !unlocked) return false;
    const PuzzleCtrl& pc = *puzzleCtrl;
    if (pc.State() != GAMESTATE::PLAY || pc.shooterState != ShooterState::Stay) return false;
    // Lightning and rainbow refuse a press while their own kind is the current shot; fire and beam
    // pass false and let such a press through.
    return !checkOwnKind || pc.CurrentItemType() != ToInt(ownKind);
}

void PlaySceneBase::OpenItemStore(BubbleItems item, std::function<void(PuzzleCtrl&)> onBought) {
    // The popup answers later, perhaps after the screen is gone, so the callback holds the
    // controller's reference instead of the screen and tests it before use.
    rt::Ref<PuzzleCtrl> ctrl = puzzleCtrl;
    Scene::QueuePopup("ItemStorePopup", rt::Value(static_cast<int32_t>(item)),
                      [ctrl, onBought = std::move(onBought)](const rt::Value& result) {
                          if (ResultTrue(result) && ctrl) onBought(*ctrl);
                      });
}

void PlaySceneBase::OnClickFire() {
    if (!CanPressBooster(puzzleCtrl && puzzleCtrl->isUnlockFire, BubbleType::Fire, false)) return;
    VHSoundHelper::Play("item_fire");
    PuzzleCtrl& pc = *puzzleCtrl;
    // An earned bubble is used first, then the wallet, and the store opens only when both are
    // empty. BallFire gets false for the earned one and true for the other two.
    if (pc.hasFireBubble) {
        pc.BallFire(false);
        // The flag is cleared and saved on the first earned use, so later ones do not write the
        // user data again.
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

void PlaySceneBase::OnClickLightning() {
    if (!CanPressBooster(puzzleCtrl && puzzleCtrl->isUnlockLightning, BubbleType::Lightning, true)) return;
    VHSoundHelper::Play("item_lightning");
    // The free case is tested first, so a level that gives lightning away does not send a player
    // with an empty wallet to the store. BallLightning gets true either way.
    if (IsFreeLightning() || WalletCount("lightning") > 0)
        puzzleCtrl->BallLightning(true);
    else
        OpenItemStore(BubbleItems::Lightning, [](PuzzleCtrl& c) { c.BallLightning(true); });
}

void PlaySceneBase::OnClickRainbow() {
    // Pressing again with a rainbow already chosen stops here, before the sound and before the
    // store could open.
    if (!CanPressBooster(puzzleCtrl && puzzleCtrl->isUnlockRainbow, BubbleType::Rainbow, true)) return;
    VHSoundHelper::Play("item_rainbow");
    if (IsFreeRainbow() || WalletCount("rainbow") > 0)
        puzzleCtrl->BallRainbow(true);
    else
        OpenItemStore(BubbleItems::Rainbow, [](PuzzleCtrl& c) { c.BallRainbow(true); });
}

void PlaySceneBase::OnClickBeam() {
    if (!CanPressBooster(puzzleCtrl && puzzleCtrl->isUnlockBeam, BubbleType::Beam, false)) return;
    VHSoundHelper::Play("item_firecracker");
    PuzzleCtrl& pc = *puzzleCtrl;
    // Follows the same order as fire: earned, wallet, store, with a first-use flag of its own.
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

void PlaySceneBase::OnClickAddMove() {
    if (!puzzleCtrl || puzzleCtrl->shooterState != ShooterState::Stay) return;
    VHSoundHelper::Play("common_button");
    rt::Ref<PlaySceneBase> self = rt::RefOf(this);
    Scene::QueuePopup("MoreBubblesPopup", {}, [self](const rt::Value& result) {
        // Both the answer and the screen are checked, because the screen may have gone while the
        // popup was up. A refusal changes nothing here.
        if (ResultTrue(result) && self) self->Continue(10, false);
    });
}

// --- pause -----------------------------------------------------------------------------------------

void PlaySceneBase::OnClickPause() {
    rt::Log::Info("OnClickPause");
    if (!puzzleCtrl || puzzleCtrl->shooterState != ShooterState::Stay || puzzleCtrl->State() != GAMESTATE::PLAY) return;
    VHSoundHelper::Play("common_button");
    ShowPausePopup();
}

void PlaySceneBase::ShowPausePopup() {
    rt::Log::Info("ShowPausePopup");
    rt::Ref<PlaySceneBase> self = rt::RefOf(this);
    // The answer is passed on undecoded, since its meaning differs by screen. The main game
    // replays on RETRY, leaves on QUIT and otherwise goes on playing.
    Scene::QueuePopup("SettingPopup", rt::Value(std::string("Pause")), [self](const rt::Value& result) {
        if (self) self->OnClosePause(result);
    });
}

void PlaySceneBase::OnClickItemCancel() {
    if (puzzleCtrl) puzzleCtrl->ItemCancel();
}
void PlaySceneBase::OnClickBallChange() {
    if (puzzleCtrl) puzzleCtrl->BallChange();
}

// --- controller events ------------------------------------------------------------------------

void PlaySceneBase::OnRemainCount(int32_t count) { ShowMoves(count); }

void PlaySceneBase::OnMoveLeft(int32_t count) {
    // Tests for exactly 10, so the banner appears when the count lands there and not on each lower
    // move; a jump from 12 to 9 shows nothing.
    if (count != 10 || !moveLeftAnimator) return;
    moveLeftAnimator->gameObject().SetActive(true);
    VHSoundHelper::Play("play_10move");
    // A run still in progress is stopped by name first; otherwise two routines would move the same
    // sprite and the older one would hide it too early.
    StopCoroutine("CoMoveLeftAnimation");
    StartCoroutine(CoMoveLeftAnimation(), "CoMoveLeftAnimation");
}

void PlaySceneBase::OnClearRemainCount(int32_t count) { ShowMoves(count); }

void PlaySceneBase::OnUseItem(const std::string&, bool) {}

void PlaySceneBase::OnBoosterFire() { PlayBoosterAnimation(bubbleDropAnimator); }
void PlaySceneBase::OnBoosterBeam() { PlayBoosterAnimation(beamShotAnimator); }

void PlaySceneBase::PlayBoosterAnimation(const rt::Ref<rt::Animator>& animator) {
    if (!animator) return;
    animator->gameObject().SetActive(true);
    // The start time of 0 replays the effect from its beginning, even if it was already part way
    // through.
    animator->Play("play", -1, 0);
    StartCoroutine(CoWaitBoosterAnimation(animator));
}

void PlaySceneBase::OnClearAnimation() { StartCoroutine(CoClearAnimation(), "CoClearAnimation"); }

// Which item changed does not matter: the refresh reads the four counts again from the wallet.
void PlaySceneBase::OnChangedItem(const std::shared_ptr<Vornhale::InventoryItem>&, int32_t) { SetItemActive(); }

// --- routines ----------------------------------------------------------------------------------------

rt::Task PlaySceneBase::CoMoveLeftAnimation() {
    if (!moveLeftAnimator) co_return;
    // The banner can be destroyed while the routine sleeps, so this reference is tested again
    // after each wait.
    rt::Ref<rt::SpriteRenderer> banner = moveLeftAnimator;
    rt::Transform& t = banner->transform();
    // Resets the pose, because the previous run ended at x -15 and transparent. With a height of 0
    // the banner starts flat at the right and opens as it slides in.
    t.SetLocalScale({2, 0, 2});
    banner->SetColor({1, 1, 1, 125.0f / 255.0f});
    t.SetLocalPosition({15, 0, -20});
    co_await rt::WaitSeconds{0.2f};
    if (!banner) co_return;
    rt::Tweens::LocalMove(banner->transform(), {0, 0, -20}, 0.3f).SetEase(rt::Ease::OutBack, 1);
    rt::Tweens::Scale(banner->transform(), rt::Vec3{2, 2, 2}, 0.3f);
    rt::Tweens::ColorTo(*banner, rt::Color::White(), 0.3f);
    // Covers the 0.3 s slide in plus one second at rest. With the first 0.2 s and the last 0.3 s,
    // the banner's run takes 1.8 s.
    co_await rt::WaitSeconds{1.3f};
    if (!banner) co_return;
    rt::Tweens::LocalMove(banner->transform(), {-15, 0, -20}, 0.2f);
    rt::Tweens::Scale(banner->transform(), rt::Vec3{2, 0, 2}, 0.2f);
    rt::Tweens::ColorTo(*banner, rt::Color{1, 1, 1, 0}, 0.2f);
    // A little longer than the 0.2 s exit tweens, so they finish before the object is switched
    // off.
    co_await rt::WaitSeconds{0.3f};
    if (banner) banner->gameObject().SetActive(false);
}

rt::Task PlaySceneBase::CoClearAnimation() {
    if (clearAnimator) {
        clearAnimator->gameObject().SetActive(true);
        clearAnimator->Play("play", -1, 0);
    }
    co_await rt::WaitSeconds{0.4f};
    ScreenKit::Show(firework, true);
    // Called after the firework is shown and even without a clear animator. The main game fades in
    // its tap-to-skip text here for level numbers above 5.
    OnClearFireworkShown();
}

// Takes the reference by value on purpose: the routine outlives the call that started it, and a
// reference parameter could dangle after the first wait.
rt::Task PlaySceneBase::CoWaitBoosterAnimation(rt::Ref<rt::Animator> animator) {
    while (animator && IsPlaying(animator)) co_await rt::NextFrame{};
    if (animator) animator->gameObject().SetActive(false);
}

bool PlaySceneBase::IsPlaying(const rt::Ref<rt::Animator>& animator) {
    if (!animator) return false;
    // The state's length in seconds against its normalised time, as the effects were timed.
    const rt::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    // The two sides have different units. A state 0.8 s long counts as playing until its
    // normalised time reaches 0.8, which is 0.64 s at normal speed, so changing an effect's length
    // moves the moment it is hidden by a different amount.
    return info.length > info.normalizedTime;
}

// --- the star bar ------------------------------------------------------------------------------------

void PlaySceneBase::Update() { RefreshStarBar(false); }

void PlaySceneBase::RefreshStarBar(bool force) {
    const int32_t score = puzzleCtrl && puzzleCtrl->scoreInfo ? puzzleCtrl->scoreInfo->score : 0;
    // Runs each frame, so an unchanged score returns early. The stored score starts at -1 to let
    // the first call through; force is for a new level or layout whose score happens to be the
    // same.
    if (!force && score == starBarScore_) return;
    starBarScore_ = score;
    std::vector<int32_t> stars;
    const Data::Level* level = PlayedLevel();
    if (level && level->boardCondition && level->boardCondition->starScore) stars = *level->boardCondition->starScore;
    // The last star score stands for a full bar, so the list has to be in ascending order. No
    // level or an empty list gives 0, which leaves the share at 0 and hides the marks.
    const float last = stars.empty() ? 0.0f : static_cast<float>(stars.back());
    const float share = last > 0 ? std::clamp(static_cast<float>(score) / last, 0.0f, 1.0f) : 0.0f;
    // If the fill is some other kind of sprite, just the fill is skipped; the marks below are
    // still updated.
    if (auto* fill = starFill_ ? dynamic_cast<GlimSlicedSprite*>(starFill_.get()) : nullptr) {
        // The fill keeps a minimum width so that its rounded ends never cross.
        const float width = std::max(0.4f, starBarWidth_ * share);
        const rt::SpriteDefinition* d = fill->CurrentSprite();
        const rt::Vec2 texel = d ? d->texelSize : rt::Vec2{0.01f, 0.01f};
        // Dimensions are in texels, so the world width is divided by the texel size: 2 units at
        // 0.01 make 200.
        fill->SetDimensions({width / texel.x, fill->dimensions().y});
        // Hidden at a score of 0, where the minimum width would otherwise show progress that is
        // not there.
        fill->gameObject().SetActive(score > 0);
    }
    for (size_t i = 0; i < starMarks_.size(); ++i) {
        const rt::Ref<rt::SpriteRenderer>& mark = starMarks_[i];
        if (!mark) continue;
        // A mark without a star score is hidden, and the test on last also keeps the division
        // below from dividing by zero.
        const bool has = i < stars.size() && last > 0;
        mark->gameObject().SetActive(has);
        if (!has) continue;
        // Measured from the bar's centre: on a bar 5 wide, a star at 12000 of 30000 sits at -2.5 +
        // 2, which is -0.5.
        const float x = -starBarWidth_ * 0.5f + starBarWidth_ * static_cast<float>(stars[i]) / last;
        rt::Vec3 p = mark->transform().localPosition();
        // The last star falls exactly on the bar's right end, 2.5 in that example, and is drawn
        // 0.3 further left at 2.2. The other marks keep their true place.
        mark->transform().SetLocalPosition({i + 1 == stars.size() ? x - 0.3f : x, p.y, p.z});
        mark->SetSprite(score >= stars[i] ? "star_small_full" : "star_small_empty");
    }
}
