// Scene changes through the named transitions, the history, Back and the failure paths.
#include <gmock/gmock.h>

#include <stdexcept>

#include "SceneTestKit.h"
#include "runtime/store/Store.h"

using namespace scene_test;
using ::testing::ElementsAre;

namespace {

// Works with the standard screens and the base fixture's settings: a paying player and the "Delay"
// transition of 0.6 s.
class SceneChangeTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        LoadScreens(Standard());
    }
    // Copies the history into a plain vector so that the matchers can compare it whole. The oldest
    // scene left comes first.
    static std::vector<std::string> History() {
        std::vector<std::string> out;
        for (const auto& n : Scene::History()) out.push_back(n);
        return out;
    }
    // Timeline entries that matter for a change: handler messages and the lock lines.
    static std::vector<Event> ChangeEvents() {
        // Handler messages are matched by their beginning but the lock lines by their full text,
        // so the banner line logged for each change stays out of the comparison.
        std::vector<Event> out;
        for (const auto& e : Timeline())
            if (e.text.rfind("A.", 0) == 0 || e.text.rfind("B.", 0) == 0 || e.text == "log:Scene.Lock" ||
                e.text == "log:Scene.UnLock")
                out.push_back(e);
        return out;
    }
};

TEST_F(SceneChangeTest, FirstChangeEntersItsSceneInsideTheCall) {
    rt::Dict param{{"isEdit", false}, {"addMoveCount", 0}};
    // No scene is current yet, so there is no leaving half to wait for: the entering half begins
    // inside the call, and nothing goes into the history.
    Scene::ChangeTo("A", rt::Value(param));
    // DoDataExchange comes before OnEnterScene, so a screen can rely on its data exchange having
    // run when the parameter arrives.
    EXPECT_THAT(Texts({"A.", "B."}), ElementsAre("A.DoDataExchange", R"(A.OnEnterScene({"isEdit":false,"addMoveCount":0}))"));
    EXPECT_EQ(Scene::CurrentScene(), Scene::FindSceneMember("A"));
    EXPECT_TRUE(Scene::FindSceneMember("A")->activeSelf());
    EXPECT_FALSE(Scene::FindSceneMember("B")->activeSelf());
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(Texts({"log:="}), std::vector<std::string>{"log:=============== [ A ] ==============="});
}

TEST_F(SceneChangeTest, AbsentParameterDeliversTheScenesOwnObject) {
    Scene::ChangeTo("A");
    // Frame 0 means that the message arrived before any frame ran. If it had not arrived at all,
    // FrameOf would return -1.
    EXPECT_EQ(FrameOf("A.OnEnterScene(obj:A)"), 0);
}

// A paying player with the start-up values: "Delay", 0.6 s, so 0.3 s (18 frames) each half, with
// input locked through each half.
TEST_F(SceneChangeTest, TimedChangeWithDelayLocksLeavesEntersAndUnlocksOnTime) {
    Scene::ChangeTo("A");
    // The first entry takes 18 frames. Twenty let it finish and unlock, so the change to B starts
    // cleanly at frame 20.
    Frames(20);
    Timeline().clear();
    Scene::ChangeTo("B", rt::Value("hello"));
    EXPECT_TRUE(Scene::IsLocked());
    EXPECT_TRUE(CurtainOn("A"));
    Frames(40);
    // The change starts at 20, the first half ends at 20 + 18 = 38 and the second at 38 + 18 = 56.
    // Each half takes its own lock, and the unlock and the new lock fall in the same frame, so no
    // frame passes between the halves with input open.
    const std::vector<Event> expected = {
        {20, "log:Scene.Lock"},        {20, "A.OnWillLeaveScene"},     {38, "A.OnLeaveScene"},
        {38, "log:Scene.UnLock"},      {38, "log:Scene.Lock"},         {38, "B.DoDataExchange"},
        {38, "B.OnEnterScene(hello)"}, {56, "B.OnDidEnterScene"},      {56, "log:Scene.UnLock"},
    };
    EXPECT_EQ(ChangeEvents(), expected);
    EXPECT_FALSE(Scene::IsLocked());
    EXPECT_FALSE(CurtainOn("B"));
    EXPECT_FALSE(Scene::FindSceneMember("A")->activeSelf());
    EXPECT_THAT(History(), ElementsAre("A"));
}

// A player who is not paying: "Interstitial", one frame each half, never locked.
TEST_F(SceneChangeTest, InterstitialChangeTakesOneFrameEachHalfWithoutLock) {
    // This overrides the choice of "Delay" made in SetUp: for such a player the change goes
    // through "Interstitial" whatever transition name is set.
    SetRich(false);
    Scene::ChangeTo("A");
    Frames(5);
    Timeline().clear();
    Scene::ChangeTo("B");
    EXPECT_FALSE(Scene::IsLocked());
    Frames(4);
    const std::vector<Event> expected = {
        {5, "A.OnWillLeaveScene"}, {6, "A.OnLeaveScene"}, {6, "B.DoDataExchange"},
        {6, "B.OnEnterScene(obj:B)"}, {7, "B.OnDidEnterScene"},
    };
    EXPECT_EQ(ChangeEvents(), expected);
    EXPECT_TRUE(CurtainOn("A"));  // a left scene keeps its curtain when no lock lifts it
    EXPECT_FALSE(CurtainOn("B"));
    // The registry hands out the base type, so the cast is needed to read the fields. They still
    // hold the state of the last half to run, which was the one entering B.
    auto inter = std::dynamic_pointer_cast<InterstitialTransition>(Scene::FindTransition("Interstitial"));
    ASSERT_TRUE(inter);
    EXPECT_FALSE(inter->needLock);
    EXPECT_EQ(inter->sceneName, "B");
    EXPECT_TRUE(inter->isEnter);
}

TEST_F(SceneChangeTest, DelayOfZeroChangesWithinTheCall) {
    Scene::SetSceneChangeTime(0);
    Scene::ChangeTo("A");
    Scene::ChangeTo("B");
    // Both halves finished without a single frame, so even the last message of the change carries
    // frame 0.
    EXPECT_EQ(FrameOf("B.OnDidEnterScene"), 0);
    EXPECT_EQ(Scene::CurrentScene(), Scene::FindSceneMember("B"));
    // A negative time is stored as 0, so it acts like an immediate change.
    Scene::SetSceneChangeTime(-3);
    EXPECT_EQ(Scene::SceneChangeTime(), 0);
}

TEST_F(SceneChangeTest, HistoryRecordsLeftScenesAndBackDoesNotRecordAgain) {
    Scene::SetSceneChangeTime(0);
    Scene::ChangeTo("A");
    Scene::ChangeTo("B");
    Scene::ChangeTo("A");
    // Only scenes that were left are recorded. The current A is not among them, although its name
    // appears from its first visit.
    EXPECT_THAT(History(), ElementsAre("A", "B"));

    Timeline().clear();
    // Back takes the newest entry, B, off the list and changes to it with the given parameter.
    // Leaving A on the way adds nothing, so only the older A remains.
    EXPECT_TRUE(Scene::Back(rt::Value(7)));
    EXPECT_EQ(Scene::CurrentScene(), Scene::FindSceneMember("B"));
    EXPECT_THAT(Texts({"B.OnEnterScene"}), ElementsAre("B.OnEnterScene(7)"));
    EXPECT_THAT(History(), ElementsAre("A"));
    // The flag is not cleared when the backward change ends. It stays set until the next ChangeTo,
    // as the check near the end shows.
    EXPECT_TRUE(Scene::MoveBackward());

    EXPECT_TRUE(Scene::Back());
    EXPECT_TRUE(History().empty());
    // With an empty history there is nowhere to go, and Back reports that by returning false.
    EXPECT_FALSE(Scene::Back());
    // The next ChangeTo records again.
    Scene::ChangeTo("A");
    EXPECT_FALSE(Scene::MoveBackward());
    EXPECT_THAT(History(), ElementsAre("A"));
}

TEST_F(SceneChangeTest, ChangingToTheCurrentSceneRunsBothHalvesAndRecordsIt) {
    Scene::SetSceneChangeTime(0);
    Scene::ChangeTo("A");
    Timeline().clear();
    // The same object is left and then entered, so the order matters: the leaving half must finish
    // before the entering half, or the scene would end up inactive.
    Scene::ChangeTo("A");
    EXPECT_THAT(Texts({"A."}), ElementsAre("A.OnWillLeaveScene", "A.OnLeaveScene", "A.DoDataExchange",
                                           "A.OnEnterScene(obj:A)", "A.OnDidEnterScene"));
    EXPECT_TRUE(Scene::FindSceneMember("A")->activeSelf());
    EXPECT_THAT(History(), ElementsAre("A"));
}

TEST_F(SceneChangeTest, HistoryKeepsTheLastTenLeftScenes) {
    Scene::SetSceneChangeTime(0);
    Scene::ChangeTo("A");
    // Even steps go to B and odd steps to A, so the scenes left are A, B, A, B and so on, ending
    // with B. With the first pair dropped, the list still begins with A and ends with B.
    for (int i = 0; i < 12; ++i) Scene::ChangeTo(i % 2 ? "A" : "B");
    // Twelve scenes were left, alternately A and B; the two oldest are gone.
    EXPECT_EQ(Scene::History().Count(), 10);
    EXPECT_EQ(Scene::History()[0], "A");
    EXPECT_EQ(Scene::History()[9], "B");
}

TEST_F(SceneChangeTest, UnknownSceneNameIsLoggedAndChangesNothing) {
    Scene::SetSceneChangeTime(0);
    Scene::ChangeTo("A");
    Timeline().clear();
    Scene::ChangeTo("../../etc/passwd");
    // Runs a few frames so that a half started by mistake would have time to show in the timeline.
    Frames(3);
    // The banner line is logged before the name is looked up, so it appears for an unknown name
    // too.
    EXPECT_THAT(Texts(), ElementsAre("log:=============== [ ../../etc/passwd ] ===============",
                                     "log:Scene : no scene named '../../etc/passwd' is registered."));
    EXPECT_EQ(Scene::CurrentScene(), Scene::FindSceneMember("A"));
    EXPECT_TRUE(Scene::FindSceneMember("A")->activeSelf());
    EXPECT_TRUE(Scene::History().empty());
    EXPECT_FALSE(Scene::IsLocked());
}

TEST_F(SceneChangeTest, TransitionNameSelectsARegistryEntryAndRefusesUnknownNames) {
    EXPECT_EQ(Scene::TransitionName(), "Delay");
    rt::LogCapture log;
    Scene::SetTransitionName("Delay");  // the same name: nothing
    Scene::SetTransitionName("Fade");
    Scene::SetTransitionName("Wipe");
    EXPECT_EQ(Scene::TransitionName(), "Fade");
    // Two lines for three calls: choosing the current name is silent, and the refused name is
    // logged but leaves "Fade" in place.
    EXPECT_THAT(log.texts(),
                ElementsAre("New transition name - Fade", "Scene : no transition named 'Wipe' is registered."));
    for (const char* name : {"Fade", "Delay", "Spotlight", "StarSpotlight", "HexagonSpotlight", "Custom", "Interstitial"})
        EXPECT_TRUE(Scene::FindTransition(name)) << name;
}

TEST_F(SceneChangeTest, ConfiguredTransitionStartsAsAFadeOfItsOwn) {
    // Drops the "Delay" that the base fixture chose, so the start value can be seen.
    Scene::Reset();
    EXPECT_EQ(Scene::TransitionName(), "Fade");
    // Sharing the name does not mean sharing the object: the configured transition is separate
    // from the registry's entry, so changing the state of one does not touch the other.
    EXPECT_NE(Scene::CreateTransition("A", true), Scene::FindTransition("Fade"));
}

TEST_F(SceneChangeTest, BoottimeIsWrittenOnceWhenTheFirstSceneHasEntered) {
    // The time counts from the start, not from the change: 30 frames of waiting and 18 for the
    // entering half make 48, or 0.8 s at 60 frames a second.
    Frames(30);
    Scene::ChangeTo("A");
    EXPECT_FALSE(Scene::HasEnteredFirstScene());
    EXPECT_FALSE(rt::Store::HasKey("boottime"));
    Frames(18);
    EXPECT_TRUE(Scene::HasEnteredFirstScene());
    const float boot = rt::Store::GetFloat("boottime");
    EXPECT_NEAR(boot, 48 / 60.0f, 1e-4f);
    Scene::ChangeTo("B");
    Frames(40);
    // The second entry must leave the stored value alone, so the two floats are compared exactly.
    EXPECT_EQ(rt::Store::GetFloat("boottime"), boot);
}

TEST_F(SceneChangeTest, StoreIsSavedWhenASceneIsAboutToEnter) {
    rt::Store::SetString("VICTORY_COUNT", "3");
    // Without a pending change the final check would pass even if nothing were ever saved.
    ASSERT_GT(rt::Store::PendingChanges(), 0u);
    // No frame runs after this, so the save has to happen inside the call.
    Scene::ChangeTo("A");
    EXPECT_EQ(rt::Store::PendingChanges(), 0u);
}

TEST_F(SceneChangeTest, InitCachesMembersDeactivatesThemAndSetsThePopupBaseDepth) {
    // Calls Init directly so that its effects can be seen before any scene is entered. Otherwise
    // ChangeTo runs it on first use.
    ASSERT_TRUE(Scene::Init());
    for (const char* name : {"A", "B"}) EXPECT_FALSE(Scene::FindSceneMember(name)->activeSelf());
    for (const char* name : {"P", "Q", "R"}) EXPECT_FALSE(Scene::FindPopupMember(name)->activeSelf());
    for (const char* name : {"O", "O2"}) EXPECT_FALSE(Scene::FindOverlayMember(name)->activeSelf());
    // Above every scene (1) and overlay (2, 3) camera.
    EXPECT_EQ(Scene::PopupBaseDepth(), 4);
    // The lookup is limited to its own kind of member: P exists, but only as a popup.
    EXPECT_FALSE(Scene::FindSceneMember("P"));
}

// A screen handler that throws ends only its own message: the change goes on, and input is
// unlocked at the end as usual.
class ThrowingEnter : public rt::Component {
    RT_COMPONENT(ThrowingEnter, rt::Component, "Test.ThrowingEnter")
public:
    // The message is found by its name in this table, so the component receives OnEnterScene
    // without implementing the scene interface.
    static void BindHandlers(rt::HandlerTable& h) { h.Add("OnEnterScene", &ThrowingEnter::OnEnterScene); }
    void OnEnterScene(const rt::Value&) { throw std::runtime_error("broken screen"); }
};

// A fixture of its own, because the throwing layout has to be loaded in place of the standard one.
class ThrowingHandlerTest : public SceneTest {};

TEST_F(ThrowingHandlerTest, HandlerThatThrowsDoesNotStopTheChange) {
    Layout l = Standard();
    l.decorate = [](const rt::Ref<rt::GameObject>& m, Kind kind) {
        // The throwing component sits beside B's recorder on the same object, so the recorder can
        // still show which messages came afterwards.
        if (kind == Kind::Scene && m->name() == "B") m->AddComponent<ThrowingEnter>();
    };
    LoadScreens(l);
    Scene::ChangeTo("A");
    Frames(20);
    Scene::ChangeTo("B");
    Frames(40);
    EXPECT_NE(FrameOf("B.OnDidEnterScene"), -1);
    EXPECT_FALSE(Scene::IsLocked());
    EXPECT_EQ(Scene::CurrentScene(), Scene::FindSceneMember("B"));
    EXPECT_FALSE(CurtainOn("B"));
}

}  // namespace

class SceneInitTest : public SceneTest {};

TEST_F(SceneInitTest, MissingPopupRootFailsInitAndChangeToKeepsTheProcessAlive) {
    rt::SceneManager::Register("OnlyScenes", [] {
        // Roots are found by a part of their name, so this longer name still serves as the
        // "GameScene" root. There is deliberately no popup root.
        auto root = rt::GameObject::Create("MyGameSceneRoot");
        auto a = rt::GameObject::Create("A", root);
        a->AddComponent<SceneRecorder>();
    });
    rt::SceneManager::LoadSceneNow("OnlyScenes");
    EXPECT_FALSE(Scene::Init());
    // The scene members were cached before the search for the popup root failed, so the lookup
    // works even though Init returned false.
    EXPECT_TRUE(Scene::FindSceneMember("A"));
    // The capture starts after the direct Init call, so the message it finds must come from
    // ChangeTo trying Init again.
    rt::LogCapture log;
    Scene::ChangeTo("A");
    EXPECT_TRUE(log.Contains("Scene.Init : no active object whose name contains \"PopupWnd\""));
    EXPECT_FALSE(Scene::CurrentScene());
}
