// Overlays, the input lock with its indicator, the back key and the typed broadcasts.
#include <gmock/gmock.h>

#include "SceneTestKit.h"
#include "runtime/canvas/Image.h"
#include "scene/IndicatorWithMessage.h"
#include "ui/GlimUIItem.h"
#include "ui/GlimUIManager.h"

using namespace scene_test;
using ::testing::ElementsAre;

namespace {

// A button handler whose click runs as a routine for one second.
class SlowButtonHandler : public rt::Component {
    RT_COMPONENT(SlowButtonHandler, rt::Component, "Test.SlowButtonHandler")
public:
    // The name added here is the string that a button's SendMessageOnClickMethodName must carry
    // for the click to reach CoOnSlowClick.
    static void BindHandlers(rt::HandlerTable& h) { h.Add("CoOnSlowClick", &SlowButtonHandler::CoOnSlowClick); }
    // The wait between the two records keeps the click running for about 60 frames at 1/60 s each,
    // long enough for a test to press a key in the middle of it.
    rt::Task CoOnSlowClick(const rt::Value&) {
        Record("slow start");
        co_await rt::WaitSeconds{1};
        Record("slow end");
    }
};

// A component no screen carries.
class NoScreenHasThis : public rt::Component {
    RT_COMPONENT(NoScreenHasThis, rt::Component, "Test.NoScreenHasThis")
};

// Fixture that starts each test in scene A with an empty timeline and no popup or overlay shown by
// the test yet. BackKeyTest builds on it and adds the hook for the key.
class OverlayLockTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        LoadScreens(Standard());
        // With no change time, the tests can work with scene A straight after ChangeTo, without
        // running frames first.
        Scene::SetSceneChangeTime(0);
        Scene::ChangeTo("A");
        // Entering A leaves records of its own; they are dropped so that the exact lists in the
        // tests hold only what the test itself caused.
        Timeline().clear();
    }
};

TEST_F(OverlayLockTest, OverlayEntersWithItsCurtainOffAndLeavesWithItOn) {
    Scene::ShowOverlay("O", rt::Value("settings"));
    // DoDataExchange comes before the enter call, and the value given to ShowOverlay arrives as
    // its parameter. The dot in the filter keeps the records of O2 out.
    EXPECT_THAT(Texts({"O."}), ElementsAre("O.DoDataExchange", "O.OnEnterUIOveray(settings)"));
    EXPECT_TRUE(Scene::FindOverlayMember("O")->activeSelf());
    EXPECT_FALSE(CurtainOn("O"));

    // A popup covers the open overlay; closing it uncovers it.
    Scene::ShowPopup("P");
    // The overlay stays active under the popup; only its curtain changes.
    EXPECT_TRUE(CurtainOn("O"));
    Scene::ClosePopup("P");
    EXPECT_FALSE(CurtainOn("O"));

    Timeline().clear();
    Scene::CloseOverlay("O");
    EXPECT_THAT(Texts({"O."}), ElementsAre("O.OnLeaveUIOveray"));
    EXPECT_FALSE(Scene::FindOverlayMember("O")->activeSelf());
    EXPECT_TRUE(CurtainOn("O"));
    // Shown without a parameter, the overlay receives its own object, recorded as obj:O. The
    // narrower filter looks at the enter call alone, so this step says nothing about a second
    // DoDataExchange.
    Scene::ShowOverlay("O");
    EXPECT_THAT(Texts({"O.OnEnter"}), ElementsAre("O.OnEnterUIOveray(obj:O)"));
}

TEST_F(OverlayLockTest, UnknownOverlayIsLoggedAndChangesNothing) {
    Scene::ShowOverlay("Nope");
    Scene::CloseOverlay("Nope");
    // Texts without a filter gives the whole timeline, so one log line for each call also proves
    // that no screen was entered, left or curtained with a record.
    EXPECT_THAT(Texts(), ElementsAre("log:Scene : no overlay named 'Nope' is registered.",
                                     "log:Scene : no overlay named 'Nope' is registered."));
}

TEST_F(OverlayLockTest, LockCoversTheTopPopupOrElseTheSceneAndActiveOverlays) {
    Scene::ShowOverlay("O");
    // No popup is open here, so the lock falls on the scene and on the active overlay together.
    Scene::Lock();
    EXPECT_TRUE(Scene::IsLocked());
    EXPECT_TRUE(CurtainOn("A"));
    EXPECT_TRUE(CurtainOn("O"));
    // A lock without a message shows no indicator. The check holds both when none has been created
    // and when one exists but is inactive.
    EXPECT_FALSE(IndicatorWithMessage::instance() && IndicatorWithMessage::instance()->gameObject().activeSelf());
    Scene::Lock();
    Scene::Unlock();  // one unlock ends any number of locks
    EXPECT_FALSE(Scene::IsLocked());
    EXPECT_FALSE(CurtainOn("A"));
    EXPECT_FALSE(CurtainOn("O"));

    Scene::ShowPopup("P");
    // Nothing is locked at this point. The extra unlock is still logged, but it leaves the open
    // popup without a curtain.
    Scene::Unlock();
    EXPECT_FALSE(CurtainOn("P"));
    Scene::Lock();
    EXPECT_TRUE(CurtainOn("P"));
    Scene::Unlock();
    EXPECT_FALSE(CurtainOn("P"));
    EXPECT_TRUE(CurtainOn("A"));  // the popup still covers the scene
    // Six calls give six entries in call order: the repeated lock and the unlock without a lock
    // are logged like the others.
    EXPECT_THAT(Texts({"log:Scene."}), ElementsAre("log:Scene.Lock", "log:Scene.Lock", "log:Scene.UnLock",
                                                   "log:Scene.UnLock", "log:Scene.Lock", "log:Scene.UnLock"));
}

TEST_F(OverlayLockTest, LockWithAMessageShowsTheIndicatorUntilUnlock) {
    Scene::Lock("loading");
    auto ind = IndicatorWithMessage::instance();
    ASSERT_TRUE(ind);
    EXPECT_EQ(ind->gameObject().name(), "__IndicatorWithMessage__");
    EXPECT_TRUE(ind->gameObject().activeSelf());
    EXPECT_EQ(ind->Text(), "loading");
    EXPECT_TRUE(IndicatorWithMessage::IsNativeIndicatorRunning());
    // Locking with true while already locked replaces the earlier message with the default text.
    Scene::Lock(true);
    EXPECT_EQ(ind->Text(), "Loading...");
    EXPECT_EQ(IndicatorWithMessage::instance(), ind);  // the same indicator
    Scene::Unlock();
    EXPECT_FALSE(ind->gameObject().activeSelf());
    EXPECT_FALSE(IndicatorWithMessage::IsNativeIndicatorRunning());
}

TEST_F(OverlayLockTest, IndicatorHideWithoutShowCreatesItHidden) {
    // No Show comes first, so Hide itself has to build the object whose parts are checked below.
    IndicatorWithMessage::Hide();
    ASSERT_TRUE(IndicatorWithMessage::instance());
    EXPECT_FALSE(IndicatorWithMessage::instance()->gameObject().activeSelf());
    auto& go = IndicatorWithMessage::instance()->gameObject();
    ASSERT_TRUE(go.GetComponent<rt::Canvas>());
    EXPECT_EQ(go.GetComponent<rt::Canvas>()->renderMode(), rt::RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(go.FindChild("Panel")->GetComponent<rt::Image>()->color(), (rt::Color{0, 0, 0, 0.8f}));
    auto text = go.FindChild("Panel/Text")->GetComponent<rt::Text>();
    ASSERT_TRUE(text);
    // The message field must point at the text component under the panel, since that is the text
    // the player sees.
    EXPECT_EQ(IndicatorWithMessage::instance()->message, text);
    EXPECT_EQ(text->font(), "SystemFont");
    EXPECT_EQ(text->alignment(), rt::TextAnchor::MiddleCenter);
    EXPECT_TRUE(text->resizeTextForBestFit());
    // Best fit scales the text to its rectangle, and this limit stops it growing past size 30.
    EXPECT_EQ(text->resizeTextMaxSize(), 30);
    EXPECT_EQ(text->color(), rt::Color::White());
}

// --- back key --------------------------------------------------------------------------------

class BackKeyTest : public OverlayLockTest {
protected:
    void SetUp() override {
        OverlayLockTest::SetUp();
        Scene::SetEnableAndroidEscapeEvent(true);
        Scene::SetEnableAndroidEscapeEvent(true);  // hooked once only
    }
    // Frames at which the scene heard "OnEscape".
    static std::vector<int> EscapeFrames(const std::string& who) {
        std::vector<int> out;
        // The whole text must match, and the frames come out in timeline order, so a list such as
        // 71, 131 checks both the number of deliveries and their times.
        for (const auto& e : Timeline())
            if (e.text == who + ".OnEscape") out.push_back(e.frame);
        return out;
    }
};

TEST_F(BackKeyTest, PressesWithinASecondOfTheLastHandledOneAreDropped) {
    auto& in = rt::ScriptedInput::Get();
    // Escape goes up on the frame after each press starts.
    in.BackKey(70);   // after a quiet second: handled (up at 71)
    in.BackKey(100);  // half a second later: dropped
    // The dropped press does not restart the second: its release at 101 is only 30 frames before
    // 131, while the handled one at 71 is 60 frames before.
    in.BackKey(130);  // a second after the handled one: handled (up at 131)
    Frames(140);
    EXPECT_THAT(EscapeFrames("A"), ElementsAre(71, 131));
}

TEST_F(BackKeyTest, BackKeyGoesToTheTopPopupAndIsIgnoredWhileLocked) {
    auto& in = rt::ScriptedInput::Get();
    // Runs past the first second, so that the press below is ignored because of the lock and not
    // because of the time limit.
    Frames(70);
    Scene::ShowPopup("P");
    Scene::Lock();
    in.BackKey(rt::ScriptedInput::NextFrame());
    Frames(3);
    EXPECT_TRUE(EscapeFrames("P").empty());
    Scene::Unlock();
    // This press comes only a few frames after the ignored one and is still handled, so a press
    // made under the lock does not start a new second of waiting.
    in.BackKey(rt::ScriptedInput::NextFrame());
    Frames(3);
    EXPECT_EQ(EscapeFrames("P").size(), 1u);
    EXPECT_TRUE(EscapeFrames("A").empty());
}

// While a button's routine handler runs, the dispatcher raises no input update: the back key is
// not polled, so a press then is lost, and its time is not counted either.
TEST_F(BackKeyTest, BackKeyIsNotPolledWhileAButtonRoutineRuns) {
    auto& in = rt::ScriptedInput::Get();
    auto scene = Scene::FindSceneMember("A");
    auto button = rt::GameObject::Create("button", scene);
    auto item = button->AddComponent<GlimUIItem>();
    item->sendMessageTarget = scene;
    // The handler sits on the scene object, which is also the message target, while the button is
    // a child of it.
    item->sendMessageTargetComponent = scene->AddComponent<SlowButtonHandler>();
    item->SendMessageOnClickMethodName = "CoOnSlowClick";
    Frames(70);
    item->SimulateClick();
    // Without a running click routine the checks below would prove nothing, so the test stops here
    // if it has not started.
    ASSERT_TRUE(GlimUIItem::IsExcuteButton());
    const float passBefore = Scene::PassTime();
    // The press falls ten frames into a routine of about 60, well inside the 40 frames run next.
    in.BackKey(rt::ScriptedInput::NextFrame() + 10);
    Frames(40);
    EXPECT_TRUE(EscapeFrames("A").empty());
    // Exact equality is right for this float: no time at all may be added while the routine runs.
    EXPECT_EQ(Scene::PassTime(), passBefore);
    // Together with the 40 frames above this makes 65, just past the one second the routine waits.
    Frames(25);
    ASSERT_FALSE(GlimUIItem::IsExcuteButton());
    EXPECT_NE(FrameOf("slow end"), -1);
    EXPECT_TRUE(EscapeFrames("A").empty());  // not remembered
    const int press = rt::ScriptedInput::NextFrame();
    in.BackKey(press);
    Frames(3);
    // Only the new press is heard, one frame after it starts, because Escape goes up on the
    // following frame.
    EXPECT_THAT(EscapeFrames("A"), ElementsAre(press + 1));
}

TEST_F(BackKeyTest, NothingHooksTheKeyWhenSwitchedOff) {
    // Undoes the hook made in SetUp. The press at frame 70 is the same one that is handled at 71
    // when the hook is in place.
    Scene::SetEnableAndroidEscapeEvent(false);
    rt::ScriptedInput::Get().BackKey(70);
    Frames(75);
    EXPECT_TRUE(EscapeFrames("A").empty());
    EXPECT_FALSE(Scene::EnableAndroidEscapeEvent());
}

TEST_F(BackKeyTest, EscapeWithNeitherPopupNorSceneWarns) {
    // Takes away the current scene that SetUp entered. The log capture starts afterwards, so it
    // holds only what Escape writes.
    Scene::Reset();
    rt::LogCapture log;
    Scene::Escape();
    EXPECT_THAT(log.texts(), ElementsAre("Escape : Does not response any scene or popup."));
}

// --- broadcasts and queries --------------------------------------------------------------------

TEST_F(OverlayLockTest, TypedBroadcastReachesOpenScreensWithThatHandlerType) {
    Scene::ShowOverlay("O");
    Scene::ShowPopup("P");
    // The closed screens O2 and Q are named in the filter below so that a delivery to them would
    // fail the test. The open ones hear the message in the order scene, popup, overlay.
    EXPECT_TRUE(Scene::SendMessage<IHandlerBase>("Refresh", rt::Value(3)));
    EXPECT_THAT(Texts({"A.Refresh", "P.Refresh", "O.Refresh", "O2.Refresh", "Q.Refresh"}),
                ElementsAre("A.Refresh(3)", "P.Refresh(3)", "O.Refresh(3)"));
    Timeline().clear();
    // Scene and popup lack this handler type, so only the overlay is reached.
    EXPECT_TRUE(Scene::SendMessage<IUIOverlay>("Refresh", rt::Value(4)));
    EXPECT_THAT(Texts({"A.", "P.", "O."}), ElementsAre("O.Refresh(4)"));
    EXPECT_FALSE(Scene::SendMessage<NoScreenHasThis>("Refresh"));
}

TEST_F(OverlayLockTest, TypedBroadcastCountsAnInactiveCurrentSceneWithoutDeliveringToIt) {
    Scene::FindSceneMember("A")->SetActive(false);
    // The result tells that a screen with the handler type was found, not that the message was
    // delivered: here it is true although A records nothing.
    EXPECT_TRUE(Scene::SendMessage<IGameScene>("Refresh"));
    EXPECT_TRUE(Texts({"A.Refresh"}).empty());
}

}  // namespace
