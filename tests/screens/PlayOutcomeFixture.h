#pragma once
// The play screen's outcome on a small level tree: three packages of three levels (records in
// the in-memory store), the handler with a puzzle layout of its own, recording stand-ins for the
// four popups the outcome opens and for the two screens it leaves to. The play screen shows
// without having been entered through the scene manager; a neutral scene is current, so that a
// change to the map or the editor is an ordinary scene change.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "data/DataContainer.h"
#include "data/Records.h"
#include "data/Root.h"
#include "pool/VHPool.h"
#include "puzzle/PuzzleArea.h"
#include "puzzle/PuzzleLayout.h"
#include "runtime/store/Store.h"
#include "screens/LevelQuest.h"
#include "screens/PlaySceneHandler.h"
#include "screens/PopupResults.h"

// The outcome's private seams: the start of an attempt (the level load's call) and the trace
// of the steps it hands to the rest of the screen.
struct PlayOutcomeTestAccess {
    static void BeginAttempt(PlaySceneHandler& h) { h.BeginAttemptOutcome(); }
    static void Trace(PlaySceneHandler& h, std::function<void(const std::string&)> f) { h.outcomeTrace_ = std::move(f); }
};

namespace plk::test {

// A scene that records each entry's parameter.
class OutcomeRecordingScene : public rt::Component, public IHandlerBase, public IGameScene {
    RT_COMPONENT(OutcomeRecordingScene, rt::Component, "Test.OutcomeRecordingScene")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<OutcomeRecordingScene>(h);
        IGameScene::Bind<OutcomeRecordingScene>(h);
    }
    void DoDataExchange() override {}
    void OnEnterScene(const rt::Value& param) override { entries.push_back(param); }
    void OnLeaveScene() override {}
    std::vector<rt::Value> entries;
};

class PlayOutcomeTest : public ScreensTest {
protected:
    static constexpr int kPackages = 3;
    static constexpr int kLevelsPerPackage = 3;

    void SetUp() override {
        ScreensTest::SetUp();
        VHPool::Reset();
        PuzzleArea::Register();
        LevelQuest::Reset();
        DataContainer::SetPostfix("pavokA");

        tree = std::make_shared<Data::Root>();
        tree->packages.emplace();
        int32_t levelNumber = 0;
        for (int p = 0; p < kPackages; ++p) {
            auto package = std::make_shared<Data::Package>();
            package->key = "P" + std::to_string(p);
            package->index = p;
            package->levelCount = kLevelsPerPackage;
            package->levels.emplace();
            for (int l = 0; l < kLevelsPerPackage; ++l) {
                auto level = std::make_shared<Data::Level>();
                level->key = "L" + std::to_string(levelNumber);
                level->num = l;
                level->levelNumber = levelNumber++;
                level->bubbles.emplace();
                for (int32_t x = 0; x < 4; ++x) level->bubbles->push_back(std::make_shared<Data::Bubble>(Data::Bubble{x, 0, x % 2, 0}));
                level->boardCondition->color = std::vector<int32_t>{0, 1};
                level->boardCondition->moveCount = 10;
                level->boardCondition->starScore = std::vector<int32_t>{100, 200, 300};
                package->levels->push_back(level);
            }
            tree->packages->push_back(package);
        }
        // A player at the start: the first package and its first level are open.
        Unlock(Package(0));
        Unlock(Level(0));
        DataContainer::SetData(tree);

        member = BuildMember<PlaySceneHandler>(gameRoot, "PlayScene", 1);
        handler = member->GetComponent<PlaySceneHandler>();
        handler->puzzleCtrl = PuzzleLayout::Build(member);
        host = BuildMember<OutcomeRecordingScene>(gameRoot, "StartScene", 1)->GetComponent<OutcomeRecordingScene>();
        levelScene = BuildMember<OutcomeRecordingScene>(gameRoot, "LevelScene", 1)->GetComponent<OutcomeRecordingScene>();
        editScene = BuildMember<OutcomeRecordingScene>(gameRoot, "EditScene", 1)->GetComponent<OutcomeRecordingScene>();
        clearPopup = AddRecordingPopup("ClearPopup");
        continuePopup = AddRecordingPopup("ContinuePopup");
        failPopup = AddRecordingPopup("FailPopup");
        questAlert = AddRecordingPopup("WeekendQuestAlertPopup");
        InitScenes();
        Scene::ChangeTo("StartScene");
        SettleSceneChange();
        member->SetActive(true);
        PlayOutcomeTestAccess::Trace(*handler, [this](const std::string& step) { trace.push_back(step); });
    }
    void TearDown() override {
        LevelQuest::Reset();
        DataContainer::SetData(nullptr);
        DataContainer::SetPostfix("");
        VHPool::Reset();
        rt::Templates::Clear();
        ScreensTest::TearDown();
    }

    std::shared_ptr<Data::Package> Package(int p) const { return (*tree->packages)[static_cast<size_t>(p)]; }
    std::shared_ptr<Data::Level> Level(int levelNumber) const {
        return (*Package(levelNumber / kLevelsPerPackage)->levels)[static_cast<size_t>(levelNumber % kLevelsPerPackage)];
    }
    template <class Holder>
    static void Unlock(const std::shared_ptr<Holder>& holder) {
        holder->record().locked = false;
        holder->SaveContext();
    }

    // The level is the one being played, in a new attempt (what a level load does).
    void Play(int levelNumber) {
        tree->currentPackage = Package(levelNumber / kLevelsPerPackage);
        tree->currentLevel = Level(levelNumber);
        handler->currentlevel = tree->currentLevel;
        handler->puzzleCtrl->currentLevel = tree->currentLevel.get();
        handler->puzzleCtrl->tryCount = 0;
        handler->puzzleCtrl->hasBeamBubble = false;
        PlayOutcomeTestAccess::BeginAttempt(*handler);
        trace.clear();
    }

    // A clear report with the star bar's stars and the score.
    std::shared_ptr<ScoreInfo> Clear(int32_t star, int32_t score) {
        auto info = std::make_shared<ScoreInfo>();
        info->star = star;
        info->score = score;
        handler->OnClear(info);
        return info;
    }

    // Closes the top popup (which must be `popup`) with a result.
    static void Close(const rt::Ref<RecordingPopup>& popup, const rt::Value& result) {
        ASSERT_TRUE(Scene::IsPopupOpen(popup->name())) << popup->name() << " is not open";
        ASSERT_TRUE(popup->CloseWith(result)) << popup->name();
    }
    static rt::Value Result(int32_t code) { return rt::Value(code); }

    // Runs the frames of a scene change.
    void SettleSceneChange() { Frames(90); }

    // What the store holds for a record key; none when nothing was saved.
    static std::optional<Data::LevelRecord> StoredLevel(const std::string& key) {
        if (!rt::Store::HasKey(key)) return std::nullopt;
        Data::LevelRecord r;
        Data::RecordJson<Data::LevelRecord>::Read(rt::Store::GetString(key), r);
        return r;
    }
    static std::optional<Data::PackageRecord> StoredPackage(const std::string& key) {
        if (!rt::Store::HasKey(key)) return std::nullopt;
        Data::PackageRecord r;
        Data::RecordJson<Data::PackageRecord>::Read(rt::Store::GetString(key), r);
        return r;
    }
    static std::string Json(const Data::LevelRecord& r) { return Data::RecordJson<Data::LevelRecord>::Write(r); }
    static std::string StoredJson(const std::string& key) { return rt::Store::GetString(key, "(none)"); }

    std::shared_ptr<Data::Root> tree;
    rt::Ref<rt::GameObject> member;
    rt::Ref<PlaySceneHandler> handler;
    rt::Ref<OutcomeRecordingScene> host, levelScene, editScene;
    rt::Ref<RecordingPopup> clearPopup, continuePopup, failPopup, questAlert;
    std::vector<std::string> trace;
};

}  // namespace plk::test
