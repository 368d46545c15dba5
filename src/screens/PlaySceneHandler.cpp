#include "screens/PlaySceneHandler.h"

#include <string>
#include <utility>

#include "data/DataContainer.h"
#include "data/Root.h"
#include "pool/VHPool.h"
#include "puzzle/ScorePopups.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"
#include "runtime/tween/Tween.h"
#include "scene/Scene.h"
#include "screens/LevelQuest.h"
#include "screens/PopupResults.h"

namespace {

// A popup's result as a number: an int, an enum or any numeric kind; `fallback` otherwise.
int64_t ResultNumber(const rt::Value& result, int64_t fallback) {
    if (result.isEnum()) return result.asEnum().value;
    if (result.isNumber()) return static_cast<int64_t>(result.toNumber(static_cast<double>(fallback)));
    return fallback;
}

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

}  // namespace

void PlaySceneHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<PlaySceneHandler>(h);
    IGameScene::Bind<PlaySceneHandler>(h);
    h.Add("ShowTutorial", &PlaySceneHandler::ShowTutorial);
    h.Add("OnClickTapToSkip", &PlaySceneHandler::OnClickTapToSkip);
}

// --- entering and leaving ------------------------------------------------------------------------

void PlaySceneHandler::DoDataExchange() {
    auto root = DataContainer::Data();
    currentlevel = root ? root->currentLevel : nullptr;
    SizeBoard();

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
    SubscribeShared();
    Keep(puzzleCtrl->onQuestPoint,
         Guarded(rt::RefOf(this), [](PlaySceneHandler& s, int32_t count, rt::Vec3 at, float delay, int32_t color) {
             s.OnQuestPoint(count, at, delay, color);
         }));
}

void PlaySceneHandler::OnLeaveScene() {
    Unsubscribe();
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

void PlaySceneHandler::ShowTutorial(const rt::Value&) {
    // The controller waits for this to give the shooter back; no step is shown in play.
    if (puzzleCtrl) puzzleCtrl->shooterState = ShooterState::Stay;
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
    HideEffects();
    CheckUnlockItem();
    SetItemActive();
    KreshStart();
}

void PlaySceneHandler::RePlay(bool isAddBeam) {
    LoadLevel(isAddBeam);
    if (currentlevel && currentlevel->boardCondition) ShowMoves(currentlevel->boardCondition->moveCount);
}

void PlaySceneHandler::GameStart() {
    LevelQuest::Init();
    LevelQuest::ResetCount();
    StartPlay();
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

void PlaySceneHandler::KreshStart() { isProgressLevel = true; }
void PlaySceneHandler::KreshEnd() { isProgressLevel = false; }
void PlaySceneHandler::KreshFailState() {}

// --- pause -----------------------------------------------------------------------------------------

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

void PlaySceneHandler::OnClickTapToSkip() {
    if (puzzleCtrl) puzzleCtrl->Skip();
}

// The map overlay shows the first-time offer and the weekend quest's popups; the play flow
// never asks for them here.
void PlaySceneHandler::ShowSpecialOffer() {}
void PlaySceneHandler::ShowQuestPopup() {}

// --- controller events ------------------------------------------------------------------------

void PlaySceneHandler::OnPuzzleReady() {
    // A second ready while the ribbon is up does not stack another.
    if (Scene::IsPopupOpen("ReadyRibbonPopup")) return;
    rt::Ref<PlaySceneHandler> self = rt::RefOf(this);
    Scene::QueuePopup("ReadyRibbonPopup", {}, [self](const rt::Value&) {
        if (self) self->GameStart();
    });
}

void PlaySceneHandler::OnClearFireworkShown() {
    if (LevelNumber() <= 5 || !tapToSkip) return;
    tapToSkip->gameObject().SetActive(true);
    tapToSkip->SetColor({1, 1, 1, 0});
    rt::Tweens::ColorTo(*tapToSkip, rt::Color::White(), 0.5f);
}

void PlaySceneHandler::OnQuestPoint(int32_t count, rt::Vec3 position, float delay, int32_t color) {
    StartCoroutine(CoQuestPoint(count, position, delay, color));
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
