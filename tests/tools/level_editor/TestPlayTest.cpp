// Test play from the editor: the edited level is saved, played in the real play screen in edit
// mode, and quitting the play comes back to the editor with the level still on the board.
#include "data/Root.h"
#include "puzzle/PuzzleCtrl.h"
#include "runtime/render/TextMesh.h"
#include "screens/LevelQuest.h"
#include "screens/PlaySceneHandler.h"
#include "screens/PopupResults.h"
#include "tools/level_editor/EditorFixture.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

namespace plk::test {
namespace {

class TestPlayTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        LevelQuest::Reset();
        Vornhale::Wallet::Reset();
        wallet = MakeWallet({{"coin", 0}, {"fire", 3}, {"lightning", 0}, {"rainbow", 2}, {"beam", 0}});
        auto data = std::make_shared<Data::Root>();
        data->userdata->key = "test_userdata";
        DataContainer::SetData(data);
        playMember = PlaySceneHandler::Build(gameRoot);
        ribbon = AddRecordingPopup("ReadyRibbonPopup");
        for (const char* name : {"ItemStorePopup", "MoreBubblesPopup", "WeekendQuestAlertPopup"}) AddRecordingPopup(name);
        setting = AddRecordingPopup("SettingPopup");
        // The play screen joins the scenes built by the editor's fixture.
        InitScenes();
        play = playMember->GetComponent<PlaySceneHandler>();
        play->puzzleCtrl->random.Seed(3);
    }
    void TearDown() override {
        Scene::Reset();
        DataContainer::SetData(nullptr);
        LevelQuest::Reset();
        Vornhale::Wallet::Reset();
        EditorTest::TearDown();
    }
    bool UntilScene(const std::string& name) {
        for (int i = 0; i < 300; ++i) {
            if (Scene::CurrentScene() && Scene::CurrentScene()->name() == name && !Scene::IsLocked()) return true;
            Frames(1);
        }
        return false;
    }
    // The board's intro, the ribbon closed, and frames until the first shot can be fired.
    bool UntilPlayable() {
        for (int i = 0; i < 600 && ribbon->params.empty(); ++i) Frames(1);
        if (ribbon->params.empty() || !ribbon->CloseWith({})) return false;
        PuzzleCtrl& pc = *play->puzzleCtrl;
        for (int i = 0; i < 600; ++i) {
            if (pc.shooterState == ShooterState::Stay && pc.State() == GAMESTATE::PLAY) return true;
            Frames(1);
        }
        return false;
    }
    // Level 2 of an episode of three, with two more bubbles painted and 25 moves typed.
    void EditLevelTwo() {
        WriteEpisode(1, 3);
        conditions->episodeNumber = 1;
        conditions->levelNumber = 2;
        Enter();
        ctrl->currentBubble->c = 4;
        ctrl->SetBubble({5, 1}, *ctrl->grid, 0);
        ctrl->SetBubble({6, 1}, *ctrl->grid, 0);
        conditions->move = 25;
        conditions->color = {0, 1, 2, 3, 4, 5};
    }

    rt::Ref<TillmoorContext> wallet;
    rt::Ref<rt::GameObject> playMember;
    rt::Ref<PlaySceneHandler> play;
    rt::Ref<RecordingPopup> ribbon, setting;
};

TEST_F(TestPlayTest, PlaySavesTheLevelAndPlaysItInEditModeThenComesBack) {
    EditLevelTwo();
    member->SendMessage("OnClickPlay");
    ASSERT_TRUE(UntilScene(EditSceneHandler::PLAY_SCENE_NAME));

    // What is played is what was saved.
    auto saved = ReadLevel(1, 2);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->boardCondition->moveCount, 25);
    EXPECT_EQ(saved->bubbles->size(), 3u);
    EXPECT_TRUE(play->isEdit);
    EXPECT_EQ(play->addMoveCount, 0);
    ASSERT_TRUE(play->currentlevel);
    EXPECT_EQ(play->currentlevel, DataContainer::Data()->currentLevel);
    EXPECT_EQ(play->currentlevel->bubbles->size(), 3u);
    EXPECT_EQ(play->currentlevel->boardCondition->moveCount, 25);
    EXPECT_EQ(TagOf(1, 1), 1);
    EXPECT_EQ(TagOf(1, 3), 3);

    ASSERT_TRUE(UntilPlayable());
    playMember->SendMessage("OnClickPause");
    ASSERT_TRUE(setting->CloseWith(rt::Value(static_cast<int32_t>(PAUSE_RESULT::QUIT))));
    ASSERT_TRUE(UntilScene(EditSceneHandler::SCENE_NAME));
    EXPECT_TRUE(levelScene->params.empty());
    // Back in the editor on the same level, as saved.
    EXPECT_EQ(conditions->episodeNumber, 1);
    EXPECT_EQ(conditions->levelNumber, 2);
    EXPECT_EQ(conditions->move, 25);
    EXPECT_EQ(ctrl->GetBubbles().size(), 3u);
    EXPECT_EQ(handler->levelIndex->text(), "2");
}

TEST_F(TestPlayTest, ALevelThatCannotBeSavedIsNotPlayed) {
    EditLevelTwo();
    RecordAlerts();
    const auto before = Snapshot();
    DataContainer::SetPostfix("../MASTER");
    member->SendMessage("OnClickPlay");
    Frames(3);
    EXPECT_EQ(Scene::CurrentScene()->name(), EditSceneHandler::SCENE_NAME);
    EXPECT_FALSE(play->currentlevel);
    EXPECT_EQ(Snapshot(), before);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0].title, "error");
}

}  // namespace
}  // namespace plk::test
