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
#include "runtime/render/TextMesh.h"
#include "runtime/time/Routine.h"
#include "screens/PlaySceneBase.h"

namespace Data {
class Level;
class Package;
}  // namespace Data

// What it shares with the challenge's play screen lives in PlaySceneBase.
class PlaySceneHandler : public PlaySceneBase {
    RT_COMPONENT(PlaySceneHandler, PlaySceneBase, "PlaySceneHandler")
public:
    static void BindHandlers(rt::HandlerTable& h);

    // --- the scene's objects of this screen alone (PlaySceneLayout.cpp builds them) -------------
    rt::Ref<rt::TextMesh> tapToSkip;
    rt::Ref<rt::GameObject> boxTutorialPosition;

    // Builds the screen's member under the "GameScene" root: the member, its layout and the
    // wired handler (PlaySceneLayout.cpp).
    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

    // --- state -----------------------------------------------------------------------------------
    std::shared_ptr<Data::Level> currentlevel;
    bool isEdit = false;
    int32_t addMoveCount = 0;
    bool isShowTutorialStep1 = false, isShowTutorialStep2 = false, isShowTutorialStep3 = false,
         isShowTutorialStep4 = false;
    // A level attempt is under way (from a load to the end of its outcome).
    static inline bool isProgressLevel = false;

    // --- scene messages and the play loop (PlaySceneHandler.cpp) -------------------------------
    void DoDataExchange() override;
    void OnEnterScene(const rt::Value& param) override;
    void OnLeaveScene() override;
    void ShowTutorial(const rt::Value& step);

    void LoadLevel(bool isAddBeam);
    void RePlay(bool isAddBeam);
    void GameStart();
    void CheckUnlockItem();
    void KreshStart();
    void KreshEnd();
    void KreshFailState();

    // Buttons.
    void OnClickTapToSkip();
    void ShowSpecialOffer();
    void ShowQuestPopup();

    // Controller events.
    void OnPuzzleReady() override;
    void OnQuestPoint(int32_t count, rt::Vec3 position, float delay, int32_t color);

    rt::Task CoQuestPoint(int32_t count, rt::Vec3 position, float delay, int32_t color);

    // --- the level outcome (PlayOutcome.cpp) -----------------------------------------------------
    void OnClear(std::shared_ptr<ScoreInfo> scoreInfo) override;
    void OnFail() override;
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
    const Data::Level* PlayedLevel() const override { return currentlevel.get(); }
    // The item introductions of shown levels 19 and 12 give their booster for nothing.
    bool IsFreeLightning() const override { return LevelNumber() == 18; }
    bool IsFreeRainbow() const override { return LevelNumber() == 11; }
    void OnClosePause(const rt::Value& result) override;
    // From shown level 7 the clear bonus can be skipped.
    void OnClearFireworkShown() override;

private:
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
    int32_t LevelNumber() const;
    // To the level map (normal play) or back to the editor.
    void LeaveLevel();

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
