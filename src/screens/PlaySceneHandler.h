#pragma once
// The play screen "PlayScene": one level of the main game, or the editor's test play of one.
// It hands the current level to its level controller, follows the controller's events (moves,
// boosters, the ready, the clear bonus, the outcome), keeps the move counter and the four
// booster buttons, and leads the cleared or failed level through its popups to a replay, the
// next level or the level map.
//
// Its code is spread over files by topic, each section naming its file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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
class Package;
}  // namespace Data
namespace Vornhale {
class InventoryItem;
}

// The booster kinds as the item store is told them.
enum class BubbleItems : int32_t { None = 0, Rainbow = 1, Fire = 2, Lightning = 3, Beam = 5 };

class PlaySceneHandler : public rt::Component, public IHandlerBase, public IGameScene {
    RT_COMPONENT(PlaySceneHandler, rt::Component, "PlaySceneHandler")
public:
    static void BindHandlers(rt::HandlerTable& h);

    // --- the scene's objects (PlaySceneLayout.cpp builds them) ---------------------------------
    rt::Ref<PuzzleCtrl> puzzleCtrl;
    rt::Ref<rt::Camera> cam;
    rt::Ref<rt::GameObject> curtain, board, top, bottom, bottomBar;
    rt::Ref<rt::GameObject> leftLine, rightLine;
    rt::Ref<rt::TextMesh> remainCount;
    rt::Ref<Item> fire, lightning, rainbow, beam;
    rt::Ref<rt::SpriteRenderer> moveLeftAnimator;
    rt::Ref<rt::Animator> bubbleDropAnimator, beamShotAnimator, clearAnimator;
    rt::Ref<rt::GameObject> firework;
    rt::Ref<rt::TextMesh> tapToSkip;
    rt::Ref<rt::GameObject> xmasDeco;
    rt::Ref<rt::GameObject> boxTutorialPosition;
    std::vector<rt::Ref<rt::SpriteRenderer>> uiSprites;
    std::vector<rt::Ref<rt::TextMesh>> uiTexts;

    // Builds the screen's member under the "GameScene" root: the member, its layout and the
    // wired handler (PlaySceneLayout.cpp).
    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

    // --- state -----------------------------------------------------------------------------------
    std::shared_ptr<Data::Level> currentlevel;
    bool isEdit = false;
    bool isHideUI = true;
    int32_t addMoveCount = 0;
    bool isShowTutorialStep1 = false, isShowTutorialStep2 = false, isShowTutorialStep3 = false,
         isShowTutorialStep4 = false;
    // A level attempt is under way (from a load to the end of its outcome).
    static inline bool isProgressLevel = false;

    // --- scene messages and the play loop (PlaySceneHandler.cpp) -------------------------------
    void DoDataExchange() override;
    void OnEnterScene(const rt::Value& param) override;
    void OnLeaveScene() override;
    void OnEscape();
    void HideUI();
    void ShowUI();
    void ShowTutorial(const rt::Value& step);

    // The cell size for a screen of (w, h) world units above the banner area: the board's
    // eleven columns fill the width unless sixteen rows would then not fit under the HUD.
    static float BoardCellSize(rt::Vec2 screen);
    // (w, h) of the play view above the bottom bar, in the board's world units.
    rt::Vec2 BoardScreenSize() const;

    void LoadLevel(bool isAddBeam);
    void RePlay(bool isAddBeam);
    void Continue(int32_t addMoveCount, bool isBuy = false);
    void GameStart();
    void CheckUnlockItem();
    void SetItemActive();
    void SetFireActive(bool isActive);
    void KreshStart();
    void KreshEnd();
    void KreshFailState();

    // Buttons.
    void OnClickFire();
    void OnClickLightning();
    void OnClickRainbow();
    void OnClickBeam();
    void OnClickAddMove();
    void OnClickPause();
    void OnClickItemCancel();
    void OnClickBallChange();
    void OnClickTapToSkip();
    void ShowPausePopup();
    void ShowSpecialOffer();
    void ShowQuestPopup();

    // Controller events.
    void OnRemainCount(int32_t count);
    void OnMoveLeft(int32_t count);
    void OnClearRemainCount(int32_t count);
    void OnPuzzleReady();
    void OnUseItem(const std::string& item, bool isUse);
    void OnBoosterFire();
    void OnBoosterBeam();
    void OnClearAnimation();
    void OnQuestPoint(int32_t count, rt::Vec3 position, float delay, int32_t color);
    void OnChangedItem(const std::shared_ptr<Vornhale::InventoryItem>& item, int32_t count);

    rt::Task CoMoveLeftAnimation();
    rt::Task CoClearAnimation();
    rt::Task CoWaitBoosterAnimation(rt::Ref<rt::Animator> animator);
    rt::Task CoQuestPoint(int32_t count, rt::Vec3 position, float delay, int32_t color);
    // An animation plays while its state's length in seconds exceeds its normalised time.
    static bool IsPlaying(const rt::Ref<rt::Animator>& animator);

    // --- the level outcome (PlayOutcome.cpp) -----------------------------------------------------
    void OnClear(std::shared_ptr<ScoreInfo> scoreInfo);
    void OnFail();
    void OnCloseClearRibbonPopup(bool isFirstClear, const std::shared_ptr<ScoreInfo>& scoreInfo);
    void OnCloseClearPopup(int32_t type, bool isFirstClear);
    void MoveLevel(int32_t type, bool isFirstClear);
    void ShowContinuePopup();
    void NoContinue();
    // The stored streak after a clear (isClear) or a give-up, for the active data set and the
    // current level; unchanged outside the data set's gate.
    void UpdateVictoryCount(bool isClear);
    // The new streak value for a stored value `c` (pure: the data set's table).
    static int32_t NextVictoryCount(const std::string& dataSet, int32_t levelNumber, int32_t c, bool isClear,
                                    bool& changed);

    // --- the tutorial step (PlayTutorial.cpp) ----------------------------------------------------
    rt::Task CoShowTutorial(int32_t step);

protected:
    void Awake() override;

private:
    // Handler ids of the controller's and the wallet's subscriptions (PlaySceneHandler.cpp).
    std::vector<std::function<void()>> unsubscribe_;
    // The outcome of this attempt has been applied (PlayOutcome.cpp): a second clear report of
    // the same attempt changes nothing.
    bool outcomeApplied_ = false;

    // --- the play screen's own helpers (PlaySceneHandler.cpp) ------------------------------------
    // The scene is showing: between OnEnterScene and OnLeaveScene.
    bool entered_ = false;
    // "isEdit" and "addMoveCount" of an entry; a malformed parameter is logged and gives normal
    // play.
    void ReadEntryParameter(const rt::Value& param);
    // LoadLevel(false) and the move counter at the level's moves.
    void LoadEntryLevel();
    void ShowMoves(int32_t count);
    void TintHud(rt::Color c);
    // The side walls and the controller's bounce lines from the cell size.
    void PlaceWalls();
    int32_t LevelNumber() const;
    bool CanPressBooster(bool unlocked, BubbleType ownKind, bool checkOwnKind) const;
    void OpenItemStore(BubbleItems item, std::function<void(PuzzleCtrl&)> onBought);
    void OnClosePause(const rt::Value& result);
    // To the level map (normal play) or back to the editor.
    void LeaveLevel();
    void PlayBoosterAnimation(const rt::Ref<rt::Animator>& animator);
    // The star bar of the top bar (PlaySceneLayout.cpp builds it): the fill grows with the
    // score up to the last star score, each mark lights when its score is reached.
    rt::Ref<rt::SpriteRenderer> starFill_;
    std::vector<rt::Ref<rt::SpriteRenderer>> starMarks_;
    float starBarWidth_ = 0;
    int32_t starBarScore_ = -1;
    void RefreshStarBar(bool force);
    void Update() override;

    // --- the level outcome (PlayOutcome.cpp) -----------------------------------------------------
    // A new attempt begins: its outcome is still to be applied. LoadLevel calls it at every load
    // (entry, replay, next level in place).
    void BeginAttemptOutcome();
    // An out of moves waits for the player's answer (the quest alert or the continue offer): a
    // repeated report of the same out of moves changes nothing.
    bool failPending_ = false;
    // The steps the outcome hands to the rest of the screen ("RePlay(false)", "Continue(5)", ...),
    // for tests; empty in the game.
    std::function<void(const std::string&)> outcomeTrace_;
    void TraceOutcome(const std::string& step) const;
    friend struct PlayOutcomeTestAccess;
};
