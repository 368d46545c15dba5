// The game's real first engine scene in a test process: what it holds, the order it wakes in,
// a clean start with every service, the tester switch and the automation placeholder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameParts.h"
#include "core/Profile.h"
#include "runtime/render/Camera.h"
#include "runtime/store/Resources.h"
#include "services/AdManager.h"
#include "services/LogEventManager.h"
#include "services/RemoteConfigManager.h"
#include "game/FirstScene.h"
#include "game/Game.h"
#include "tools/automation/Server.h"
#include "support/StartupTestKit.h"
#include "ui/GlimUIManager.h"

namespace {

using namespace startup_test;

// Starts the game's first scene inside the test process and checks its objects, their order and
// the state a start leaves behind. LoadFirstScene registers the game and loads the scene at once,
// so a test can look at the result directly and use Frames to let it run on. Store, log switch,
// registered parts and scene list belong to the whole process, so tests that start twice call
// ResetProcess in between. Tester mode and server settings are set before the load, because the
// start acts on them.
class FirstSceneTest : public StartupTest {
protected:
    // Registration has to come first, since the scene is then loaded by its name. A failing
    // ASSERT_TRUE ends only this helper, and the calling test goes on.
    void LoadFirstScene(bool debugLog = true) {
        Game::Options options;
        options.debugLog = debugLog;
        Game::Register(options);
        ASSERT_TRUE(rt::SceneManager::LoadSceneNow(FirstScene::NAME));
    }
    // Gives the first root whose name contains the word, or an empty reference when there is none.
    static rt::Ref<rt::GameObject> RootContaining(rt::Scene& scene, const std::string& word) {
        for (const auto& r : scene.GetRootGameObjects())
            if (r && r->name().find(word) != std::string::npos) return r;
        return {};
    }
    // An empty root gives an empty list, so a missing root shows up as a failed comparison and not
    // as a crash.
    static std::vector<std::string> ChildNames(const rt::Ref<rt::GameObject>& root) {
        std::vector<std::string> out;
        if (root)
            for (const auto& c : root->children())
                if (c) out.push_back(c->name());
        return out;
    }
};

TEST_F(FirstSceneTest, HoldsTheHolderTheServicesTheRootsAndTheDirector) {
    LoadFirstScene();
    rt::Scene* scene = rt::SceneManager::GetSceneByName(FirstScene::NAME);
    ASSERT_TRUE(scene);
    std::vector<std::string> roots;
    for (const auto& r : scene->GetRootGameObjects()) roots.push_back(r->name());
    // The catalogue holder is the first root, so it wakes before everything else.
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.front(), "TillmoorContext");
    for (const char* name : {"GameScene", "PopupWnd", "UIOverlay", "Director", "Main Camera"})
        EXPECT_NE(std::find(roots.begin(), roots.end(), name), roots.end()) << name;

    EXPECT_TRUE(API::Ads::AdManager::Ins);
    EXPECT_TRUE(rt::FindObjectOfType<API::LogEvent::LogEventManager>());
    EXPECT_TRUE(rt::FindObjectOfType<API::RemoteConfig::RemoteConfigManager>());
    EXPECT_TRUE(rt::FindObjectOfType<GlimUIManager>());
    EXPECT_TRUE(rt::Camera::main());

    auto director = rt::FindObjectOfType<Director>();
    ASSERT_TRUE(director);
    EXPECT_TRUE(director->GetComponent<TextMeshEx>());
    // The static member must point to the component of the director in this scene, because code
    // elsewhere can reach it without a director at hand.
    EXPECT_EQ(Director::textMeshEx, director->GetComponent<TextMeshEx>());

    // Each of the two screens needs a camera and a curtain of its own; the screen's name is added
    // to the message to tell which one failed.
    for (const char* screen : {"PlayScene", "LevelScene"}) {
        auto member = Scene::FindSceneMember(screen);
        ASSERT_TRUE(member) << screen;
        EXPECT_TRUE(Scene::GetCamera(member)) << screen;
        EXPECT_TRUE(Scene::GetCurtain(member)) << screen;
    }
}

TEST_F(FirstSceneTest, TheWalletIsLoadedBeforeTheDirectorMigratesTheCoins) {
    // Read from the catalogue before the start, so the test follows the data instead of fixing a
    // number. The first inventory item is taken to be the coin.
    const int32_t catalogueCoins = TillmoorContext::LoadCatalogue("Catalogue").inventoryItems.front()->count;
    LoadFirstScene();
    // A fresh install qualifies for the coin migration: the starting coins are multiplied once.
    EXPECT_EQ(rt::Store::GetInt("CoinDataMigration"), 1);
    // A catalogue count of 20 would give 200. If the migration ran before the wallet was loaded,
    // there would be no starting coins to multiply and the factor would be missing.
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("coin"), catalogueCoins * 10);
}

TEST_F(FirstSceneTest, StartsAndRunsWithoutAnyError) {
    std::vector<std::string> errors;
    // Added before the load, so that errors logged while objects wake are caught too. The sink
    // refers to the local errors list and must be removed before the test returns.
    int sink = rt::Log::AddSink([&](const rt::LogLine& l) {
        if (l.level == rt::LogLevel::Error) errors.push_back(l.text);
    });
    LoadFirstScene();
    Frames(120);
    // A pause followed by a resume runs what the services do on both, and the frames after it give
    // late errors time to appear.
    rt::Engine::Pause(true);
    rt::Engine::Pause(false);
    Frames(5);
    rt::Log::RemoveSink(sink);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_EQ(Scene::CurrentScene()->name(), "PlayScene");
}

TEST_F(FirstSceneTest, TheGamesLogIsOffAfterTheAnalyticsManagerWakesUnlessAsked) {
    LoadFirstScene(false);
    EXPECT_FALSE(rt::Log::Enabled());
    // The second start in this test needs both the engine and the process state cleared, or the
    // first start's option would still be in force.
    rt::Engine::Reset();
    ResetProcess();
    // Switched on by hand, because the first half left the log off; the start that follows must
    // not turn it off.
    rt::Log::SetEnabled(true);
    LoadFirstScene(true);
    EXPECT_TRUE(rt::Log::Enabled());
}

TEST_F(FirstSceneTest, TesterModeSetsTheTesterBitAndKeepsTheOthers) {
    Game::EnableTesterMode();
    // With nothing stored, the default level is the starting point, and the tester bit is added to
    // it.
    EXPECT_EQ(rt::Store::GetInt("Profile.userLv"), Vornhale::Profile::DEFAULT_USER_LV | Vornhale::Profile::AD_TEST);
    rt::Store::SetInt("Profile.userLv", Vornhale::Profile::ENABLE_CHEAT | Vornhale::Profile::F_TWO);
    Game::EnableTesterMode();
    // The stored level is a set of bits, so the mode may only add its own. Storing AD_TEST alone
    // would take the cheat flag away.
    EXPECT_EQ(rt::Store::GetInt("Profile.userLv"),
              Vornhale::Profile::ENABLE_CHEAT | Vornhale::Profile::F_TWO | Vornhale::Profile::AD_TEST);
    Crash();  // stored at once
    EXPECT_TRUE(rt::Store::GetInt("Profile.userLv") & Vornhale::Profile::AD_TEST);
}

TEST_F(FirstSceneTest, TheRootsHoldTheRegisteredPartsInRegistrationOrder) {
    LoadFirstScene();
    rt::Scene* scene = rt::SceneManager::GetSceneByName(FirstScene::NAME);
    ASSERT_TRUE(scene);
    std::vector<std::string> roots;
    for (const auto& r : scene->GetRootGameObjects()) roots.push_back(r->name());
    // The services persist across scene changes, so they are no roots of the scene.
    EXPECT_EQ(roots, (std::vector<std::string>{"TillmoorContext", "Main Camera", "GameScene", "PopupWnd", "UIOverlay",
                                               "Director"}));
    // Of these seven parts only the first two are roots of the scene; the other five are the
    // services that persist.
    EXPECT_EQ(GameParts::ObjectNames(GameParts::Place::BeforeRoots),
              (std::vector<std::string>{"TillmoorContext", "Main Camera", "LogEventManager", "RemoteConfigManager",
                                        "AdManager", "GlimUIManager", "ShopManager"}));
    // The map overlay is placed after the roots, so that it can build under "UIOverlay".
    EXPECT_EQ(GameParts::ObjectNames(GameParts::Place::AfterRoots), (std::vector<std::string>{"Director", "SettingOverlay"}));
    EXPECT_EQ(GameParts::ScreenNames(), (std::vector<std::string>{"LevelScene", "PlayScene", "ChallengeScene", "ChallengePlayScene"}));
    // The screens hang under GameScene in the order they were registered.
    EXPECT_EQ(ChildNames(RootContaining(*scene, "GameScene")), GameParts::ScreenNames());
    EXPECT_TRUE(rt::Templates::Has("messageBlock")) << "the scene area's template";
}

TEST_F(FirstSceneTest, TesterModeMakesTheAutomationPlaceholderThroughTheProfilesFactory) {
    QTR::Server::SetSettingsForTests({.port = 0, .limits = {}});  // any free port: 14813 belongs to the binary's tests
    // Has to happen before the scene is loaded, because the server object is made during the
    // start.
    Game::EnableTesterMode();
    LoadFirstScene();
    EXPECT_TRUE(Vornhale::Profile::IsAdTest());
    auto server = rt::GameObject::Find("AppiumServer");
    ASSERT_TRUE(server);
    auto component = server->GetComponent<QTR::Server>();
    ASSERT_TRUE(component);
    EXPECT_EQ(component->fullTypeName(), "QTR.Server");
}

TEST_F(FirstSceneTest, AProcessResetForgetsTheRegisteredParts) {
    LoadFirstScene();
    ResetProcess();
    // The parts are registered again at each start, so leftovers would appear twice after the next
    // one.
    EXPECT_TRUE(GameParts::ScreenNames().empty());
    EXPECT_TRUE(GameParts::ObjectNames(GameParts::Place::BeforeRoots).empty());
    EXPECT_FALSE(rt::Templates::Has("messageBlock"));
    EXPECT_TRUE(rt::SceneManager::Registered().empty());
}

// A process reset forgets everything a start leaves behind: a second start in the same process,
// on a fresh store, runs the start-up the first one ran, line for line.
TEST_F(FirstSceneTest, AStartAfterAProcessResetRunsLikeTheFirst) {
    // Runs one complete start on an empty store, returns its log lines and leaves the process
    // ready for the next run.
    auto start = [this] {
        rt::Store::OpenMemory();
        // One device id for both, or each install draws its own data set.
        rt::Store::SetString("DeviceUniqueId", "0f6c1c5e-2d0a-4c38-9a57-5b9a3e1d7c42_GUID");
        rt::LogCapture log;
        LoadFirstScene();
        Frames(90);
        std::vector<std::string> lines = log.texts();
        // Everything from the marker on is cut, so "Data.Root Loading done - 12" is compared as
        // "Data.Root".
        for (auto& line : lines)  // measured load times differ from run to run
            if (auto at = line.find(" Loading done - "); at != std::string::npos) line.resize(at);
        // The lines were copied above, so whatever pausing and quitting log is not part of the
        // comparison.
        rt::Engine::Pause(true);
        rt::Engine::Quit();
        ResetProcess();
        // The log switch is shared by the process; it is turned on again so that the next run can
        // be captured as well.
        rt::Log::SetEnabled(true);
        return lines;
    };
    const auto first = start();
    const auto second = start();
    // Guards the comparison itself: two starts that logged nothing would also be equal.
    ASSERT_GT(first.size(), 10u);
    EXPECT_EQ(second.size(), first.size());
    // The sizes may differ, as the check above does not stop the test, so the loop stays within
    // the shorter list and can still show where the runs part.
    for (size_t i = 0; i < std::min(first.size(), second.size()); ++i)
        if (first[i] != second[i]) {
            ADD_FAILURE() << "line " << i << " of the second start: " << second[i] << "\nthe first's: " << first[i]
                          << "\nthe first's from there: "
                          << ::testing::PrintToString(std::vector<std::string>(first.begin() + i, first.end()));
            // One extra or missing line shifts all that follow, so only the first difference is
            // worth reporting.
            break;
        }
}

}  // namespace
