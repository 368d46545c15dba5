// The level outcome of the play screen: what a cleared level or an out of moves writes (the
// level's and the package's records, the unlocks, the winning streak) and the road through the
// continue, clear and fail popups to a replay, the next level or the level map.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "audio/VHSoundHelper.h"
#include "data/Common.h"
#include "data/DataContainer.h"
#include "data/Level.h"
#include "data/Package.h"
#include "data/Root.h"
#include "puzzle/BubbleGrid.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "runtime/tween/Tween.h"
#include "scene/Scene.h"
#include "screens/LevelQuest.h"
#include "screens/PlaySceneHandler.h"
#include "screens/PopupResults.h"
#include "startup/Director.h"

namespace {

constexpr int kMusicChannel = 0;
constexpr float kMusicFadeSeconds = 0.5f;
constexpr float kTapToSkipFadeSeconds = 0.5f;
// A continue gives five moves whichever way it was earned.
constexpr int32_t kContinueMoves = 5;
// Shown level 21: its first clear is reported to analytics.
constexpr int32_t kAnalyticsClearLevelNumber = 20;
constexpr const char* kAnalyticsClearMessage = "clear_21";
// An out of moves with fewer than this share of the start board left counts as a good try.
constexpr double kGoodTryPercent = 25.0;

constexpr const char* kLevelScene = "LevelScene";
constexpr const char* kEditScene = "EditScene";

template <class E>
bool Is(const std::optional<int64_t>& code, E value) {
    return code && *code == static_cast<int64_t>(value);
}

// The level map's parameter: {isFirstClear, false}; the map does not read it.
rt::Value LevelSceneParam(bool isFirstClear) { return rt::Value(rt::Array{rt::Value(isFirstClear), rt::Value(false)}); }

// The shared level of a package by its position; none past the end.
std::shared_ptr<Data::Level> LevelAt(const std::shared_ptr<Data::Package>& package, size_t position) {
    if (!package || !package->levels || position >= package->levels->size()) return nullptr;
    return (*package->levels)[position];
}

}  // namespace

// --- the attempt ---------------------------------------------------------------------------------

void PlaySceneHandler::BeginAttemptOutcome() {
    outcomeApplied_ = false;
    failPending_ = false;
}

void PlaySceneHandler::TraceOutcome(const std::string& step) const {
    if (outcomeTrace_) outcomeTrace_(step);
}

// --- cleared -------------------------------------------------------------------------------------

void PlaySceneHandler::OnClear(std::shared_ptr<ScoreInfo> scoreInfo) {
    // A late tap on tap-to-skip may report the clear a second time: the first report has
    // already written the records and queued the clear popup.
    if (outcomeApplied_) {
        rt::Log::Warning("PlaySceneHandler.OnClear : this attempt's outcome is already applied; the report is ignored");
        return;
    }
    outcomeApplied_ = true;
    failPending_ = false;
    if (!scoreInfo) scoreInfo = std::make_shared<ScoreInfo>();

    if (tapToSkip && tapToSkip->gameObject().activeSelf()) {
        // The fade-in may still run; it must not pull the label back up.
        rt::Tweens::KillTarget(tapToSkip.get());
        rt::Tweens::ColorTo(*tapToSkip, rt::Color{1, 1, 1, 0}, kTapToSkipFadeSeconds);
    }
    VHSoundHelper::StopBGM(kMusicChannel, true, kMusicFadeSeconds);

    if (!currentlevel) {
        rt::Log::Error("PlaySceneHandler.OnClear : no current level; nothing recorded");
        KreshEnd();
        TraceOutcome("KreshEnd");
        return;
    }
    const bool wasClear = currentlevel->record().isClear;

    if (!isEdit) {
        // The streak, the level's record and the unlocks go out as one commit: a crash in
        // between must not leave the level cleared with its successor still locked.
        rt::Store::Batch commit;
        UpdateVictoryCount(true);

        Data::LevelRecord& record = currentlevel->record();
        record.tryCount += 1;
        record.isClear = true;
        record.starCount = std::max(record.starCount, scoreInfo->star);
        record.bestScore = std::max(record.bestScore, scoreInfo->score);
        currentlevel->SaveContext();

        std::shared_ptr<Data::Root> root = DataContainer::Data();
        const std::shared_ptr<Data::Package> package = root ? root->currentPackage : nullptr;
        if (Data::Level* next = LevelInfo::NextLevel(package.get(), currentlevel.get())) {
            next->record().locked = false;
            next->SaveContext();
        }
        const Data::Level* at = root && root->currentLevel ? root->currentLevel.get() : currentlevel.get();
        if (package && at->num + 1 >= package->levelCount && !package->record().isClear) {
            package->record().isClear = true;
            package->SaveContext();
        }
        rt::Store::Save();
    }

    VHSoundHelper::Play("play_clear");
    OnCloseClearRibbonPopup(!wasClear, scoreInfo);
    KreshEnd();
    TraceOutcome("KreshEnd");
}

void PlaySceneHandler::OnCloseClearRibbonPopup(bool isFirstClear, const std::shared_ptr<ScoreInfo>& scoreInfo) {
    rt::Array param{rt::Value::Shared(currentlevel), rt::Value::Shared(scoreInfo), rt::Value(isFirstClear),
                    rt::Value(isEdit)};

    if (isFirstClear && currentlevel && currentlevel->levelNumber == kAnalyticsClearLevelNumber) {
        // Only a director that is there: asking for the instance would make a temporary one.
        if (rt::Ref<Director> director = rt::FindObjectOfType<Director>()) director->SendAnalyticsLog(kAnalyticsClearMessage);
        TraceOutcome(std::string("SendAnalyticsLog(") + kAnalyticsClearMessage + ")");
    }
    // The goal bubbles of this level count at every clear, the editor's test play included.
    LevelQuest::SaveCollect();

    rt::Ref<PlaySceneHandler> self = rt::RefOf(this);
    Scene::QueuePopup("ClearPopup", rt::Value(std::move(param)), [self, isFirstClear](const rt::Value& result) {
        if (!self) return;
        // Anything but a listed choice leaves for the map, as Close does.
        const std::optional<int64_t> code = ResultCode(result);
        int32_t type = static_cast<int32_t>(ClearType::Close);
        if (Is(code, ClearType::Next) || Is(code, ClearType::Replay)) type = static_cast<int32_t>(*code);
        self->OnCloseClearPopup(type, isFirstClear);
    });
}

void PlaySceneHandler::OnCloseClearPopup(int32_t type, bool isFirstClear) {
    if (isEdit) {
        if (type == static_cast<int32_t>(ClearType::Replay)) {
            TraceOutcome("RePlay(false)");
            RePlay(false);
        } else {
            Scene::ChangeTo(kEditScene);
        }
        return;
    }
    MoveLevel(type, isFirstClear);
}

void PlaySceneHandler::MoveLevel(int32_t type, bool isFirstClear) {
    if (type == static_cast<int32_t>(ClearType::Replay)) {
        TraceOutcome("RePlay(false)");
        RePlay(false);
        return;
    }

    std::shared_ptr<Data::Root> root = DataContainer::Data();
    std::shared_ptr<Data::Package> targetPackage = root ? root->currentPackage : nullptr;
    std::shared_ptr<Data::Level> targetLevel =
        currentlevel && currentlevel->num >= 0 ? LevelAt(targetPackage, static_cast<size_t>(currentlevel->num) + 1) : nullptr;
    if (!targetLevel) {
        targetPackage = PackageInfo::NextPackage(targetPackage);
        targetLevel = LevelAt(targetPackage, 0);
    }
    if (!targetPackage || !targetLevel) {
        // The last level of the last package: the map is all that is left.
        Scene::ChangeTo(kLevelScene, LevelSceneParam(isFirstClear));
        return;
    }

    if (targetPackage->record().locked) {
        // Both in one commit, or a crash between them would open a package without a level.
        rt::Store::Batch commit;
        targetPackage->record().locked = false;
        targetPackage->SaveContext();
        targetLevel->record().locked = false;
        targetLevel->SaveContext();
        rt::Store::Save();
    }

    if (type == static_cast<int32_t>(ClearType::Next)) {
        root->currentPackage = targetPackage;
        root->currentLevel = targetLevel;
        TraceOutcome("DoDataExchange");
        DoDataExchange();
        return;
    }
    Scene::ChangeTo(kLevelScene, LevelSceneParam(isFirstClear));
}

// --- out of moves --------------------------------------------------------------------------------

void PlaySceneHandler::OnFail() {
    // A level that was cleared or given up is over; an out of moves already waiting for the
    // player's answer must not count its try again or stack a second offer. A new out of moves
    // after a continue was taken is a new one.
    if (outcomeApplied_ || failPending_) {
        rt::Log::Warning("PlaySceneHandler.OnFail : this out of moves is already handled; the report is ignored");
        return;
    }
    VHSoundHelper::StopBGM(kMusicChannel, true, kMusicFadeSeconds);
    if (!currentlevel || !puzzleCtrl) {
        rt::Log::Error("PlaySceneHandler.OnFail : no current level or controller; nothing recorded");
        return;
    }
    failPending_ = true;

    if (puzzleCtrl->tryCount == 0) {
        Data::LevelRecord& record = currentlevel->record();
        record.tryCount += 1;
        const size_t start = currentlevel->bubbles ? currentlevel->bubbles->size() : 0;
        const size_t remain = puzzleCtrl->grid ? puzzleCtrl->grid->GetRemainBubbles().size() : 0;
        // An empty start board has no share to speak of (the quotient would be no number).
        if (start > 0 && static_cast<double>(remain) / static_cast<double>(start) * 100.0 < kGoodTryPercent) {
            record.goodTryCount += 1;
        }
        currentlevel->SaveContext();
        rt::Store::Save();

        if (LevelQuest::IsShowWeekendQuest() && LevelQuest::Count() >= 1) {
            rt::Ref<PlaySceneHandler> self = rt::RefOf(this);
            Scene::ShowPopup("WeekendQuestAlertPopup", rt::Value(static_cast<int32_t>(WEEKEND_QUEST_ALERT_TYPE::QUEST_ALERT)),
                             [self](const rt::Value& result) {
                                 if (!self) return;
                                 if (Is(ResultCode(result), WEEKEND_QUEST_ALERT_RESULT::CONTINUE)) {
                                     self->ShowContinuePopup();
                                 } else {
                                     self->NoContinue();
                                 }
                             });
            return;
        }
    }
    ShowContinuePopup();
}

void PlaySceneHandler::ShowContinuePopup() {
    if (!currentlevel || !puzzleCtrl) return;
    // Reaches the store with the record's next save.
    currentlevel->record().continueImpCount += 1;

    rt::Ref<PlaySceneHandler> self = rt::RefOf(this);
    Scene::QueuePopup("ContinuePopup", rt::Value(puzzleCtrl->tryCount), [self](const rt::Value& result) {
        if (!self) return;
        PlaySceneHandler& h = *self.get();
        const std::optional<int64_t> code = ResultCode(result);
        if (Is(code, CONTINUEPOPUP_RESULT::STOP)) {
            h.NoContinue();
            return;
        }
        if (!h.currentlevel || !h.puzzleCtrl) return;
        // Paid or watched (or any other answer): five more moves; only the paid one adds a beam.
        h.currentlevel->record().continueClickCount += 1;
        h.puzzleCtrl->tryCount += 1;
        h.failPending_ = false;
        h.TraceOutcome("Continue(5)");
        h.Continue(kContinueMoves);
        if (Is(code, CONTINUEPOPUP_RESULT::ADDFIVEMOVE) && h.puzzleCtrl) h.puzzleCtrl->SetBeamShooter();
    });
}

void PlaySceneHandler::NoContinue() {
    outcomeApplied_ = true;
    failPending_ = false;
    VHSoundHelper::Play("play_fail");
    UpdateVictoryCount(false);

    rt::Ref<PlaySceneHandler> self = rt::RefOf(this);
    Scene::QueuePopup("FailPopup", rt::Value::Shared(currentlevel), [self](const rt::Value& result) {
        if (!self) return;
        PlaySceneHandler& h = *self.get();
        h.KreshEnd();
        h.TraceOutcome("KreshEnd");
        const std::optional<int64_t> code = ResultCode(result);
        if (Is(code, FAILPOPUP_RESULT::RETRY)) {
            h.TraceOutcome("RePlay(false)");
            h.RePlay(false);
        } else if (Is(code, FAILPOPUP_RESULT::ADDBEAM)) {
            h.TraceOutcome("RePlay(true)");
            h.RePlay(true);
        } else if (h.isEdit) {
            Scene::ChangeTo(kEditScene);
        } else {
            Scene::ChangeTo(kLevelScene, LevelSceneParam(false));
        }
    });
}

// --- the winning streak --------------------------------------------------------------------------

int32_t PlaySceneHandler::NextVictoryCount(const std::string& dataSet, int32_t levelNumber, int32_t c, bool isClear,
                                           bool& changed) {
    constexpr int32_t n = static_cast<int32_t>(Common::OUTLINE_SHOOTER_PERCENT.size());
    changed = false;
    if (dataSet == "pavokB") {
        if (levelNumber < Common::OUTLINE_ADJUST_LEVEL) return c;
        changed = true;
        constexpr int32_t bound = n / 2;
        if (isClear) return c < 0 ? 0 : std::min(c + 1, bound);
        return c > 0 ? 0 : std::max(c - 1, -bound);
    }
    if (dataSet == "pavokC") {
        changed = true;
        constexpr int32_t bound = n - 1;
        if (isClear) return 0;
        return c > 0 ? 0 : std::max(c - 1, -bound);
    }
    // "pavokA" and any other set keep the streak as stored.
    return c;
}

void PlaySceneHandler::UpdateVictoryCount(bool isClear) {
    // Replays of cleared levels never move the streak.
    if (!currentlevel || currentlevel->record().isClear) return;
    bool changed = false;
    const int32_t count =
        NextVictoryCount(DataContainer::GetPostfix(), currentlevel->levelNumber, Common::VictoryCount(), isClear, changed);
    if (!changed) return;
    rt::Log::Info("연승 count : " + std::to_string(count));
    rt::Store::SetInt(Common::VICTORY_COUNT, count);
    rt::Store::Save();
}
