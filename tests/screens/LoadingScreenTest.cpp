/*
 * Runs the loading screen frame by frame and checks its frame-rate target, the rhythm of its dots
 * and the single load of the game scene. SetUp registers both scenes and loads the loading one;
 * the tests then step time with Frames and read the handler's dots and a counter raised by the
 * game scene's builder. Waits are counted at sixty frames a second, so three seconds are 180
 * frames.
 */
#include "screens/LoadingHandler.h"

#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/time/Time.h"
#include "screens/SettingScreens.h"

namespace {

using plk::test::ScreensTest;

class LoadingScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        Screens::RegisterLoadingScene();
        rt::SceneManager::Register(
            "Game",
            [this] {
                ++gameBuilds;
                rt::GameObject::Create("Director");
            },
            1);
        // Deliberately not 60, so the sixty read by the first test has to come from loading the
        // scene.
        rt::Time::SetTargetFrameRate(30);
        ASSERT_TRUE(rt::SceneManager::LoadSceneNow("Loading"));
        handler = LoadingHandler::Ins;
        ASSERT_TRUE(handler);
    }
    int Lit() const {
        int n = 0;
        for (const auto& d : handler->dots) n += d->activeSelf() ? 1 : 0;
        return n;
    }
    static bool GameLoaded() {
        rt::Scene* s = rt::SceneManager::GetSceneByName("Game");
        return s && s->isLoaded();
    }
    int gameBuilds = 0;
    rt::Ref<LoadingHandler> handler;
};

TEST_F(LoadingScreenTest, IsBuildIndexZeroAndAimsAtSixtyFrames) {
    const auto scenes = rt::SceneManager::Registered();
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.front().name, "Loading");
    EXPECT_EQ(scenes.front().buildIndex, 0);
    EXPECT_EQ(rt::Time::targetFrameRate(), 60);
    EXPECT_EQ(handler->dots.size(), 4u);
}

TEST_F(LoadingScreenTest, DotsLightOneByOneThenGoOutEveryPointThreeSeconds) {
    Frames(1);  // the first frame lights the first dot
    const int expected[] = {1, 2, 3, 4, 0, 1, 2};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Lit(), expected[i]);
        Frames(18);  // 0.3 s
    }
}

TEST_F(LoadingScreenTest, LoadsTheGameSceneOnceAfterTheFullWait) {
    Frames(179);  // 2.98 s
    EXPECT_EQ(gameBuilds, 0);
    EXPECT_FALSE(handler->loadRequested());
    Frames(6);
    EXPECT_EQ(gameBuilds, 1);
    EXPECT_TRUE(GameLoaded());
    // A single load: the loading scene is gone with it.
    rt::Scene* loading = rt::SceneManager::GetSceneByName("Loading");
    EXPECT_FALSE(loading && loading->isLoaded());
    // Four seconds, longer than another full wait, so a repeated load would show in the counter.
    Frames(240);
    EXPECT_EQ(gameBuilds, 1);
}

TEST_F(LoadingScreenTest, StartLoadingHidesTheStartPanelAndNeverLoadsTwice) {
    Frames(60);
    handler->gameObject().SendMessage("StartLoading", {}, true);
    EXPECT_FALSE(handler->main->activeSelf());
    // 60 + 170 = 230 frames since the scene began exceed the 180 of a full wait, so a first wait
    // left running would already have built the game.
    Frames(170);  // the wait started over: 2.83 s since the restart
    EXPECT_EQ(gameBuilds, 0);
    Frames(20);
    EXPECT_EQ(gameBuilds, 1);
    Frames(240);
    EXPECT_EQ(gameBuilds, 1);
}

}  // namespace
