// The popup stack: show and close within the call, depths and curtains, the follow-up queue,
// refused closes and the recovery of a popup shown again while it closes.
#include <gmock/gmock.h>

#include "SceneTestKit.h"
#include "scene/PopupAnimation.h"

using namespace scene_test;
using ::testing::ElementsAre;

namespace {

// Fixture with scene A current and overlay O open, so that a test can see both covered and
// uncovered as popups come and go. O2 stays closed. Tests on P and Q need no frames, while those
// on R must run frames to let its movements end.
class PopupTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Layout l = Standard();
        // P slides: a close movement upwards over 0.3 s; its show keeps the defaults (0.7 s).
        l.decorate = [](const rt::Ref<rt::GameObject>& m, Kind kind) {
            // The function is called for members of other kinds too. Only the popup named R gets a
            // PopupAnimation; P and Q go without one.
            if (kind != Kind::Popup || m->name() != "R") return;
            auto panel = rt::GameObject::Create("panel", m);
            auto anim = m->AddComponent<PopupAnimation>();
            anim->target = panel;
            // With a direction set, the close takes 0.3 s, which leaves tests some 18 frames in
            // which to act while R is closing.
            anim->closeDirection = DIRECTION::UP;
        };
        // The decorate function has to be in the layout before this call, which builds the screens
        // from it.
        LoadScreens(l);
        Scene::SetSceneChangeTime(0);
        Scene::ChangeTo("A");
        Scene::ShowOverlay("O");
        Timeline().clear();
    }
    // The name is captured by value because the callback runs long after this function has
    // returned. A close without a result is recorded as null.
    static Scene::Callback Recording(const std::string& who) {
        return [who](const rt::Value& r) { Record(who + ".callback(" + Show(r) + ")"); };
    }
    // Leaves out the records of the scene and the overlays, so that the lists show the order of
    // popup calls and manager logs alone.
    static std::vector<std::string> PopupTexts() { return Texts({"P.", "Q.", "R.", "log:>", "log:<", "log:RunCallBack", "log:Scene.ClosePopup"}); }
    static float Depth(const char* popup) { return Scene::GetCamera(Scene::FindPopupMember(popup))->depth(); }
};

TEST_F(PopupTest, PopupWithoutAnimationIsShownAndClosedWithinTheCall) {
    // Curtain records are switched on for the show only; the exact list for the close further down
    // therefore has no curtain entries.
    RecorderBase::recordCurtains = true;
    EXPECT_TRUE(Scene::ShowPopup("P", rt::Value("p"), Recording("P")));
    EXPECT_THAT(Texts({"A.OnCurtain", "O.OnCurtain", "O2.OnCurtain"}),
                ElementsAre("A.OnCurtainActive(True)", "O.OnCurtainActive(True)"));  // inactive overlays are left alone
    RecorderBase::recordCurtains = false;
    // The popup's curtain goes off between OnEnterPopup and OnDidEnterPopup, so a popup is already
    // uncovered when it hears that its show has ended.
    EXPECT_THAT(PopupTexts(), ElementsAre("log:>>>>>>>>>>>>>>> [ P ]", "P.DoDataExchange", "P.OnEnterPopup(p)",
                                          "P.OnCurtainActive(False)", "P.OnDidEnterPopup"));
    EXPECT_EQ(Scene::CurrentPopup(), Scene::FindPopupMember("P"));
    EXPECT_EQ(Depth("P"), Scene::PopupBaseDepth());
    EXPECT_TRUE(CurtainOn("A"));
    EXPECT_TRUE(CurtainOn("O"));
    EXPECT_FALSE(CurtainOn("P"));
    EXPECT_TRUE(Scene::IsPopupOpen("P"));

    Timeline().clear();
    // The enum result is recorded by its number. The popup hears both leave calls before the
    // callback receives the result.
    EXPECT_TRUE(Scene::ClosePopup("P", rt::Value::Enum("PopupResult", 2)));
    EXPECT_THAT(PopupTexts(), ElementsAre("log:<<<<<<<<<<<<<<< [ P ]", "P.OnWillLeavePopup", "P.OnLeavePopup",
                                          "log:RunCallBack", "P.callback(2)"));
    EXPECT_FALSE(Scene::FindPopupMember("P")->activeSelf());
    EXPECT_FALSE(Scene::IsPopupOpen());
    EXPECT_FALSE(CurtainOn("A"));
    EXPECT_FALSE(CurtainOn("O"));
    EXPECT_TRUE(CurtainOn("P"));  // a closed popup keeps its curtain
}

TEST_F(PopupTest, AbsentParameterDeliversThePopupsOwnObject) {
    Scene::ShowPopup("P");
    EXPECT_THAT(Texts({"P.OnEnterPopup"}), ElementsAre("P.OnEnterPopup(obj:P)"));
}

TEST_F(PopupTest, PopupOverPopupDrawsAboveAndCurtainsTheOneBelow) {
    Scene::ShowPopup("P");
    Scene::ShowPopup("Q");
    // Each level of the stack draws one step higher: P stands at the base depth and Q at the base
    // plus one.
    EXPECT_EQ(Depth("Q"), Depth("P") + 1);
    EXPECT_TRUE(CurtainOn("P"));
    EXPECT_FALSE(CurtainOn("Q"));
    EXPECT_EQ(Scene::PopupStackCount(), 2);

    Scene::ClosePopup("Q");
    EXPECT_FALSE(CurtainOn("P"));
    // Closing Q uncovers only the popup directly below; A stays covered for as long as P is open.
    EXPECT_TRUE(CurtainOn("A"));
    EXPECT_EQ(Scene::CurrentPopup(), Scene::FindPopupMember("P"));
}

TEST_F(PopupTest, QueuedFollowUpsOpenOneAfterTheOtherWithTheirOwnParametersAndCallbacks) {
    Scene::ShowPopup("P", rt::Value("p"), [](const rt::Value& r) {
        Record("P.callback(" + Show(r) + ")");
        // The follow-up's item stands on the stack already, not yet opened.
        Record(std::string("Q open: ") + (Scene::IsPopupOpen("Q") ? "yes" : "no"));
    });
    // With P open, the two queued popups are kept aside: the stack count stays at one and neither
    // is opened until a close makes room.
    Scene::QueuePopup("Q", rt::Value("q"), Recording("Q"));
    Scene::QueuePopup("R", rt::Value("r"), Recording("R"));
    EXPECT_FALSE(Scene::IsPopupOpen("Q"));
    EXPECT_EQ(Scene::CurrentPopup(), Scene::FindPopupMember("P"));
    EXPECT_EQ(Scene::PopupStackCount(), 1);

    Timeline().clear();
    EXPECT_TRUE(Scene::ClosePopup("P", rt::Value(1)));
    // P's callback comes before Q is entered. The "Q open" record made inside that callback is
    // filtered out here and checked on its own below.
    EXPECT_THAT(Texts({"P.", "Q.", "log:>", "log:<", "log:RunCallBack"}),
                ElementsAre("log:<<<<<<<<<<<<<<< [ P ]", "P.OnWillLeavePopup", "P.OnLeavePopup", "log:RunCallBack",
                            "P.callback(1)", "log:>>>>>>>>>>>>>>> [ Q ]", "Q.DoDataExchange", "Q.OnEnterPopup(q)",
                            "Q.OnDidEnterPopup"));
    EXPECT_THAT(Texts({"Q open"}), ElementsAre("Q open: yes"));
    // P has left the stack, so its follow-up gets the base depth rather than the base plus one.
    EXPECT_EQ(Depth("Q"), Scene::PopupBaseDepth());  // opened over the scene, as P was

    Timeline().clear();
    EXPECT_TRUE(Scene::ClosePopup("Q", rt::Value(2)));
    EXPECT_THAT(Texts({"Q.callback", "log:>"}), ElementsAre("Q.callback(2)", "log:>>>>>>>>>>>>>>> [ R ]"));
    // No frames have been run in this test, so frame 0 shows that R was entered within the call
    // that closed Q. A missing record would give -1.
    EXPECT_EQ(FrameOf("R.OnEnterPopup(r)"), 0);
}

// With no popup to wait for, queueing acts like a plain show: Q is entered within the call and
// receives its own object as the parameter.
TEST_F(PopupTest, QueueOnAnEmptyStackShowsAtOnce) {
    Scene::QueuePopup("Q");
    EXPECT_EQ(Scene::CurrentPopup(), Scene::FindPopupMember("Q"));
    EXPECT_THAT(Texts({"Q."}), ElementsAre("Q.DoDataExchange", "Q.OnEnterPopup(obj:Q)", "Q.OnDidEnterPopup"));
}

TEST_F(PopupTest, CallbackThatShowsAPopupPutsItAboveAWaitingFollowUp) {
    // When this callback runs, the item for R is already on the stack, so Q lands on top of it and
    // R has to wait for Q to close.
    Scene::ShowPopup("P", {}, [](const rt::Value&) { Scene::ShowPopup("Q"); });
    Scene::QueuePopup("R");
    Scene::ClosePopup("P");
    EXPECT_EQ(Scene::CurrentPopup(), Scene::FindPopupMember("Q"));
    // R has its place on the stack but its object is still switched off; it is activated only when
    // the close of Q reaches it.
    EXPECT_FALSE(Scene::FindPopupMember("R")->activeSelf());
    Scene::ClosePopup("Q");
    EXPECT_EQ(Scene::CurrentPopup(), Scene::FindPopupMember("R"));
    EXPECT_TRUE(Scene::FindPopupMember("R")->activeSelf());
}

TEST_F(PopupTest, CloseClosesTheTopPopupWhateverNameIsGivenAndACallbackMayCloseTheNext) {
    Scene::ShowPopup("P", {}, Recording("P"));
    // The inner close runs while the outer ClosePopup has not yet returned. It is accepted, so the
    // outer one no longer counts as closing by the time it runs the callback.
    Scene::ShowPopup("Q", {}, [](const rt::Value&) { Record(std::string("inner close: ") + (Scene::ClosePopup("P") ? "ok" : "refused")); });
    EXPECT_TRUE(Scene::ClosePopup("SomeOtherPopup"));
    // P's callback is recorded first because the "inner close" text is put together only after the
    // inner ClosePopup has returned.
    EXPECT_THAT(Texts({"inner", "P.callback"}), ElementsAre("P.callback(null)", "inner close: ok"));
    EXPECT_EQ(Scene::PopupStackCount(), 0);
    EXPECT_FALSE(CurtainOn("A"));
}

TEST_F(PopupTest, CloseWithNothingOpenReturnsFalseSilently) {
    rt::LogCapture log;
    EXPECT_FALSE(Scene::ClosePopup("P"));
    EXPECT_TRUE(log.texts().empty());
    // After the stack is emptied the current popup may still be set: nothing is closed.
    Scene::ShowPopup("P");
    // Clearing empties the stack without closing anything: P stays active, and the close that
    // follows finds no item to work on.
    Scene::ClearPopupStack();
    EXPECT_FALSE(Scene::ClosePopup("P"));
    EXPECT_TRUE(Scene::FindPopupMember("P")->activeSelf());
}

TEST_F(PopupTest, UnknownPopupNameIsLoggedAndChangesNothing) {
    EXPECT_FALSE(Scene::ShowPopup("NoSuchPopup"));
    Scene::QueuePopup("NoSuchPopup");
    // Showing and queueing an unknown name each log the same line, and the unfiltered list proves
    // that no screen was called.
    EXPECT_THAT(Texts(), ElementsAre("log:Scene : no popup named 'NoSuchPopup' is registered.",
                                     "log:Scene : no popup named 'NoSuchPopup' is registered."));
    EXPECT_EQ(Scene::PopupStackCount(), 0);
    EXPECT_FALSE(Scene::IsPopupOpen());
    EXPECT_FALSE(CurtainOn("A"));
}

TEST_F(PopupTest, RegistPopupAddsANewMemberOnceAndRefusesADuplicate) {
    rt::LogCapture log;
    EXPECT_FALSE(Scene::RegistPopup(Scene::FindPopupMember("P")));
    EXPECT_TRUE(log.Contains("'P' is already registered."));
    // The new object starts out active. Registering switches it off, and from then on it can be
    // shown by its name like the popups of the layout.
    auto extra = rt::GameObject::Create("Extra");
    extra->AddComponent<PopupRecorder>();
    EXPECT_TRUE(Scene::RegistPopup(extra));
    EXPECT_FALSE(extra->activeSelf());
    EXPECT_TRUE(Scene::ShowPopup("Extra"));
    EXPECT_TRUE(extra->activeSelf());
}

// --- with the popup animation ----------------------------------------------------------------

TEST_F(PopupTest, CloseIsRefusedWhileAPopupShowsOrCloses) {
    // R has a show movement, so this call returns while the show is still under way, unlike a show
    // of P or Q.
    Scene::ShowPopup("R", {}, Recording("R"));
    EXPECT_TRUE(Scene::IsPopupShowing());
    Timeline().clear();
    EXPECT_FALSE(Scene::ClosePopup("R"));
    EXPECT_THAT(Texts(), ElementsAre("log:Scene.ClosePopup : Another popup is showing."));
    EXPECT_TRUE(Scene::FindPopupMember("R")->activeSelf());

    Frames(50);  // the show movement lasts 0.7 s
    EXPECT_NE(FrameOf("R.OnDidEnterPopup"), -1);
    EXPECT_FALSE(Scene::IsPopupShowing());

    // The close is accepted now that the show has ended. It is under way when the call returns,
    // and a second close is refused until the movement is over.
    EXPECT_TRUE(Scene::ClosePopup("R", rt::Value(5)));
    EXPECT_TRUE(Scene::IsPopupClosing());
    Timeline().clear();
    EXPECT_FALSE(Scene::ClosePopup("R"));
    EXPECT_THAT(Texts(), ElementsAre("log:Scene.ClosePopup : Another popup is closing."));
    Frames(30);
    EXPECT_FALSE(Scene::IsPopupClosing());
    // The result 5 belongs to the accepted close. The refused one, which carried no result, leaves
    // no callback of its own.
    EXPECT_THAT(Texts({"R.callback"}), ElementsAre("R.callback(5)"));
    EXPECT_FALSE(Scene::FindPopupMember("R")->activeSelf());
}

// Frame counts a screen can count on: the show's default 0.7 s ends the show in its 42nd frame,
// and the 0.3 s close movement ends the close in its 18th.
TEST_F(PopupTest, AnimatedShowEndsIn42FramesAndTheCloseWhenItsMovementEnds) {
    const int shown = rt::Time::frameCount();
    Scene::ShowPopup("R", {}, Recording("R"));
    Frames(50);
    // At 1/60 s a frame, 0.7 s is 42 frames. The 50 frames run above leave a margin, so the exact
    // number is checked here and not by the loop.
    EXPECT_EQ(FrameOf("R.OnDidEnterPopup") - shown, 42);
    const int closed = rt::Time::frameCount();
    ASSERT_TRUE(Scene::ClosePopup("R", rt::Value(1)));
    Frames(30);
    // In the same way 0.3 s gives 18 frames, counted from the frame in which the close was asked
    // for.
    EXPECT_EQ(FrameOf("R.callback(1)") - closed, 18);
}

// Showing a popup again while its own close movement runs kills that movement. The close must
// still end, or every later close would be refused for the rest of the run.
TEST_F(PopupTest, PopupShownAgainWhileClosingDoesNotLockTheManager) {
    Scene::ShowPopup("R", {}, Recording("first"));
    Frames(50);
    ASSERT_TRUE(Scene::ClosePopup("R", rt::Value(1)));
    // Five of the 18 frames of the close have passed, so the second show meets a movement that is
    // still running.
    Frames(5);
    ASSERT_TRUE(Scene::IsPopupClosing());
    EXPECT_TRUE(Scene::ShowPopup("R", rt::Value("again"), Recording("second")));
    // Longer than the 42 frames of the new show, so both the interrupted close and the second show
    // have ended when the checks run.
    Frames(60);
    EXPECT_FALSE(Scene::IsPopupClosing());
    EXPECT_EQ(Scene::PopupShowAnimationCount(), 0);
    // The close took its item off the stack, so its callback ran; the popup stays open as shown again.
    EXPECT_THAT(Texts({"first.", "second."}), ElementsAre("first.callback(1)"));
    EXPECT_TRUE(Scene::FindPopupMember("R")->activeSelf());
    EXPECT_EQ(Scene::CurrentPopup(), Scene::FindPopupMember("R"));
    EXPECT_FALSE(CurtainOn("R"));

    EXPECT_TRUE(Scene::ClosePopup("R", rt::Value(2)));
    Frames(30);
    // The second callback went with the item of the second show, so it receives only the result of
    // this later close, not the 1 of the interrupted one.
    EXPECT_THAT(Texts({"first.", "second."}), ElementsAre("first.callback(1)", "second.callback(2)"));
    EXPECT_FALSE(Scene::FindPopupMember("R")->activeSelf());
    EXPECT_FALSE(CurtainOn("A"));
}

// The same for a show overtaken by a second show of the same popup.
TEST_F(PopupTest, PopupShownAgainWhileShowingEndsTheFirstShow) {
    Scene::ShowPopup("R");
    Frames(10);
    Scene::ShowPopup("R");
    // The count is of shows and not of popups: R alone stands for two here. Both must come off
    // again, since a close is refused while a popup is showing.
    EXPECT_EQ(Scene::PopupShowAnimationCount(), 2);
    Frames(60);
    EXPECT_EQ(Scene::PopupShowAnimationCount(), 0);
    // Two shows were started, yet the popup is told only once that it has entered.
    EXPECT_THAT(Texts({"R.OnDidEnterPopup"}), ElementsAre("R.OnDidEnterPopup"));
}

// A popup whose animation object is switched off mid-show: the stopped routine counts as ended.
TEST_F(PopupTest, StoppedAnimationStillEndsTheShow) {
    Scene::ShowPopup("R");
    Frames(5);
    // Five frames into a show of 42, only the animation component is disabled; the popup object
    // itself stays active.
    Scene::FindPopupMember("R")->GetComponent<PopupAnimation>()->SetEnabled(false);
    Frames(3);
    EXPECT_EQ(Scene::PopupShowAnimationCount(), 0);
    // The close is accepted only because the stopped show was taken off the count.
    EXPECT_TRUE(Scene::ClosePopup("R"));
}

TEST_F(PopupTest, PopupDestroyedWhileClosingStillEndsTheClose) {
    Scene::ShowPopup("R", {}, Recording("R"));
    Frames(50);
    ASSERT_TRUE(Scene::ClosePopup("R", rt::Value(3)));
    Frames(2);
    // The popup goes two frames into its close, long before the movement could end by itself. The
    // result 3 must still reach the callback.
    rt::Destroy(Scene::FindPopupMember("R"));
    Frames(3);
    EXPECT_FALSE(Scene::IsPopupClosing());
    EXPECT_THAT(Texts({"R.callback"}), ElementsAre("R.callback(3)"));
    // The scene and the overlay are uncovered although the popup that covered them no longer
    // exists.
    EXPECT_FALSE(CurtainOn("A"));
    EXPECT_FALSE(CurtainOn("O"));
}

}  // namespace
