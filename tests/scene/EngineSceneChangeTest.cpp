// The engine-scene change, frame by frame. The checks hold whichever of tweens and waiting
// routines runs first in a frame: they read the progress ramp and the end state, not the frame
// a single step lands in.
#include <gmock/gmock.h>

#include "SceneTestKit.h"
#include "pool/VHPool.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/store/Resources.h"
#include "util/TaskManager.h"

using namespace scene_test;

namespace {

// Replaces one whole engine scene with another and follows the change frame by frame. SetUp builds
// the starting scene with member A on show and registers Second, which holds member C, and Loading
// as targets. The tests then start a change, step frames and watch three things: the loading
// progress, which engine scenes are loaded, and the timeline of enter, leave and log entries.
// Registries, the pool and the resource roots are shared by the whole process, so TearDown puts
// them back.
class EngineSceneChangeTest : public SceneTest {
protected:
    std::vector<std::string> savedRoots;
    void SetUp() override {
        SceneTest::SetUp();
        savedRoots = rt::Resources::Roots();
        rt::Resources::SetRoots({});
        VHPool::Reset();
        // The pool test asks for an item by this name, so a template for it must be registered
        // first.
        rt::Templates::Register("bubble", [] { return rt::GameObject::Create("bubble"); });
        LoadScreens(Standard());
        Layout second;
        second.scenes = {{"C", 1}};
        // The layout is copied into the builder because it runs when the scene loads, long after
        // this local variable is gone.
        rt::SceneManager::Register("Second", [second] {
            auto scenes = rt::GameObject::Create("GameScene");
            for (const auto& m : second.scenes) MakeMember(scenes, m, Kind::Scene, second);
            rt::GameObject::Create("PopupWnd");
            rt::GameObject::Create("UIOverlay");
        });
        rt::SceneManager::Register("Loading", [] { rt::GameObject::Create("LoadingScreen"); });
        Scene::ChangeTo("A");
        Frames(20);
        // Entering A writes to the timeline too; clearing it leaves only what the test itself
        // causes.
        Timeline().clear();
    }
    void TearDown() override {
        VHPool::Reset();
        rt::Templates::Clear();
        rt::Resources::SetRoots(savedRoots);
        SceneTest::TearDown();
    }
    static std::string Active() {
        auto* s = rt::SceneManager::GetActiveScene();
        return s ? s->name() : "";
    }
    static bool Loaded(const char* name) {
        auto* s = rt::SceneManager::GetSceneByName(name);
        // A name with no scene behind it counts as not loaded, so this can be polled before the
        // scene exists.
        return s && s->isLoaded();
    }
};

TEST_F(EngineSceneChangeTest, DirectChangeHoldsActivationKeepsSurvivorsAndClearsThePool) {
    auto keeper = rt::GameObject::Create("Keeper");
    rt::DontDestroyOnLoad(keeper);
    auto pooled = VHPool::GetItem("bubble");
    ASSERT_TRUE(pooled);
    ASSERT_EQ(VHPool::Count("bubble"), 1u);
    // Kept so that the handle can be tested after the change: it turns false once the old scene's
    // objects are destroyed.
    auto oldMember = Scene::FindSceneMember("A");

    // 0.6 s change time: the load lasts at least 0.9 * 1.2 s.
    Scene::ChangeEngineScene("Second", "C", rt::Value("hi"), "PASS");
    std::vector<float> progress;
    int allowed = -1, activated = -1;
    // The bound of 200 frames ends a change that never finishes; the checks after the loop then
    // fail instead of hanging.
    for (int f = 1; f <= 200 && Scene::CurrentScene() != Scene::FindSceneMember("C"); ++f) {
        Frames(1);
        progress.push_back(Scene::LoadingProgress());
        // Progress reaching exactly 1 marks the frame from which the new scene may activate.
        if (allowed < 0 && Scene::LoadingProgress() == 1.0f) allowed = f;
        if (activated < 0 && Loaded("Second")) activated = f;
        if (allowed < 0) {
            EXPECT_FALSE(Loaded("Second")) << f;  // held while the ramp runs
        }
    }
    ASSERT_GT(allowed, 0);
    // 1.08 s x 60 is 64.8 frames; the range of 64 to 67 leaves room for the order in which tweens
    // and routines run.
    EXPECT_GE(allowed, 64);  // 0.9 * 1.2 s at 60 frames a second
    EXPECT_LE(allowed, 67);
    EXPECT_GT(activated, allowed);
    EXPECT_LE(activated, allowed + 2);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Index 30 is the 31st frame. The ramp climbs by 1 / 1.08 a second, so 0.5 s gives about
    // 0.463; the tolerance of 0.03 is just under two frames of climb.
    EXPECT_NEAR(progress[30], 30 / 60.0f / 1.2f * 1.11111f, 0.03f);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);

    EXPECT_EQ(Active(), "Second");
    EXPECT_FALSE(Loaded("Screens"));
    EXPECT_TRUE(keeper);
    // The pooled object was not marked to survive, so both the handle and the pool's count must
    // drop; a count left at 1 would offer a destroyed object for reuse.
    EXPECT_FALSE(pooled);
    EXPECT_EQ(VHPool::Count("bubble"), 0u);
    EXPECT_FALSE(oldMember);
    EXPECT_EQ(Scene::CurrentScene(), Scene::FindSceneMember("C"));
    EXPECT_NE(FrameOf("A.OnLeaveScene"), -1);
    EXPECT_NE(FrameOf("C.OnEnterScene(hi)"), -1);
    // The two checks above show that both entries exist; this one fixes their order, leave before
    // enter.
    EXPECT_THAT(Texts({"A.OnLeave", "C.OnEnter"}), ::testing::ElementsAre("A.OnLeaveScene", "C.OnEnterScene(hi)"));
}

TEST_F(EngineSceneChangeTest, ThroughTheLoadingScene) {
    Scene::ChangeEngineScene("Second", "C", {}, "Loading");
    int loadingActive = -1, leave = -1;
    // Stops as soon as C exists, which is earlier than C being the current scene; the 60 frames
    // after the loop let the change finish.
    for (int f = 1; f <= 300 && !Scene::FindSceneMember("C"); ++f) {
        Frames(1);
        if (loadingActive < 0 && Active() == "Loading") loadingActive = f;
    }
    leave = FrameOf("A.OnLeaveScene");
    Frames(60);
    ASSERT_GT(loadingActive, 0);
    EXPECT_NE(leave, -1);
    // The game's engine scene is swapped for the loading scene (the old screen leaves first),
    // then the loading scene for the new one.
    EXPECT_FALSE(Loaded("Screens"));
    EXPECT_FALSE(Loaded("Loading"));
    EXPECT_EQ(Active(), "Second");
    EXPECT_EQ(Scene::CurrentScene(), Scene::FindSceneMember("C"));
    EXPECT_FLOAT_EQ(Scene::LoadingProgress(), 1.0f);
}

TEST_F(EngineSceneChangeTest, MinimumOfZeroLeavesTheProgressAlone) {
    // A full change runs first so that progress already stands at 1, and a load that restarted the
    // ramp would show as a drop.
    Scene::ChangeEngineScene("Second", "C", {}, "PASS");
    Frames(150);
    ASSERT_FLOAT_EQ(Scene::LoadingProgress(), 1.0f);
    // The routine is started directly with a minimum time of 0, which is the case that must not
    // write to the progress.
    auto r = TaskManager::StartRoutine(Scene::LoadAdditiveScene("Loading", 0));
    for (int f = 0; f < 40 && !r.done(); ++f) {
        Frames(1);
        EXPECT_FLOAT_EQ(Scene::LoadingProgress(), 1.0f);
    }
    EXPECT_TRUE(r.done());
    EXPECT_EQ(Active(), "Loading");
    EXPECT_FALSE(Scene::CurrentScene());  // C left through the out-half
}

TEST_F(EngineSceneChangeTest, UnknownEngineSceneIsRefusedByTheRegistry) {
    // One plain unknown name and two shaped like paths: each is looked up as a registered name, so
    // the path to a real scene name does not match either.
    for (const char* name : {"Nowhere", "../Second", "/etc/passwd"}) {
        Timeline().clear();
        Scene::ChangeEngineScene(name, "A", {}, "PASS");
        Frames(5);
        EXPECT_NE(FrameOf(std::string("log:Scene.LoadAdditiveScene : no engine scene named ") + name), -1) << name;
        // A refused change must leave the current engine scene loaded.
        EXPECT_TRUE(Loaded("Screens"));
    }
}

}  // namespace
