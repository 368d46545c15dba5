// The play screen's whole loop with the real popups: entering "PlayScene" with a level, the
// ready ribbon, play with scripted touches to a clear, the clear popup with its stars and score,
// and the records stored afterwards; then the next level played in place. And the two fails:
// the continue popup paying 150 coins for five more moves, and a fail without coins that gives up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PlaySceneFixture.h"
#include "puzzle/LevelPlayer.h"
#include "data/Common.h"
#include "data/Package.h"
#include "runtime/store/Store.h"
#include "screens/ClearPopupHandler.h"
#include "screens/ContinuePopupHandler.h"
#include "screens/FailPopupHandler.h"
#include "screens/ScreensArea.h"

namespace plk::test {
namespace {

class PlayFlowTest : public PlaySceneTest {
protected:
    void TearDown() override {
        DataContainer::SetPostfix("");
        PlaySceneTest::TearDown();
    }

    void WakeWallet(int32_t coins) {
        wallet = MakeWallet({{"coin", coins}, {"fire", 0}, {"lightning", 0}, {"rainbow", 0}, {"beam", 0}});
    }

    // A level of `rows` rows in two colours; the first package level 51 and up (the streak's
    // gate in data set "pavokB").
    static std::shared_ptr<Data::Level> MakeFlowLevel(int32_t num, int32_t rows, int32_t moves) {
        auto level = std::make_shared<Data::Level>();
        level->key = "flow_level_" + std::to_string(num);
        level->num = num;
        level->levelNumber = 51 + num;
        level->bubbles.emplace();
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < Coordinate::RowWidth(y); ++x)
                level->bubbles->push_back(std::make_shared<Data::Bubble>(Data::Bubble{x, y, (x / 2 + y) % 2, 0}));
        level->boardCondition->color = std::vector<int32_t>{0, 1};
        level->boardCondition->moveCount = moves;
        level->boardCondition->starScore = std::vector<int32_t>{100, 200, 300};
        return level;
    }

    // One package of two levels (the first unlocked), the screen, the real popups, the map.
    void BuildFlow(int32_t rows, int32_t moves) {
        DataContainer::SetPostfix("pavokB");
        auto root = std::make_shared<Data::Root>();
        root->userdata->key = "flow_userdata";
        auto package = std::make_shared<Data::Package>();
        package->key = "flow_package_0";
        package->levels.emplace();
        for (int32_t i = 0; i < 2; ++i) package->levels->push_back(MakeFlowLevel(i, rows, moves));
        package->levelCount = 2;
        root->packages.emplace();
        root->packages->push_back(package);
        root->currentPackage = package;
        root->currentLevel = (*package->levels)[0];
        (*package->levels)[0]->record().locked = false;
        DataContainer::SetData(root);

        member = PlaySceneHandler::Build(gameRoot);
        levelScene = BuildMember<RecordingScene>(gameRoot, "LevelScene", 1)->GetComponent<RecordingScene>();
        Screens::BuildReadyRibbonPopup(popupRoot);
        Screens::BuildContinuePopup(popupRoot);
        Screens::BuildClearPopup(popupRoot);
        Screens::BuildFailPopup(popupRoot);
        InitScenes();
        screen = member->GetComponent<PlaySceneHandler>();
        pc = screen->puzzleCtrl;
        pc->random.Seed(3);
        player.pc = pc;
        pc->onPuzzleClear.Add([this](std::shared_ptr<ScoreInfo> info) {
            ++player.events.clears;
            clearScore = info ? info->score : -1;
            clearStars = info ? info->star : -1;
        });
        pc->onPuzzleFail.Add([this] { ++player.events.fails; });
    }

    Data::Level& LevelAt(size_t i) { return *(*DataContainer::Data()->currentPackage->levels)[i]; }

    void EnterFlow() {
        rt::Dict d;
        d.Set("isEdit", rt::Value(false));
        d.Set("addMoveCount", rt::Value(0));
        Scene::ChangeTo("PlayScene", rt::Value(std::move(d)));
    }
    // Frames until the shooter rests in play (the intro and the real ribbon included).
    bool RunToPlay() {
        for (int i = 0; i < 60 * 20 && !player.AtRest(); ++i) Frames(1);
        return player.AtRest();
    }
    // Turns until the level is decided.
    void PlayToEnd() {
        for (int i = 0; i < 60 * 60 * 5 && !player.Over(); ++i) {
            if (player.AtRest())
                player.PlayTurn();
            else
                Frames(1);
        }
    }
    bool WaitForPopup(const char* name) {
        for (int i = 0; i < 60 * 60 && !Scene::IsPopupOpen(name); ++i) Frames(1);
        return Scene::IsPopupOpen(name);
    }
    template <class T>
    rt::Ref<T> Popup(const char* name) {
        rt::Ref<rt::GameObject> go = Scene::FindPopupMember(name);
        return go ? go->GetComponent<T>() : rt::Ref<T>();
    }

    LevelPlayer player;
    int32_t clearScore = -1, clearStars = -1;
};

TEST_F(PlayFlowTest, AClearShowsItsPopupStoresTheRecordsAndNextPlaysTheNextLevelInPlace) {
    WakeWallet(0);
    BuildFlow(3, 30);
    EnterFlow();
    ASSERT_TRUE(RunToPlay()) << "the ribbon closes itself and play starts";
    EXPECT_EQ(pc->State(), GAMESTATE::PLAY);
    PlayToEnd();
    ASSERT_EQ(player.events.clears, 1) << player.result.turns << " turns";
    ASSERT_TRUE(WaitForPopup("ClearPopup"));

    // The popup shows the clear's score and, once its star routine has run, its stars.
    auto clear = Popup<ClearPopupHandler>("ClearPopup");
    ASSERT_TRUE(clear);
    Frames(60 * 4);
    EXPECT_EQ(clear->score->text(), ScreenKit::Grouped(clearScore));
    ASSERT_GE(clearStars, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(clear->stars[static_cast<size_t>(i)]->activeSelf(), i < clearStars) << "star " << i;

    // The records as stored, read back from the store.
    Data::Level& first = LevelAt(0);
    ASSERT_TRUE(first.LoadContext());
    EXPECT_TRUE(first.record().isClear);
    EXPECT_EQ(first.record().tryCount, 1);
    EXPECT_EQ(first.record().starCount, clearStars);
    EXPECT_EQ(first.record().bestScore, clearScore);
    Data::Level& second = LevelAt(1);
    ASSERT_TRUE(second.LoadContext());
    EXPECT_FALSE(second.record().locked) << "the next level opens";
    EXPECT_EQ(rt::Store::GetInt(Common::VICTORY_COUNT, 0), 1) << "a first clear from level 52 of set B";

    // Next: the next level is played in the same scene, with a new ribbon.
    clear->OnClickNext();
    Frames(30);
    EXPECT_FALSE(Scene::IsPopupOpen("ClearPopup"));
    EXPECT_EQ(DataContainer::Data()->currentLevel.get(), &second);
    EXPECT_EQ(screen->currentlevel.get(), &second);
    EXPECT_TRUE(levelScene->params.empty()) << "no scene change";
    ASSERT_TRUE(RunToPlay());
    EXPECT_EQ(pc->MoveCount(), 0);
}

TEST_F(PlayFlowTest, OutOfMovesTheContinuePaysCoinsForFiveMoreMoves) {
    WakeWallet(200);
    BuildFlow(8, 1);
    EnterFlow();
    ASSERT_TRUE(RunToPlay());
    PlayToEnd();
    ASSERT_EQ(player.events.fails, 1);
    ASSERT_TRUE(WaitForPopup("ContinuePopup"));
    Frames(60);
    auto cont = Popup<ContinuePopupHandler>("ContinuePopup");
    ASSERT_TRUE(cont);
    EXPECT_EQ(cont->coinCount->text(), "200");

    cont->OnClickOK();
    Frames(60);
    EXPECT_FALSE(Scene::IsPopupOpen("ContinuePopup"));
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("coin"), 50);
    EXPECT_EQ(pc->remainCount, 5) << "five more moves";
    EXPECT_EQ(pc->tryCount, 1);
    EXPECT_EQ(pc->State(), GAMESTATE::PLAY);
    EXPECT_EQ(screen->remainCount->text(), "5");
    Data::Level& level = LevelAt(0);
    EXPECT_EQ(level.record().tryCount, 1) << "the first out of moves counts a try";
    EXPECT_EQ(level.record().continueImpCount, 1);
    EXPECT_EQ(level.record().continueClickCount, 1);
}

TEST_F(PlayFlowTest, OutOfMovesWithoutCoinsTheStoreOpensAndGivingUpLeadsToTheFailPopup) {
    WakeWallet(149);
    BuildFlow(8, 1);
    EnterFlow();
    ASSERT_TRUE(RunToPlay());
    PlayToEnd();
    ASSERT_TRUE(WaitForPopup("ContinuePopup"));
    Frames(60);
    auto cont = Popup<ContinuePopupHandler>("ContinuePopup");
    ASSERT_TRUE(cont);

    cont->OnClickOK();  // too few coins: the store (a stand-in that closes at once) and no pay
    Frames(60);
    EXPECT_TRUE(Scene::IsPopupOpen("ContinuePopup"));
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("coin"), 149);

    cont->OnClickNo();
    ASSERT_TRUE(WaitForPopup("FailPopup"));
    EXPECT_EQ(rt::Store::GetInt(Common::VICTORY_COUNT, 0), -1) << "a give-up from level 52 of set B";
    Frames(60);
    auto fail = Popup<FailPopupHandler>("FailPopup");
    ASSERT_TRUE(fail);
    fail->OnClickClose();
    Frames(60);
    ASSERT_EQ(levelScene->params.size(), 1u) << "back to the map";
    EXPECT_FALSE(LevelAt(0).record().isClear);
    EXPECT_EQ(LevelAt(0).record().tryCount, 1);
}

}  // namespace
}  // namespace plk::test
