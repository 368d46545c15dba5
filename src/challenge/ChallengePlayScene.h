#pragma once
// The challenge's play screen "ChallengePlayScene": one slot of the week's five is played here,
// and after each clear the next slot in place, until the fifth is cleared (the completion
// popup, then the level map) or the run fails (every slot locked again, back to the challenge
// scene at the first slot). It shares the play screen's HUD and controller handling
// (PlaySceneBase); its own are the level from the entry, all four boosters open, the extra-moves
// button for the last ten moves, and the road after a clear, a fail or the pause.
#include <cstdint>
#include <memory>

#include "challenge/ChallengeTypes.h"
#include "screens/PlaySceneBase.h"

namespace Data {
class Level;
}

class ChallengePlaySceneHandler : public PlaySceneBase {
    RT_COMPONENT(ChallengePlaySceneHandler, PlaySceneBase, "ChallengePlaySceneHandler")
public:
    static constexpr const char* kSceneName = "ChallengePlayScene";
    // The last slot of the week: its clear completes the run.
    static constexpr int32_t kLastSlot = 4;
    // Extra moves are offered while this many moves or fewer are left (and at least one).
    static constexpr int32_t kAddMoveFrom = 10;

    static void BindHandlers(rt::HandlerTable& h);

    // Builds the screen's member under the "GameScene" root (ChallengePlaySceneLayout.cpp).
    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

    // --- the scene's objects of this screen alone ------------------------------------------------
    rt::Ref<rt::GameObject> addMove;

    // --- state -----------------------------------------------------------------------------------
    std::shared_ptr<Data::Level> challengeLevel;
    int32_t challengeLevelIndex = 0;
    // The entry's "addMoveCount"; every caller passes 0 and nothing applies it.
    int32_t addMoveCount = 0;

    // --- scene messages and the play loop --------------------------------------------------------
    void DoDataExchange() override;
    void OnEnterScene(const rt::Value& param) override;
    void OnLeaveScene() override;

    void LoadLevel(bool isAddBeam);
    void RePlay(bool isAddBeam);
    void GameStart();
    // All four boosters open, whatever the level's number.
    void SetUnlockItem();

    // Controller events.
    void OnClearStart();
    void OnClear(std::shared_ptr<ScoreInfo> scoreInfo) override;
    void OnFail() override;
    void OnPuzzleReady() override;
    void OnMoveLeft(int32_t count) override;
    void OnClearAnimation() override;

    // The continue popup after an out of moves; `first` for the first offer of this out of moves.
    void ShowContinuePopup(bool first);
    // The run is lost: every slot locked, the retry popup, then the challenge scene.
    void NoContinue();

protected:
    const Data::Level* PlayedLevel() const override { return challengeLevel.get(); }
    void OnClosePause(const rt::Value& result) override;

private:
    // The bottom bar's resting place: a load drops it below, the ready slides it back.
    rt::Vec3 bottomRest_{};
    bool hasBottomRest_ = false;
    // The level's caption in the top bar shows the slot ("2/5").
    void ShowSlot();
    void ShowAddMove(bool on);
    // The popup's parameter: {"type", "level", "levelIndex"} of the slot being played.
    rt::Value ChallengePopupParam(CHALLENGE_TYPE type) const;
    // Slot + 1 is unlocked and offered; PLAY plays it in place.
    void OfferNextSlot();
    void PlayNextSlotInPlace();
    // "ChallengeScene" with its flag: true after a failed run (it opens the first slot's popup).
    static void ToChallengeScene(bool failed);
    // This attempt's outcome was applied: a repeated clear or fail report of the same attempt
    // must not store or offer a slot twice.
    bool outcomeApplied_ = false;
};
