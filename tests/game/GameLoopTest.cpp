// The whole game loop in one process, the way a new player meets it: the run starts on the
// loading screen, which brings in the game scene with the real director; a fresh install goes
// straight into level 1, played with scripted touches to a clear; the clear popup's "next" plays
// level 2 in place; level 2 is lost (the continue offer refused, the fail popup closed), which
// leads to the map, showing level 1 cleared with its stars and level 2 open. A later start of
// the same store opens the map; level 2 is chosen there, played through the ready popup to a
// clear, and the clear popup's close returns to the map with level 3 open.
//
// Every tap is a scripted touch at the button's place on the screen, through the touch
// dispatcher and the map's canvas, as a player's finger would land.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/Level.h"
#include "data/Package.h"
#include "data/Records.h"
#include "game/FirstScene.h"
#include "game/Game.h"
#include "puzzle/BubbleHandler.h"
#include "puzzle/LevelPlayer.h"
#include "runtime/input/ScriptedInput.h"
#include "screens/ClearPopupHandler.h"
#include "screens/LevelHandler.h"
#include "screens/LevelSceneHandler.h"
#include "screens/LoadingHandler.h"
#include "screens/MapsHandler.h"
#include "screens/PlaySceneHandler.h"
#include "screens/TutorialPopupHandler.h"
#include "support/StartupTestKit.h"

namespace {

using namespace startup_test;

class GameLoopTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        // One install, one data set: the device id decides which set a new install plays.
        rt::Store::SetString("DeviceUniqueId", "0f6c1c5e-2d0a-4c38-9a57-5b9a3e1d7c42_GUID");
        rt::Store::Save();
        sink_ = rt::Log::AddSink([this](const rt::LogLine& l) {
            // The map's side overlay is its own piece: a build without it says so on each map
            // entry.
            if (l.text == "Scene : no overlay named 'SettingOverlay' is registered." &&
                !Scene::FindOverlayMember("SettingOverlay"))
                return;
            if (l.level == rt::LogLevel::Error) errors.push_back(l.text);
        });
    }
    void TearDown() override {
        rt::Log::RemoveSink(sink_);
        StartupTest::TearDown();
    }

    // A run of the game on the open store: the registrations and the start scene, as the binary
    // does them.
    void StartGame() {
        Game::Register(Game::Options{});
        ASSERT_TRUE(Game::LoadStartScene());
    }

    // Steps frames until `done` holds, closing the tutorial steps the levels show on the way
    // (a tap anywhere closes one). False after `limit` frames.
    bool RunUntil(const std::function<bool()>& done, int limit = 60 * 30) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void Step() {
        DismissTutorial();
        rt::Engine::Step();
    }
    void DismissTutorial() {
        rt::Ref<rt::GameObject> top = Scene::CurrentPopup();
        if (!top || top->name() != "TutorialPopup") return;
        auto tutorial = top->GetComponent<TutorialPopupHandler>();
        if (!tutorial || !tutorial->isCloseable || rt::ScriptedInput::Get().pending() > 0) return;
        rt::ScriptedInput::Get().Tap(rt::ScriptedInput::NextFrame(), {360, 900});
    }

    static std::string CurrentScreen() {
        rt::Ref<rt::GameObject> s = Scene::CurrentScene();
        return s ? s->name() : std::string("<none>");
    }
    static bool PopupUp(const char* name) {
        rt::Ref<rt::GameObject> top = Scene::CurrentPopup();
        return top && top->name() == name;
    }

    // A scripted finger on `target`, seen through `member`'s camera.
    static void TapObject(const rt::Ref<rt::GameObject>& member, const rt::Ref<rt::GameObject>& target) {
        ASSERT_TRUE(member && target);
        ASSERT_TRUE(target->activeInHierarchy()) << target->name() << " is hidden";
        rt::Ref<rt::Camera> cam = Scene::GetCamera(member);
        ASSERT_TRUE(cam) << member->name();
        rt::ScriptedInput::Get().TapWorld(rt::ScriptedInput::NextFrame(), cam, target->transform().position());
    }
    // Waits for the popup to be the top one and done with its show, then taps its button.
    void TapPopupButton(const char* popup, const char* path) {
        ASSERT_TRUE(RunUntil([&] { return PopupUp(popup); }, 60 * 60)) << popup << " never opened; on "
                                                                          << CurrentScreen();
        Frames(60);  // the show animation (and a clear popup's stars) are over
        rt::Ref<rt::GameObject> member = Scene::FindPopupMember(popup);
        ASSERT_TRUE(member);
        TapObject(member, member->FindChild(path));
        ASSERT_TRUE(RunUntil([&] { return !Scene::IsPopupOpen(popup); }, 60 * 10))
            << "the tap on " << popup << "/" << path << " did not close it";
    }

    rt::Ref<PlaySceneHandler> PlayScreen() {
        rt::Ref<rt::GameObject> m = Scene::FindSceneMember("PlayScene");
        return m ? m->GetComponent<PlaySceneHandler>() : rt::Ref<PlaySceneHandler>();
    }
    rt::Ref<LevelSceneHandler> Map() {
        rt::Ref<rt::GameObject> m = Scene::FindSceneMember("LevelScene");
        return m ? m->GetComponent<LevelSceneHandler>() : rt::Ref<LevelSceneHandler>();
    }

    // The game scene is in: fixed draws from here on, and the player's hands on the controller.
    void TakeTheController() {
        rt::Ref<PlaySceneHandler> screen = PlayScreen();
        ASSERT_TRUE(screen && screen->puzzleCtrl);
        screen->puzzleCtrl->random.Seed(7);
        BubbleHandler::Random().Seed(7);
        player = std::make_unique<plk::test::LevelPlayer>();
        player->pc = screen->puzzleCtrl;
        player->pc->onPuzzleClear.Add([this](std::shared_ptr<ScoreInfo> info) {
            ++player->events.clears;
            clearStars = info ? info->star : -1;
        });
        player->pc->onPuzzleFail.Add([this] { ++player->events.fails; });
    }

    // Plays the level on the play screen to its decision. A losing player aims where its
    // colour touches nothing.
    void PlayLevel(bool toLose) {
        player->events = {};
        player->aims.clear();
        player->script.clear();
        player->result = {};
        ASSERT_TRUE(RunUntil([&] { return player->AtRest(); }, 60 * 30)) << "play never started";
        for (int i = 0; i < 60 * 60 * 10 && !player->Over(); ++i) {
            if (player->AtRest() && !Scene::IsPopupOpen()) {
                if (toLose) player->script.push_back(LosingAim());
                player->PlayTurn();
            } else {
                Step();
            }
        }
        ASSERT_TRUE(player->Over()) << player->result.turns << " turns";
        ASSERT_EQ(player->events.clears, toLose ? 0 : 1);
        ASSERT_EQ(player->events.fails, toLose ? 1 : 0);
    }

    // The landing that joins no bubble of the shooter's colour, the highest row on a tie (away
    // from the floor), so that nothing pops or drops.
    rt::Vec3 LosingAim() {
        PuzzleCtrl& pc = *player->pc;
        rt::Vec3 best{0, 1, 0};
        if (!pc.shooter || !pc.grid) return best;
        const int32_t color = pc.shooter->c();
        int bestTouch = 1 << 30, bestRow = 1 << 30;
        const rt::Vec3 saved = pc.shooterDirection;
        for (int deg = 20; deg <= 160; deg += 4) {
            const float r = static_cast<float>(deg) / 57.29578f;
            const rt::Vec3 dir{std::cos(r), std::sin(r), 0};
            pc.shooterDirection = dir;
            pc.SetDestPosition(pc.shooter);
            if (!pc.hasDestination) continue;
            const Point dest = pc.parkingStateInfo.destPoint;
            int touch = 0;
            for (const Point& q : Coordinate::GetNeighborPoints(dest)) {
                const PuzzleCtrl::View v = pc.grid->Get(q);
                if (v && v->c() == color) ++touch;
            }
            if (touch < bestTouch || (touch == bestTouch && dest.y < bestRow)) {
                bestTouch = touch;
                bestRow = dest.y;
                best = dir;
            }
        }
        pc.shooterDirection = saved;
        return best;
    }

    static std::shared_ptr<Data::Level> LevelNumbered(int32_t levelNumber) {
        auto root = DataContainer::Data();
        if (!root || !root->packages) return nullptr;
        for (const auto& p : *root->packages)
            if (p && p->levels)
                for (const auto& l : *p->levels)
                    if (l && l->levelNumber == levelNumber) return l;
        return nullptr;
    }
    // The record as stored (what the next start reads), not the one in memory; a level never
    // saved reads as a new record.
    static Data::LevelRecord Stored(int32_t levelNumber) {
        Data::LevelRecord r;
        auto level = LevelNumbered(levelNumber);
        EXPECT_TRUE(level && level->key) << levelNumber;
        const std::string text = level && level->key ? rt::Store::GetString(*level->key, "") : "";
        if (!text.empty()) {
            EXPECT_TRUE(Data::RecordJson<Data::LevelRecord>::Read(text, r).ok) << text;
        }
        return r;
    }

    // The map's button of a level (shown level = levelNumber + 1), if one of its pages holds it.
    rt::Ref<LevelHandler> Egg(int32_t levelNumber) {
        rt::Ref<LevelSceneHandler> map = Map();
        if (!map) return {};
        for (const auto& page : map->maps) {
            auto handler = page ? page->GetComponent<MapsHandler>() : rt::Ref<MapsHandler>();
            if (!handler) continue;
            for (const auto& egg : handler->eggs)
                if (egg && egg->gameObject().activeInHierarchy() && egg->level && egg->level->levelNumber == levelNumber)
                    return egg;
        }
        return {};
    }
    enum class Look { Locked, Open, Cleared };
    // What the button shows: its egg, and the stars lit on its star row (-1: no row shown).
    void ExpectEgg(int32_t levelNumber, Look look, int stars) {
        SCOPED_TRACE("shown level " + std::to_string(levelNumber + 1));
        rt::Ref<LevelHandler> egg = Egg(levelNumber);
        ASSERT_TRUE(egg);
        ASSERT_TRUE(egg->eggImage);
        EXPECT_EQ(egg->eggImage->sprite(), egg->eggSprites[static_cast<size_t>(look)]);
        EXPECT_EQ(egg->levelNum->text(), std::to_string(levelNumber + 1));
        const bool rowShown = egg->starRow && egg->starRow->activeInHierarchy();
        EXPECT_EQ(rowShown, stars >= 0);
        if (!rowShown) return;
        int lit = 0;
        for (const auto& s : egg->star) lit += s->sprite() == egg->yellowStar ? 1 : 0;
        EXPECT_EQ(lit, stars);
    }

    std::unique_ptr<plk::test::LevelPlayer> player;
    int clearStars = -1;
    std::vector<std::string> errors;  // every error line of the runs
    int sink_ = 0;
};

TEST_F(GameLoopTest, AFreshInstallPlaysLevelOneToAClearLosesLevelTwoAndGetsBackToTheMap) {
    StartGame();

    // The loading screen is first; the game scene follows after its full wait.
    ASSERT_TRUE(LoadingHandler::Ins);
    Frames(60);
    EXPECT_FALSE(rt::SceneManager::GetSceneByName(FirstScene::NAME)) << "the game scene waits for the loading screen";
    ASSERT_TRUE(RunUntil([] { return static_cast<bool>(rt::FindObjectOfType<Director>()); }, 60 * 4));
    EXPECT_FALSE(LoadingHandler::Ins) << "the loading screen went with its scene";

    // A fresh install: the director sends the player straight into level 1.
    TakeTheController();
    ASSERT_TRUE(RunUntil([&] { return CurrentScreen() == "PlayScene"; }));
    rt::Ref<PlaySceneHandler> screen = PlayScreen();
    ASSERT_TRUE(screen->currentlevel);
    EXPECT_EQ(screen->currentlevel->levelNumber, 0);
    PlayLevel(false);

    // The clear popup's stars, then "next": level 2 in the same screen.
    ASSERT_TRUE(RunUntil([] { return PopupUp("ClearPopup"); }, 60 * 60));
    ASSERT_GE(clearStars, 1);
    TapPopupButton("ClearPopup", "body/btnNext");
    ASSERT_TRUE(RunUntil([&] { return screen->currentlevel && screen->currentlevel->levelNumber == 1; }));
    EXPECT_EQ(CurrentScreen(), "PlayScene");

    const Data::LevelRecord first = Stored(0);
    EXPECT_TRUE(first.isClear);
    EXPECT_EQ(first.starCount, clearStars);
    EXPECT_GT(first.bestScore, 0);
    EXPECT_FALSE(Stored(1).locked) << "level 2 is open";
    EXPECT_TRUE(Stored(2).locked);

    // Level 2 lost: no continue, the fail popup closed, and the map.
    PlayLevel(true);
    TapPopupButton("ContinuePopup", "body/btnNo");
    TapPopupButton("FailPopup", "body/btnClose");
    ASSERT_TRUE(RunUntil([&] { return CurrentScreen() == "LevelScene" && !Scene::IsPopupOpen(); }));
    Frames(30);
    ExpectEgg(0, Look::Cleared, clearStars);
    ExpectEgg(1, Look::Open, -1);
    ExpectEgg(2, Look::Locked, -1);
    const Data::LevelRecord second = Stored(1);
    EXPECT_FALSE(second.isClear);
    EXPECT_EQ(second.tryCount, 1);
    EXPECT_EQ(Stored(0).starCount, clearStars) << "the loss leaves level 1 as it was";

    // A later start of the same store: the map first, level 2 chosen on it, a clear, and the
    // clear popup's close back to the map.
    Restart();
    StartGame();
    ASSERT_TRUE(RunUntil([] { return static_cast<bool>(rt::FindObjectOfType<Director>()); }, 60 * 5));
    TakeTheController();
    ASSERT_TRUE(RunUntil([&] { return CurrentScreen() == "LevelScene" && !Scene::IsPopupOpen(); }));
    Frames(30);
    ExpectEgg(0, Look::Cleared, Stored(0).starCount);
    ExpectEgg(1, Look::Open, -1);
    rt::Ref<LevelHandler> egg = Egg(1);
    ASSERT_TRUE(egg);
    TapObject(Scene::FindSceneMember("LevelScene"), rt::RefOf(&egg->gameObject()));
    TapPopupButton("ReadyPopup", "body/card/play");
    ASSERT_TRUE(RunUntil([&] { return CurrentScreen() == "PlayScene"; }));
    screen = PlayScreen();
    ASSERT_TRUE(screen->currentlevel);
    EXPECT_EQ(screen->currentlevel->levelNumber, 1);
    PlayLevel(false);
    TapPopupButton("ClearPopup", "body/btnClose");
    ASSERT_TRUE(RunUntil([&] { return CurrentScreen() == "LevelScene" && !Scene::IsPopupOpen(); }));
    Frames(30);
    ExpectEgg(1, Look::Cleared, clearStars);
    ExpectEgg(2, Look::Open, -1);
    EXPECT_TRUE(Stored(1).isClear);
    EXPECT_EQ(Stored(1).tryCount, 2);
    EXPECT_FALSE(Stored(2).locked);

    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

}  // namespace
