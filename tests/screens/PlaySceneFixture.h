#pragma once
// The play screen entered through the scene manager: the real screen under the "GameScene"
// root, recording stand-ins for the popups it opens and for the screens it leaves to, a wallet
// with the four boosters, and a small level of its own as the data root's current level.
#include <memory>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "data/DataContainer.h"
#include "data/Root.h"
#include "pool/VHPool.h"
#include "puzzle/PuzzleArea.h"
#include "puzzle/PuzzleCtrl.h"
#include "runtime/input/Input.h"
#include "runtime/time/Time.h"
#include "runtime/tween/Tween.h"
#include "screens/Item.h"
#include "screens/LevelQuest.h"
#include "screens/PlaySceneHandler.h"
#include "util/Coordinate.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

namespace plk::test {

class PlaySceneTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        VHPool::Reset();
        rt::Input::Reset();
        LevelQuest::Reset();
        Vornhale::Wallet::Reset();
        PuzzleArea::Register();
        Coordinate::sizeX = 1.0f;
        Coordinate::sizeY = 0.866f;
        PlaySceneHandler::isProgressLevel = false;
    }
    void TearDown() override {
        Scene::Reset();
        DataContainer::SetData(nullptr);
        VHPool::Reset();
        rt::Templates::Clear();
        rt::Input::Reset();
        LevelQuest::Reset();
        Vornhale::Wallet::Reset();
        rt::Time::SetTimeScale(1);
        Coordinate::sizeX = 1.0f;
        Coordinate::sizeY = 0.866f;
        ScreensTest::TearDown();
    }

    // The wallet with these counts of "fire", "lightning", "rainbow", "beam".
    void WakeWallet(int32_t fire, int32_t lightning, int32_t rainbow, int32_t beam) {
        Vornhale::Wallet::Reset();
        wallet = MakeWallet({{"coin", 0}, {"fire", fire}, {"lightning", lightning}, {"rainbow", rainbow}, {"beam", beam}});
    }

    // Three rows of two colours, `moves` shots.
    static std::shared_ptr<Data::Level> MakeLevel(int32_t levelNumber, int32_t moves = 12) {
        auto level = std::make_shared<Data::Level>();
        level->levelNumber = levelNumber;
        level->bubbles.emplace();
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < Coordinate::RowWidth(y); ++x)
                level->bubbles->push_back(std::make_shared<Data::Bubble>(Data::Bubble{x, y, (x / 2 + y) % 2, 0}));
        level->boardCondition->color = std::vector<int32_t>{0, 1};
        level->boardCondition->moveCount = moves;
        level->boardCondition->starScore = std::vector<int32_t>{100, 200, 300};
        return level;
    }

    // Builds the screen, its stand-ins and the scene manager, with the level as current.
    void BuildScreen(std::shared_ptr<Data::Level> level) {
        auto root = std::make_shared<Data::Root>();
        root->userdata->key = "test_userdata";
        root->currentLevel = std::move(level);
        DataContainer::SetData(root);
        member = PlaySceneHandler::Build(gameRoot);
        levelScene = BuildMember<RecordingScene>(gameRoot, "LevelScene", 1)->GetComponent<RecordingScene>();
        editScene = BuildMember<RecordingScene>(gameRoot, "EditScene", 1)->GetComponent<RecordingScene>();
        ribbon = AddRecordingPopup("ReadyRibbonPopup");
        store = AddRecordingPopup("ItemStorePopup");
        moreMoves = AddRecordingPopup("MoreBubblesPopup");
        setting = AddRecordingPopup("SettingPopup");
        questAlert = AddRecordingPopup("WeekendQuestAlertPopup");
        InitScenes();
        screen = member->GetComponent<PlaySceneHandler>();
        pc = screen->puzzleCtrl;
        pc->random.Seed(3);
    }

    static rt::Value Entry(bool isEdit, int32_t addMoveCount = 0) {
        rt::Dict d;
        d.Set("isEdit", rt::Value(isEdit));
        d.Set("addMoveCount", rt::Value(addMoveCount));
        return rt::Value(std::move(d));
    }

    void Enter(const rt::Value& param) {
        Scene::ChangeTo("PlayScene", param);
        Frames(2);
    }
    void SetLevel(std::shared_ptr<Data::Level> level) { DataContainer::Data()->currentLevel = std::move(level); }

    // Runs the board's intro until the ribbon is up again; false when it never comes.
    bool RunIntro() {
        for (int i = 0; i < 600 && ribbon->params.size() <= ribbonsSeen_; ++i) Frames(1);
        if (ribbon->params.size() <= ribbonsSeen_) return false;
        ribbonsSeen_ = ribbon->params.size();
        return true;
    }
    // The intro, the ribbon closed, and frames until the first shot can be fired.
    bool StartPlay() {
        if (!RunIntro() || !ribbon->CloseWith({})) return false;
        for (int i = 0; i < 600 && !AtRest(); ++i) Frames(1);
        return AtRest();
    }
    bool AtRest() const {
        return pc->State() == GAMESTATE::PLAY && pc->shooterState == ShooterState::Stay && pc->Pump() &&
               pc->Pump()->State() == PUMP_STATE::IDLE && pc->ballChangeState == BallChangeState::None;
    }
    // Frames until the queue has settled after an item shot came or went.
    void Settle() {
        for (int i = 0; i < 120 && pc->ballChangeState != BallChangeState::None; ++i) Frames(1);
    }
    // Enters with a level of that number and plays until the first shot can be fired.
    void EnterAndStart(int32_t levelNumber) {
        BuildScreen(MakeLevel(levelNumber));
        Enter(Entry(false));
        ASSERT_TRUE(StartPlay());
    }

    rt::Ref<TillmoorContext> wallet;
    rt::Ref<rt::GameObject> member;
    rt::Ref<PlaySceneHandler> screen;
    rt::Ref<PuzzleCtrl> pc;
    rt::Ref<RecordingScene> levelScene, editScene;
    rt::Ref<RecordingPopup> ribbon, store, moreMoves, setting, questAlert;

private:
    size_t ribbonsSeen_ = 0;
};

}  // namespace plk::test
