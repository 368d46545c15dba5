#pragma once
// What the two play screens have in common: the main game's "PlayScene" and the weekly
// challenge's "ChallengePlayScene" both hand a level to their own level controller and follow
// its events the same way. This base keeps that common part once: the board's size on the
// screen, the HUD (move counter, the four booster buttons and their presses, the ten-moves
// banner, the dimming while aiming, the earned-booster and clear visuals, the star bar), the
// pause and more-moves buttons, and the subscriptions to the controller and the wallet. Each
// screen keeps what is its own: where the level comes from, how it is loaded and unlocked, the
// start of play, the pause's answers and the road after a clear or a fail.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "puzzle/PuzzleCtrl.h"
#include "puzzle/ScoreInfo.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/Value.h"
#include "runtime/render/Animator.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Routine.h"
#include "scene/IHandlerBase.h"

class Item;
namespace Data {
class Level;
}
namespace Vornhale {
class InventoryItem;
}

// The booster kinds as the item store is told them.
enum class BubbleItems : int32_t { None = 0, Rainbow = 1, Fire = 2, Lightning = 3, Beam = 5 };

class PlaySceneBase : public rt::Component, public IHandlerBase, public IGameScene {
    RT_COMPONENT(PlaySceneBase, rt::Component, "PlaySceneBase")
public:
    // The messages both screens answer alike (the HUD's buttons, the back key, the dimming).
    static void BindHandlers(rt::HandlerTable& h);

    // --- the scene's objects (BuildLayout builds them) -------------------------------------------
    rt::Ref<PuzzleCtrl> puzzleCtrl;
    rt::Ref<rt::Camera> cam;
    rt::Ref<rt::GameObject> curtain, board, top, bottom, bottomBar;
    rt::Ref<rt::GameObject> leftLine, rightLine;
    rt::Ref<rt::TextMesh> remainCount;
    rt::Ref<Item> fire, lightning, rainbow, beam;
    rt::Ref<rt::SpriteRenderer> moveLeftAnimator;
    rt::Ref<rt::Animator> bubbleDropAnimator, beamShotAnimator, clearAnimator;
    rt::Ref<rt::GameObject> firework;
    rt::Ref<rt::GameObject> xmasDeco;
    std::vector<rt::Ref<rt::SpriteRenderer>> uiSprites;
    std::vector<rt::Ref<rt::TextMesh>> uiTexts;

    // The HUD is dimmed; true at construction and set true again by every level load.
    bool isHideUI = true;

    void OnEscape();
    void HideUI();
    void ShowUI();

    // The cell size for a screen of (w, h) world units above the banner area: the board's
    // eleven columns fill the width unless sixteen rows would then not fit under the HUD.
    static float BoardCellSize(rt::Vec2 screen);
    // (w, h) of the play view above the bottom bar, in the board's world units.
    rt::Vec2 BoardScreenSize() const;

    // Music by the player's setting, the controller back in play, `addMoveCount` more moves.
    void Continue(int32_t addMoveCount, bool isBuy = false);
    void SetItemActive();
    void SetFireActive(bool isActive);

    // Buttons.
    void OnClickFire();
    void OnClickLightning();
    void OnClickRainbow();
    void OnClickBeam();
    void OnClickAddMove();
    void OnClickPause();
    void OnClickItemCancel();
    void OnClickBallChange();
    void ShowPausePopup();

    // Controller events; the virtual ones are where the screens differ.
    virtual void OnClear(std::shared_ptr<ScoreInfo> scoreInfo) = 0;
    virtual void OnFail() = 0;
    virtual void OnPuzzleReady() = 0;
    void OnRemainCount(int32_t count);
    // At exactly 10: the ten-moves banner.
    virtual void OnMoveLeft(int32_t count);
    void OnClearRemainCount(int32_t count);
    void OnUseItem(const std::string& item, bool isUse);
    void OnBoosterFire();
    void OnBoosterBeam();
    virtual void OnClearAnimation();
    void OnChangedItem(const std::shared_ptr<Vornhale::InventoryItem>& item, int32_t count);

    rt::Task CoMoveLeftAnimation();
    rt::Task CoClearAnimation();
    rt::Task CoWaitBoosterAnimation(rt::Ref<rt::Animator> animator);
    // An animation plays while its state's length in seconds exceeds its normalised time.
    static bool IsPlaying(const rt::Ref<rt::Animator>& animator);

protected:
    void Awake() override;
    void Update() override;

    // The level being played: the star bar's scores and the booster rules read it.
    virtual const Data::Level* PlayedLevel() const = 0;
    // A booster its level gives for nothing (the main game's item introductions).
    virtual bool IsFreeLightning() const { return false; }
    virtual bool IsFreeRainbow() const { return false; }
    // The pause popup closed with `result`.
    virtual void OnClosePause(const rt::Value& result) = 0;
    // The clear visuals' firework is up (the main game then offers tap-to-skip).
    virtual void OnClearFireworkShown() {}

    // The cell size from the screen and the walls placed from it.
    void SizeBoard();
    // The side walls and the controller's bounce lines from the cell size.
    void PlaceWalls();
    void ShowMoves(int32_t count);
    void TintHud(rt::Color c);
    // The ten-moves banner, the three animated effects and the firework hidden (a level load).
    void HideEffects();
    // The controller in play with the shooter waiting.
    void StartPlay();
    // The director starts or stops the music by the player's setting (without one, a screen
    // test, the same decision with its music).
    static void MusicSetting();

    // Subscribes `handler` to `event` of the controller; Unsubscribe removes it again. A removal
    // after the controller is gone does nothing.
    template <class Event, class Handler>
    void Keep(Event& event, Handler handler) {
        const int id = event.Add(std::move(handler));
        auto* ev = &event;
        rt::Ref<PuzzleCtrl> ctrl = puzzleCtrl;
        unsubscribe_.push_back([ctrl, ev, id] {
            if (ctrl) ev->Remove(id);
        });
    }
    // A handler that reaches this screen only while it exists.
    template <class Self, class Fn>
    static auto Guarded(rt::Ref<Self> self, Fn fn) {
        return [self, fn](auto&&... args) {
            if (self) fn(*self, std::forward<decltype(args)>(args)...);
        };
    }
    // The controller events both screens follow (clear, fail, moves, ready, boosters, the clear
    // visuals) and the wallet's change, in the play screen's order.
    void SubscribeShared();
    void Unsubscribe();

    // A popup's result as the number of its enumeration: the popups close with the
    // enumeration's value or with its plain number. None for anything else.
    static std::optional<int64_t> ResultCode(const rt::Value& result);
    // A store popup's answer: true only for a true bool.
    static bool ResultTrue(const rt::Value& result);

    bool CanPressBooster(bool unlocked, BubbleType ownKind, bool checkOwnKind) const;
    void OpenItemStore(BubbleItems item, std::function<void(PuzzleCtrl&)> onBought);
    void PlayBoosterAnimation(const rt::Ref<rt::Animator>& animator);

    // --- the shared layout (PlaySceneLayout.cpp) -------------------------------------------------
    // What a screen adds its own pieces to.
    struct LayoutParts {
        rt::Ref<rt::GameObject> target;      // the handler's object: buttons send their taps there
        rt::Ref<rt::GameObject> screen;      // the screen's root of drawn things
        rt::Ref<rt::GameObject> effects;     // banners and effects in front of the board
        rt::Ref<rt::GameObject> addMove;     // the more-moves button at the move counter
        rt::Ref<rt::TextMesh> levelCaption;  // the caption over the level's name in the top bar
    };
    // Lays out the common screen under `member` (whose handler is `h`): the puzzle layout, the
    // top bar with pause, score, moves and the star bar, the board's walls, the bottom bar with
    // the boosters, the banners and effects and the holiday decoration.
    static LayoutParts BuildLayout(PlaySceneBase& h, const rt::Ref<rt::GameObject>& member);

    // The star bar of the top bar: the fill grows with the score up to the last star score,
    // each mark lights when its score is reached.
    rt::Ref<rt::SpriteRenderer> starFill_;
    std::vector<rt::Ref<rt::SpriteRenderer>> starMarks_;
    float starBarWidth_ = 0;
    int32_t starBarScore_ = -1;
    void RefreshStarBar(bool force);

private:
    // The removals of this entry's subscriptions.
    std::vector<std::function<void()>> unsubscribe_;
};
