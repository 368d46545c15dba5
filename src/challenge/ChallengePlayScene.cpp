/*
 * Plays one slot after another and decides where a clear, a fail or a pause leads. OnEnterScene
 * picks the level and slot, LoadLevel starts the attempt, and the controller's reports then arrive
 * in OnMoveLeft, OnClear and OnFail. A clear is stored through ChallengeHelper and moves
 * challengeLevel and challengeLevelIndex on together, or ends the run; a fail goes through the
 * continue popup before NoContinue records the loss. Popup callbacks that use the handler hold an
 * rt::Ref and test it first. LoadLevel clears outcomeApplied_, while OnClear and NoContinue set
 * it.
 */
#include "challenge/ChallengePlayScene.h"

#include <optional>
#include <string>
#include <utility>

#include "audio/VHSoundHelper.h"
#include "challenge/ChallengeHelper.h"
#include "data/Level.h"
#include "runtime/kernel/Log.h"
#include "runtime/tween/Tween.h"
#include "scene/Scene.h"
#include "screens/PopupResults.h"
#include "screens/ScreenKit.h"

namespace {

constexpr int kMusicChannel = 0;
constexpr float kMusicFadeSeconds = 0.5f;
// A continue gives five moves whichever way it was earned; a bought extra gives ten.
constexpr int32_t kContinueMoves = 5;
constexpr int32_t kExtraMoves = 10;
// The bottom bar waits this far below its place while the board comes in.
constexpr float kBottomDrop = 4.0f;
constexpr float kBottomSlideSeconds = 0.5f;
constexpr float kAddMovePopSeconds = 0.3f;

constexpr const char* kChallengeScene = "ChallengeScene";
constexpr const char* kLevelScene = "LevelScene";
constexpr const char* kChallengePopup = "ChallengePopup";
constexpr const char* kChallengeAlertPopup = "ChallengeAlertPopup";

// Compares a popup's answer with an enum value. An empty code equals no value, so a popup that
// returned none takes the caller's fallback branch.
template <class E>
bool Is(const std::optional<int64_t>& code, E value) {
    return code && *code == static_cast<int64_t>(value);
}

}  // namespace

void ChallengePlaySceneHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<ChallengePlaySceneHandler>(h);
    IGameScene::Bind<ChallengePlaySceneHandler>(h);
}

// --- entering and leaving ------------------------------------------------------------------------

void ChallengePlaySceneHandler::DoDataExchange() { SizeBoard(); }

void ChallengePlaySceneHandler::OnEnterScene(const rt::Value& param) {
    // Reset before reading the parameter, so a missing or mistyped key means slot 0 and no level
    // instead of values left from an earlier entry.
    challengeLevel = nullptr;
    challengeLevelIndex = 0;
    addMoveCount = 0;
    const rt::Value* level = param.isDict() ? param.asDict().Find("level") : nullptr;
    const rt::Value* index = param.isDict() ? param.asDict().Find("levelIndex") : nullptr;
    const rt::Value* moves = param.isDict() ? param.asDict().Find("addMoveCount") : nullptr;
    if (index && index->isInt32()) challengeLevelIndex = index->asInt32();
    if (moves && moves->isInt32()) addMoveCount = moves->asInt32();
    if (level) challengeLevel = level->asShared<Data::Level>();
    if (!challengeLevel) {
        // The slot's own level is the week's record of it; a caller that forgot the level still
        // gets the right one.
        rt::Log::Error(
            "ChallengePlaySceneHandler.OnEnterScene : the entry parameter needs \"level\" and "
            "\"levelIndex\"; taking slot " +
            std::to_string(challengeLevelIndex) + " of the week");
        challengeLevel = ChallengeHelper::GetLevel(challengeLevelIndex);
    }

    // The index and level must be settled by now: LoadLevel reads both, for the board and for the
    // slot caption.
    LoadLevel(false);
    ShowAddMove(false);
    if (challengeLevel && challengeLevel->boardCondition) ShowMoves(challengeLevel->boardCondition->moveCount);

    if (!puzzleCtrl) {
        rt::Log::Error("ChallengePlaySceneHandler.OnEnterScene : no level controller");
        return;
    }
    // Never raised by the controller today; the clear visuals hide the button as well.
    Keep(puzzleCtrl->onPuzzleClearStart,
         Guarded(rt::RefOf(this), [](ChallengePlaySceneHandler& s) { s.OnClearStart(); }));
    SubscribeShared();
}

// Undoes the subscriptions made at entry, so controller events no longer reach this handler after
// the scene is left.
void ChallengePlaySceneHandler::OnLeaveScene() {
    Unsubscribe();
    MusicSetting();
}

// --- one attempt ---------------------------------------------------------------------------------

void ChallengePlaySceneHandler::LoadLevel(bool isAddBeam) {
    // Entry, replay and the next slot all begin their attempt here. Clearing outcomeApplied_ is
    // what lets OnClear and OnFail act again; an attempt started any other way would have its
    // reports ignored.
    MusicSetting();
    isHideUI = true;
    outcomeApplied_ = false;
    if (puzzleCtrl && challengeLevel) puzzleCtrl->LoadLevel(challengeLevel.get(), isAddBeam, true);
    if (!challengeLevel)
        rt::Log::Error("ChallengePlaySceneHandler.LoadLevel : no level for slot " +
                       std::to_string(challengeLevelIndex));
    ShowAddMove(false);
    HideEffects();
    if (bottom) {
        rt::Transform& t = bottom->transform();
        // The rest position is read once, before the first drop. Reading it on every load would
        // take the dropped place as the rest: from y = 0 the bar would go to -4, then to -8.
        if (!hasBottomRest_) {
            bottomRest_ = t.localPosition();
            hasBottomRest_ = true;
        }
        // A slide still under way from the previous attempt must not pull it back up early.
        rt::Tweens::KillTarget(&t);
        t.SetLocalPosition(bottomRest_ - rt::Vec3{0, kBottomDrop, 0});
    }
    SetUnlockItem();
    SetItemActive();
    ShowSlot();
}

void ChallengePlaySceneHandler::RePlay(bool isAddBeam) {
    LoadLevel(isAddBeam);
    // LoadLevel does not set the move counter itself, so each caller shows the level's starting
    // count afterwards. A level without a board condition leaves the counter untouched.
    if (challengeLevel && challengeLevel->boardCondition) ShowMoves(challengeLevel->boardCondition->moveCount);
}

void ChallengePlaySceneHandler::GameStart() { StartPlay(); }

void ChallengePlaySceneHandler::SetUnlockItem() {
    if (!puzzleCtrl) return;
    PuzzleCtrl& pc = *puzzleCtrl;
    pc.isUnlockFire = pc.isUnlockLightning = pc.isUnlockRainbow = pc.isUnlockBeam = true;
}

void ChallengePlaySceneHandler::ShowSlot() {
    if (!puzzleCtrl || !puzzleCtrl->LevelText) return;
    // Slots count from 0 but are shown from 1, so the first slot reads "1/5".
    puzzleCtrl->LevelText->SetText(std::to_string(challengeLevelIndex + 1) + "/" + std::to_string(kLastSlot + 1));
}

void ChallengePlaySceneHandler::ShowAddMove(bool on) {
    if (!addMove) return;
    const bool wasShown = addMove->activeSelf();
    ScreenKit::Show(addMove, on);
    // OnMoveLeft calls this for every count, so the pop plays only on the change from hidden to
    // shown: at 10 moves left it pops, at 9 it just stays visible.
    if (!on || wasShown) return;
    // It appears in the middle of play: a small pop draws the eye to the offer.
    rt::Transform& t = addMove->transform();
    // A pop still running from an earlier showing would keep writing the scale, so it is stopped
    // before the small starting scale is set.
    rt::Tweens::KillTarget(&t);
    t.SetLocalScale({0.2f, 0.2f, 1});
    rt::Tweens::Scale(t, rt::Vec3{1, 1, 1}, kAddMovePopSeconds).SetEase(rt::Ease::OutBack, 1.7f);
}

// --- controller events ------------------------------------------------------------------------

void ChallengePlaySceneHandler::OnPuzzleReady() {
    rt::Ref<ChallengePlaySceneHandler> self = rt::RefOf(this);
    Scene::QueuePopup("ReadyRibbonPopup", {}, [self](const rt::Value&) {
        if (self) self->GameStart();
    });
    // Without a recorded rest position the target would be the zero vector, so the slide needs an
    // earlier LoadLevel that found the bar.
    if (bottom && hasBottomRest_) rt::Tweens::LocalMove(bottom->transform(), bottomRest_, kBottomSlideSeconds);
}

void ChallengePlaySceneHandler::OnMoveLeft(int32_t count) {
    // Shown from 10 moves down to 1. At 11 it is still hidden, and at 0 it goes away, since being
    // out of moves is handled by the continue popup.
    ShowAddMove(count >= 1 && count <= kAddMoveFrom);
    PlaySceneBase::OnMoveLeft(count);
}

void ChallengePlaySceneHandler::OnClearStart() { ShowAddMove(false); }

void ChallengePlaySceneHandler::OnClearAnimation() {
    // The level is won: moves are no longer for sale.
    ShowAddMove(false);
    PlaySceneBase::OnClearAnimation();
}

// --- cleared -------------------------------------------------------------------------------------

void ChallengePlaySceneHandler::OnClear(std::shared_ptr<ScoreInfo>) {
    // One clear per attempt: a second report would store and offer the slot after next.
    if (outcomeApplied_) {
        rt::Log::Warning(
            "ChallengePlaySceneHandler.OnClear : this attempt's outcome is already applied; the report is ignored");
        return;
    }
    // Set before anything is stored. It stays set while the next slot is being offered, and only
    // the next LoadLevel clears it.
    outcomeApplied_ = true;
    ShowAddMove(false);
    VHSoundHelper::StopBGM(kMusicChannel, true, kMusicFadeSeconds);
    VHSoundHelper::Play("play_clear");
    ChallengeHelper::SaveWeekdaysQuestLevelInfo(challengeLevelIndex, CHALLENGELEVEL_STATE::CLEAR);

    // Slots 0 to 3 lead to another slot; slot 4 falls through to the completion popup.
    if (challengeLevelIndex < kLastSlot) {
        OfferNextSlot();
        return;
    }
    // The week is done; the completion popup pays the reward.
    Scene::QueuePopup(kChallengeAlertPopup, rt::Value(static_cast<int32_t>(CHALLENGE_ALERT_TYPE::COMPLETE)),
                      [](const rt::Value&) {
                          Scene::ChangeTo(kLevelScene, rt::Value(rt::Array{rt::Value(false), rt::Value(false)}));
                      });
}

void ChallengePlaySceneHandler::OfferNextSlot() {
    const int32_t next = challengeLevelIndex + 1;
    // The unlock is stored before the popup opens, so it does not depend on the player's answer.
    ChallengeHelper::SaveWeekdaysQuestLevelInfo(next, CHALLENGELEVEL_STATE::UNLOCK);
    std::shared_ptr<Data::Level> level = ChallengeHelper::GetLevel(next);
    if (!level) {
        // The week's record lost its level: the challenge scene draws the week again.
        rt::Log::Error("ChallengePlaySceneHandler.OnClear : the week has no level for slot " + std::to_string(next));
        ToChallengeScene(false);
        return;
    }
    // Both members move on before the popup is built, because ChallengePopupParam reads them:
    // after clearing slot 1 the popup describes slot 2. From here on the slot just cleared is no
    // longer known to the handler.
    challengeLevelIndex = next;
    challengeLevel = std::move(level);

    rt::Ref<ChallengePlaySceneHandler> self = rt::RefOf(this);
    Scene::QueuePopup(kChallengePopup, ChallengePopupParam(CHALLENGE_TYPE::PLAY), [self](const rt::Value& result) {
        if (!self) return;
        if (Is(ResultCode(result), CHALLENGE_RESULT::PLAY))
            self->PlayNextSlotInPlace();
        else
            ToChallengeScene(false);
    });
}

void ChallengePlaySceneHandler::PlayNextSlotInPlace() {
    // The scene is not changed, so OnEnterScene does not run again. This repeats its board sizing,
    // load and move count, while the subscriptions made at entry stay in use.
    DoDataExchange();
    LoadLevel(false);
    ShowAddMove(false);
    if (challengeLevel && challengeLevel->boardCondition) ShowMoves(challengeLevel->boardCondition->moveCount);
}

// --- out of moves --------------------------------------------------------------------------------

void ChallengePlaySceneHandler::OnFail() {
    // Unlike OnClear, this does not set outcomeApplied_: the player may still continue the same
    // attempt, which can then be cleared or run out of moves again. Only NoContinue makes the fail
    // final.
    if (outcomeApplied_) {
        rt::Log::Warning(
            "ChallengePlaySceneHandler.OnFail : this attempt's outcome is already applied; the report is ignored");
        return;
    }
    VHSoundHelper::StopBGM(kMusicChannel, true, kMusicFadeSeconds);
    ShowContinuePopup(true);
}

void ChallengePlaySceneHandler::ShowContinuePopup(bool first) {
    if (!puzzleCtrl) return;
    rt::Ref<ChallengePlaySceneHandler> self = rt::RefOf(this);
    // A refusal ends the run at once unless it is the first one with tryCount still 0. Then a
    // warning comes first, and choosing CONTINUE there reopens this popup with first = false, so a
    // second STOP is final. After one accepted continue tryCount is 1, and the next STOP skips the
    // warning.
    Scene::QueuePopup("ContinuePopup", rt::Value(puzzleCtrl->tryCount), [self, first](const rt::Value& result) {
        if (!self || !self->puzzleCtrl) return;
        ChallengePlaySceneHandler& h = *self.get();
        const std::optional<int64_t> code = ResultCode(result);
        if (!Is(code, CONTINUEPOPUP_RESULT::STOP)) {
            // Paid or watched (or any other answer): five more moves; only the paid one adds a beam.
            h.puzzleCtrl->tryCount += 1;
            h.Continue(kContinueMoves);
            // The controller is tested again because Continue has run since the check at the top
            // of the callback.
            if (Is(code, CONTINUEPOPUP_RESULT::ADDFIVEMOVE) && h.puzzleCtrl) h.puzzleCtrl->SetBeamShooter();
            return;
        }
        if (!first || h.puzzleCtrl->tryCount != 0) {
            h.NoContinue();
            return;
        }
        // The first refusal only warns that the whole run starts again.
        Scene::ShowPopup(kChallengePopup, h.ChallengePopupParam(CHALLENGE_TYPE::CONTINUE),
                         [self](const rt::Value& answer) {
                             if (!self) return;
                             if (Is(ResultCode(answer), CHALLENGE_RESULT::CONTINUE))
                                 self->ShowContinuePopup(false);
                             else
                                 self->NoContinue();
                         });
    });
}

void ChallengePlaySceneHandler::NoContinue() {
    // Closes the attempt, so a late clear report cannot store a slot for a run already given up.
    outcomeApplied_ = true;
    ShowAddMove(false);
    VHSoundHelper::Play("play_fail");
    // The loss is recorded before the popup opens, and the popup's answer is not read: whatever it
    // is, the challenge scene opens with the failed flag.
    ChallengeHelper::WeekdaysQuestFail();
    Scene::ShowPopup(kChallengePopup, ChallengePopupParam(CHALLENGE_TYPE::RETRY),
                     [](const rt::Value&) { ToChallengeScene(true); });
}

// --- pause -----------------------------------------------------------------------------------------

void ChallengePlaySceneHandler::OnClosePause(const rt::Value& result) {
    const std::optional<int64_t> code = ResultCode(result);
    const bool retry = Is(code, PAUSE_RESULT::RETRY), quit = Is(code, PAUSE_RESULT::QUIT);
    // Any other answer, such as resuming, changes nothing here.
    if (!retry && !quit) return;
    // On the first slot there are no earlier clears to lose, so a retry reloads the level
    // directly, without a warning or a recorded fail.
    if (retry && challengeLevelIndex == 0) {
        RePlay(false);
        return;
    }
    // Leaving a later slot once a shot has landed gives the run up: the player is warned first.
    if (challengeLevelIndex >= 1 && challengeLevelIndex <= kLastSlot && puzzleCtrl && puzzleCtrl->moveCount > 0) {
        rt::Ref<ChallengePlaySceneHandler> self = rt::RefOf(this);
        Scene::ShowPopup(kChallengePopup, ChallengePopupParam(CHALLENGE_TYPE::CONTINUE),
                         [self](const rt::Value& answer) {
                             // Here only CLOSE gives the run up and any other answer leaves the
                             // attempt as it is. The warning in ShowContinuePopup works the other
                             // way round: anything but CONTINUE ends the run.
                             if (self && Is(ResultCode(answer), CHALLENGE_RESULT::CLOSE)) self->NoContinue();
                         });
        return;
    }
    ToChallengeScene(false);
}

// --- helpers ---------------------------------------------------------------------------------------

rt::Value ChallengePlaySceneHandler::ChallengePopupParam(CHALLENGE_TYPE type) const {
    // Built from the members as they are at the call, so a caller that changes slot must do it
    // first.
    rt::Dict d;
    d.Set("type", rt::Value(static_cast<int32_t>(type)));
    d.Set("level", rt::Value::Shared(challengeLevel));
    d.Set("levelIndex", rt::Value(challengeLevelIndex));
    return rt::Value(std::move(d));
}

void ChallengePlaySceneHandler::ToChallengeScene(bool failed) { Scene::ChangeTo(kChallengeScene, rt::Value(failed)); }
