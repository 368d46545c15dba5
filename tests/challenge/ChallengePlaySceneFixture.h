#pragma once
// The challenge's play screen entered through the scene manager: the real screen under the
// "GameScene" root, recording stand-ins for every popup it opens and for the two screens it
// leaves to, a week of five small levels in the challenge's slots (the first open), a wallet
// without boosters, and a scripted player for the controller.
#include <memory>
#include <string>
#include <vector>

#include "challenge/ChallengeHelper.h"
#include "challenge/ChallengePlayScene.h"
#include "data/DataContainer.h"
#include "data/Root.h"
#include "pool/VHPool.h"
#include "puzzle/LevelPlayer.h"
#include "puzzle/PuzzleArea.h"
#include "puzzle/PuzzleCtrl.h"
#include "runtime/input/Input.h"
#include "runtime/time/Time.h"
#include "screens/Item.h"
#include "screens/LevelQuest.h"
#include "screens/ScreensFixture.h"
#include "util/Coordinate.h"
#include "wallet/Wallet.h"

namespace plk::test {

class ChallengePlaySceneTest : public ScreensTest {
protected:
    static constexpr int kSlots = 5;

    void SetUp() override {
        ScreensTest::SetUp();
        VHPool::Reset();
        rt::Input::Reset();
        LevelQuest::Reset();
        Vornhale::Wallet::Reset();
        ChallengeHelper::Reset();
        PuzzleArea::Register();
        Coordinate::sizeX = 1.0f;
        Coordinate::sizeY = 0.866f;
        wallet = MakeWallet({{"coin", 500}, {"fire", 0}, {"lightning", 0}, {"rainbow", 0}, {"beam", 0}});
    }
    void TearDown() override {
        Scene::Reset();
        ChallengeHelper::Reset();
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

    // `rows` rows of `colors` colours in stripes of two, `moves` shots; a main-game level number
    // of its own.
    static std::shared_ptr<Data::Level> MakeLevel(int32_t levelNumber, int32_t rows, int32_t moves,
                                                  int32_t colors = 2) {
        auto level = std::make_shared<Data::Level>();
        level->key = "challenge_level_" + std::to_string(levelNumber);
        level->levelNumber = levelNumber;
        level->bubbles.emplace();
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < Coordinate::RowWidth(y); ++x)
                level->bubbles->push_back(std::make_shared<Data::Bubble>(Data::Bubble{x, y, (x / 2 + y) % colors, 0}));
        level->boardCondition->color.emplace();
        for (int32_t c = 0; c < colors; ++c) level->boardCondition->color->push_back(c);
        level->boardCondition->moveCount = moves;
        level->boardCondition->starScore = std::vector<int32_t>{100, 200, 300};
        return level;
    }

    // The week: five levels of `rows` rows and `moves` shots, slot `open` UNLOCK, the slots
    // before it CLEAR, those after LOCK. Then the screen, its stand-ins and the scene manager.
    void BuildWeek(int32_t rows, int32_t moves, int open = 0, int32_t firstLevelNumber = 30, int32_t colors = 2) {
        auto root = std::make_shared<Data::Root>();
        root->userdata->key = "challenge_userdata";
        DataContainer::SetData(root);
        ChallengeHelper::weekdaysLevels.clear();
        for (int i = 0; i < kSlots; ++i) {
            const auto state = i < open ? CHALLENGELEVEL_STATE::CLEAR
                                        : (i == open ? CHALLENGELEVEL_STATE::UNLOCK : CHALLENGELEVEL_STATE::LOCK);
            ChallengeHelper::weekdaysLevels.emplace_back(MakeLevel(firstLevelNumber + i, rows, moves, colors), state);
        }
        ChallengeHelper::hasWeekdaysLevels = true;

        member = ChallengePlaySceneHandler::Build(gameRoot);
        challengeScene = BuildMember<RecordingScene>(gameRoot, "ChallengeScene", 1)->GetComponent<RecordingScene>();
        levelScene = BuildMember<RecordingScene>(gameRoot, "LevelScene", 1)->GetComponent<RecordingScene>();
        ribbon = AddRecordingPopup("ReadyRibbonPopup");
        continuePopup = AddRecordingPopup("ContinuePopup");
        challengePopup = AddRecordingPopup("ChallengePopup");
        alertPopup = AddRecordingPopup("ChallengeAlertPopup");
        moreMoves = AddRecordingPopup("MoreBubblesPopup");
        setting = AddRecordingPopup("SettingPopup");
        store = AddRecordingPopup("ItemStorePopup");
        InitScenes();
        screen = member->GetComponent<ChallengePlaySceneHandler>();
        pc = screen->puzzleCtrl;
        pc->random.Seed(3);
        player.pc = pc;
        pc->onPuzzleClear.Add([this](std::shared_ptr<ScoreInfo>) { ++player.events.clears; });
        pc->onPuzzleFail.Add([this] { ++player.events.fails; });
    }

    std::shared_ptr<Data::Level> SlotLevel(int slot) const { return ChallengeHelper::GetLevel(slot); }
    static CHALLENGELEVEL_STATE SlotState(int slot) {
        return ChallengeHelper::GetWeekdaysLevels()[static_cast<size_t>(slot)].second;
    }
    static std::vector<CHALLENGELEVEL_STATE> SlotStates() {
        std::vector<CHALLENGELEVEL_STATE> states;
        for (const auto& slot : ChallengeHelper::GetWeekdaysLevels()) states.push_back(slot.second);
        return states;
    }

    // What the challenge scene's level popup enters with.
    rt::Value Entry(int slot) const {
        rt::Dict d;
        d.Set("level", rt::Value::Shared(SlotLevel(slot)));
        d.Set("levelIndex", rt::Value(int32_t{slot}));
        d.Set("addMoveCount", rt::Value(int32_t{0}));
        return rt::Value(std::move(d));
    }
    void Enter(int slot) {
        Scene::ChangeTo(ChallengePlaySceneHandler::kSceneName, Entry(slot));
        Frames(2);
    }

    // Frames until the ribbon shows once more than before; false when it never comes.
    bool RunIntro() {
        for (int i = 0; i < 600 && ribbon->params.size() <= ribbonsSeen_; ++i) Frames(1);
        if (ribbon->params.size() <= ribbonsSeen_) return false;
        ribbonsSeen_ = ribbon->params.size();
        return true;
    }
    // The intro, the ribbon closed, and frames until the first shot can be fired.
    bool StartPlay() {
        if (!RunIntro() || !ribbon->CloseWith({})) return false;
        for (int i = 0; i < 600 && !player.AtRest(); ++i) Frames(1);
        return player.AtRest();
    }
    void EnterAndStart(int slot) {
        Enter(slot);
        ASSERT_TRUE(StartPlay());
    }
    // Turns until the level is decided (the scripted player aims at the best group).
    void PlayToEnd() {
        const int clears = player.events.clears, fails = player.events.fails;
        for (int i = 0; i < 60 * 60 * 5 && player.events.clears == clears && player.events.fails == fails; ++i) {
            if (player.AtRest())
                player.PlayTurn();
            else
                Frames(1);
        }
    }
    // Frames until `popup` has been opened `count` times and shows.
    bool UntilOpened(const rt::Ref<RecordingPopup>& popup, size_t count) {
        for (int i = 0; i < 60 * 60 && (popup->params.size() < count || !Scene::IsPopupOpen(popup->name())); ++i)
            Frames(1);
        return popup->params.size() >= count && Scene::IsPopupOpen(popup->name());
    }
    // Frames until the scene manager shows `name` and is done changing.
    bool UntilScene(const std::string& name) {
        for (int i = 0; i < 300; ++i) {
            if (Scene::CurrentScene() && Scene::CurrentScene()->name() == name && !Scene::IsLocked()) return true;
            Frames(1);
        }
        return false;
    }
    static rt::Value Code(int32_t code) { return rt::Value(code); }
    template <class E>
    static rt::Value Code(E e) {
        return rt::Value(static_cast<int32_t>(e));
    }

    rt::Ref<TillmoorContext> wallet;
    rt::Ref<rt::GameObject> member;
    rt::Ref<ChallengePlaySceneHandler> screen;
    rt::Ref<PuzzleCtrl> pc;
    rt::Ref<RecordingScene> challengeScene, levelScene;
    rt::Ref<RecordingPopup> ribbon, continuePopup, challengePopup, alertPopup, moreMoves, setting, store;
    LevelPlayer player;

private:
    size_t ribbonsSeen_ = 0;
};

}  // namespace plk::test
