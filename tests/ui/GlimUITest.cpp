// The touch dispatcher and the touch item, driven by scripted touches on the fixed-step clock.
#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/input/Input.h"
#include "runtime/kernel/Log.h"
#include "runtime/input/ScriptedInput.h"
#include "runtime/time/Time.h"
#include "runtime/tween/Tween.h"
#include "support/EngineFixture.h"
#include "ui/GlimUIBuilders.h"
#include "ui/GlimUIItem.h"
#include "ui/GlimUIManager.h"
#include "ui/GlimUITweenItem.h"

using ::testing::ElementsAre;

namespace {

// Scripted presses, moves and releases are fed through the dispatcher to touch items, and the
// tests check which events come out and in which order. The items' callbacks and the message
// target append lines to one shared log, which SetUp empties and the tests compare with the
// expected sequence. A test first calls Build to load a scene, then schedules touches by frame
// number from Next, and then runs Frames so that they take effect. The later tests put a scaling
// control on an item and compare its size frame by frame with the path it should follow.
std::vector<std::string>& Log() {
    static std::vector<std::string> v;
    return v;
}

// The argument of a message is the sending item as a component. Anything else, or an empty
// reference, gives "?", so a wrong argument shows up as a failed log comparison.
std::string ItemName(const rt::Value& v) {
    auto c = v.isComponent() ? v.asComponent() : rt::Ref<rt::Component>();
    return c ? c->name() : "?";
}

// Receives the items' messages by name.
class ItemTarget : public rt::Component {
    RT_COMPONENT(ItemTarget, rt::Component, "Test.ItemTarget")
public:
    // Messages are sent by name, so these strings must match the method names that Build and the
    // tests put into the items. A name missing here is what the test with "NoSuchHandler" relies
    // on.
    static void BindHandlers(rt::HandlerTable& h) {
        h.Add("OnItemDown", &ItemTarget::Down);
        h.Add("OnItemUp", &ItemTarget::Up);
        h.Add("OnItemClick", &ItemTarget::Click);
        h.Add("OnItemRelease", &ItemTarget::Release);
        h.Add("CoOnSlowClick", &ItemTarget::CoOnSlowClick);
    }
    void Down(const rt::Value& v) { Log().push_back(ItemName(v) + " msg down"); }
    void Up(const rt::Value& v) { Log().push_back(ItemName(v) + " msg up"); }
    void Click(const rt::Value& v) { Log().push_back(ItemName(v) + " msg click"); }
    void Release(const rt::Value& v) { Log().push_back(ItemName(v) + " msg release"); }
    // Runs up to the wait as soon as it is called, then stays suspended for one second, which is
    // 60 frames at 1/60 s. During that time the item's message counts as still being executed.
    rt::Task CoOnSlowClick(const rt::Value& v) {
        // The text has no " msg " in it, so Events() would keep this line, unlike those of the
        // four plain handlers.
        Log().push_back(ItemName(v) + " slow start");
        co_await rt::WaitSeconds{1};
        Log().push_back(ItemName(v) + " slow end");
    }
};

// Tests fill this by position, as in {"btn", "", {0, 0, 0}, {1, 1, 0.2f}, true, false, false}. The
// three flags in a row have the same type, so swapping them would still compile and silently
// change the tests.
struct ItemSpec {
    std::string name;
    std::string parent;  // an earlier item's name, or empty
    rt::Vec3 position;
    rt::Vec3 size{1, 1, 0.2f};
    bool hover = true;
    bool child = false;
    bool messages = true;  // the four messages to the target
    int layer = 0;
};

class GlimUITest : public plk::test::EngineTest {
protected:
    // Clears state that is not tied to one test's scene: running tweens, input, the touch script,
    // the static message flag and the log.
    void SetUp() override {
        EngineTest::SetUp();
        rt::Tweens::KillAllNow();
        rt::Input::Reset();
        rt::ScriptedInput::Get().Clear();
        // The flag is static. Left set by a routine that a previous test did not let finish, it
        // would make items drop their messages here.
        GlimUIItem::SetIsExcuteButton(false);
        Log().clear();
    }
    void TearDown() override {
        rt::Tweens::KillAllNow();
        EngineTest::TearDown();
    }

    // A camera at (0, 0, -10) looking at the items on z = 0, the dispatcher, a message target
    // and the items.
    void Build(std::vector<ItemSpec> items, std::function<void()> extra = {}) {
        // The specs and the extra step are captured by copy because the builder is stored under
        // the scene name and run when the scene loads. Objects are recorded through this, so the
        // fixture must outlive the load.
        rt::SceneManager::Register("UI", [this, items, extra] {
            ui::MakeTouchCameraRig();
            auto targetObj = rt::GameObject::Create("Target");
            targetObj->AddComponent<ItemTarget>();
            for (const ItemSpec& s : items) {
                // A parent must come earlier in the list. Looking up one that is not yet built
                // yields an empty reference, and the item would then be made without a parent, as
                // for an empty name.
                rt::Ref<rt::GameObject> parent = s.parent.empty() ? rt::Ref<rt::GameObject>() : objects_[s.parent];
                auto go = rt::GameObject::Create(s.name, parent);
                // This is a world position, also for children: "far" under a parent at (30, 30, 0)
                // still ends up at (0, 0, 1).
                go->transform().SetPosition(s.position);
                go->SetLayer(s.layer);
                go->AddComponent<rt::BoxCollider>(s.size);
                auto item = go->AddComponent<GlimUIItem>();
                item->isHoverEnabled = s.hover;
                item->isChildOfAnotherUIItem = s.child;
                // Without messages the target and the names stay unset, so a test can wire up just
                // the one message it is about.
                if (s.messages) {
                    item->sendMessageTarget = targetObj;
                    item->SendMessageOnDownMethodName = "OnItemDown";
                    item->SendMessageOnUpMethodName = "OnItemUp";
                    item->SendMessageOnClickMethodName = "OnItemClick";
                    item->SendMessageOnReleaseMethodName = "OnItemRelease";
                }
                // The callbacks keep their own copy of the name, so they do not depend on the spec
                // after the builder has returned.
                const std::string n = s.name;
                item->OnDownUIItem.Add([n](GlimUIItem&) { Log().push_back(n + " down"); });
                item->OnUpUIItem.Add([n](GlimUIItem&) { Log().push_back(n + " up"); });
                item->OnClickUIItem.Add([n](GlimUIItem&) { Log().push_back(n + " click"); });
                item->OnReleaseUIItem.Add([n](GlimUIItem&) { Log().push_back(n + " release"); });
                objects_[s.name] = go;
            }
            // Runs last, so that it can find the camera, the target and the items by name.
            if (extra) extra();
        });
        rt::SceneManager::LoadSceneNow("UI");
        cam_ = rt::GameObject::Find("UICamera")->GetComponent<rt::Camera>();
        target_ = rt::GameObject::Find("Target");
        Frames(1);  // every component has started
    }

    // The name must be one given to Build, since an unknown one leads to an empty reference being
    // dereferenced.
    GlimUIItem& Item(const std::string& name) { return *objects_[name]->GetComponent<GlimUIItem>(); }
    // Number of the frame that the next Frames(1) runs. A touch set for f + k is therefore handled
    // by the (k + 1)th frame after this call, as long as no frame runs in between.
    static int Next() { return rt::ScriptedInput::NextFrame(); }
    // World points are turned into screen points through cam_, so these helpers work after Build
    // has found the camera.
    void PressAt(int frame, rt::Vec3 world, int finger = 0) { rt::ScriptedInput::Get().PressWorld(frame, cam_, world, finger); }
    void MoveTo(int frame, rt::Vec3 world, int finger = 0) { rt::ScriptedInput::Get().MoveWorld(frame, cam_, world, finger); }
    void ReleaseAt(int frame, rt::Vec3 world, int finger = 0) { rt::ScriptedInput::Get().ReleaseWorld(frame, cam_, world, finger); }
    // The events only (the messages left out), or the messages only.
    static std::vector<std::string> Events() {
        // Filters on " msg " with its spaces, the mark the four plain handlers put between item
        // name and event.
        std::vector<std::string> out;
        for (const auto& l : Log())
            if (l.find(" msg ") == std::string::npos) out.push_back(l);
        return out;
    }

    std::map<std::string, rt::Ref<rt::GameObject>> objects_;
    rt::Ref<rt::Camera> cam_;
    rt::Ref<rt::GameObject> target_;
};

TEST_F(GlimUITest, ThresholdsComeFromTheMainCameraInMillimetres) {
    Build({});
    // 720 x 1280 at 320 dpi; the view is 10 world units high: 10 / 1280 units per pixel.
    const float perMm = 10.0f / 1280 * (320 / 25.4f);
    // One millimetre is 0.0078125 x 12.598, about 0.098 world units, so the box expansion of 9 mm
    // is about 0.886 units and the scroll threshold about 0.098.
    EXPECT_NEAR(GlimUIManager::buttonExpandThreshold, 9 * perMm, 1e-5f);
    EXPECT_NEAR(GlimUIManager::scrollBeginThreshold, perMm, 1e-6f);
    EXPECT_NEAR(GlimUIManager::PIXEL_TO_MILLIMETER, 25.4f / 320, 1e-6f);
    // The dispatcher does not stay in "UI", the scene that Build has just loaded, but sits in the
    // surviving one.
    EXPECT_EQ(GlimUIManager::Instance()->gameObject().scene(), rt::SceneManager::SurvivingScene());
}

TEST_F(GlimUITest, TapOnAPlainItemGoesDownUpClickAndRelease) {
    Build({{"btn", "", {0, 0, 0}}});
    const int f = Next();
    PressAt(f, {0, 0, 0});
    ReleaseAt(f + 1, {0, 0, 0});
    // Handles the press alone; the release is set for the following frame.
    Frames(1);
    EXPECT_THAT(Log(), ElementsAre("btn down", "btn msg down"));
    // Pressed: the box grows by the expansion threshold on each side.
    const float grown = 1 + 2 * GlimUIManager::buttonExpandThreshold;
    // About 2.77 here: 1 + 2 x 0.886.
    EXPECT_NEAR(objects_["btn"]->GetComponent<rt::BoxCollider>()->size().x, grown, 1e-5f);
    Frames(1);
    // For every phase the item's event comes before its message, and release follows click.
    EXPECT_THAT(Log(), ElementsAre("btn down", "btn msg down", "btn up", "btn msg up", "btn click", "btn msg click",
                                   "btn release", "btn msg release"));
    // Compared exactly: the rest size has to come back as it was, without rounding left over from
    // growing and shrinking.
    EXPECT_EQ(objects_["btn"]->GetComponent<rt::BoxCollider>()->size(), (rt::Vec3{1, 1, 0.2f}));
    EXPECT_FALSE(Item("btn").IsPressed());
}

TEST_F(GlimUITest, ACameraWithARenderRootTouchesOnlyItsOwnItems) {
    // "near" is in front of "far" at the touch point, but outside the camera's screen.
    Build({{"screen", "", {30, 30, 0}}, {"far", "screen", {0, 0, 1}}, {"near", "", {0, 0, -1}}},
          [] { rt::GameObject::Find("UICamera")->GetComponent<rt::Camera>()->SetRenderRoot(rt::GameObject::Find("screen")); });
    const int f = Next();
    PressAt(f, {0, 0, 0});
    ReleaseAt(f + 1, {0, 0, 0});
    Frames(2);
    // The camera stands at z = -10, so by distance alone "near" at z = -1 would win over "far" at
    // z = 1. It is passed over because it does not hang under the render root "screen".
    EXPECT_THAT(Events(), ElementsAre("far down", "far up", "far click", "far release"));
}

TEST_F(GlimUITest, PressedItemKeepsTheFingerWithinItsExpandedBox) {
    Build({{"btn", "", {0, 0, 0}, {1, 1, 0.2f}, true, false, false}});
    const float t = GlimUIManager::buttonExpandThreshold;
    const int f = Next();
    // With t about 0.886 the grown box ends at x = 0.5 + t, about 1.39. The moves below go to
    // about 1.21, which is inside, then to about 1.56, which is outside, and then back.
    PressAt(f, {0, 0, 0});
    MoveTo(f + 1, {0.5f + t * 0.8f, 0, 0});  // outside the rest box, inside the grown one
    MoveTo(f + 2, {0.5f + t * 1.2f, 0, 0});  // outside both: up, but the item keeps following
    MoveTo(f + 3, {0.2f, 0, 0});             // back: down again
    ReleaseAt(f + 4, {0.2f, 0, 0});
    Frames(2);
    EXPECT_THAT(Events(), ElementsAre("btn down"));
    Frames(3);
    // The click comes because the finger is inside the box when it lifts, even though it had left
    // it in between.
    EXPECT_THAT(Events(), ElementsAre("btn down", "btn up", "btn down", "btn up", "btn click", "btn release"));
}

TEST_F(GlimUITest, LiftingOutsideAHoverItemGivesReleaseButNoClick) {
    Build({{"btn", "", {0, 0, 0}, {1, 1, 0.2f}, true, false, false}});
    const int f = Next();
    PressAt(f, {0, 0, 0});
    MoveTo(f + 1, {3, 0, 0});
    ReleaseAt(f + 2, {3, 0, 0});
    Frames(3);
    // The up belongs to the move out of the box. The later lift adds the release alone, since the
    // item is already up.
    EXPECT_THAT(Events(), ElementsAre("btn down", "btn up", "btn release"));
}

TEST_F(GlimUITest, SlidingOffAnItemWithoutHoverEndsItsTouch) {
    Build({{"btn", "", {0, 0, 0}, {1, 1, 0.2f}, false, false, false}});
    const int f = Next();
    PressAt(f, {0, 0, 0});
    MoveTo(f + 1, {3, 0, 0});
    // Coming back must not press the item again: without hover, leaving the box has ended the
    // touch for good, so neither the return nor the lift is reported, not even as a release.
    MoveTo(f + 2, {0, 0, 0});
    ReleaseAt(f + 3, {0, 0, 0});
    Frames(4);
    EXPECT_THAT(Events(), ElementsAre("btn down", "btn up"));
    EXPECT_EQ(objects_["btn"]->GetComponent<rt::BoxCollider>()->size().x, 1);  // no expansion without hover
}

TEST_F(GlimUITest, NestedItemsReportInChildThenParentOrder) {
    Build({{"parent", "", {0, 0, 0}, {4, 4, 0.2f}, true, false, false},
           {"child", "parent", {0, 0, -0.5f}, {1, 1, 0.2f}, true, true, false}});
    const int f = Next();
    PressAt(f, {0, 0, 0});
    ReleaseAt(f + 1, {0, 0, 0});
    Frames(2);
    // The child lies in front and gets the touch; being marked as a child it passes the press on.
    // The parent takes part in down, up and release, but the click stays with the child.
    EXPECT_THAT(Events(), ElementsAre("child down", "parent down", "child up", "parent up", "child click",
                                      "child release", "parent release"));
}

TEST_F(GlimUITest, ChildWithoutHoverWaitsForTheFingerToHoldStill) {
    Build({{"parent", "", {0, 0, 0}, {4, 4, 0.2f}, true, false, false},
           {"child", "parent", {0, 0, -0.5f}, {1, 1, 0.2f}, false, true, false}});
    // A quick tap: no down at all, then up, click and release.
    int f = Next();
    PressAt(f, {0, 0, 0});
    ReleaseAt(f + 1, {0, 0, 0});
    Frames(2);
    // The parent gets no up here, because the press ended before the delayed down had reached it.
    EXPECT_THAT(Events(), ElementsAre("child up", "child click", "child release", "parent release"));

    // Holding still for 0.05 s (three frames) fires the down events during the hold.
    Log().clear();
    f = Next();
    PressAt(f, {0, 0, 0});
    ReleaseAt(f + 6, {0, 0, 0});
    // The press frame starts the wait at zero, so after three frames just 2/60 s have passed. The
    // fourth frame reaches 3/60 = 0.05 s and fires.
    Frames(3);
    EXPECT_TRUE(Events().empty());
    Frames(1);
    EXPECT_THAT(Events(), ElementsAre("child down", "parent down"));
    Frames(3);
    // Since the down was delivered this time, the parent gets its up as well, unlike after the
    // quick tap.
    EXPECT_THAT(Events(), ElementsAre("child down", "parent down", "child up", "parent up", "child click",
                                      "child release", "parent release"));
}

TEST_F(GlimUITest, TimeScaleZeroFreezesTheDispatcher) {
    Build({{"btn", "", {0, 0, 0}}});
    int updates = 0;
    GlimUIManager::Instance()->OnInputUpdate.Add([&] { ++updates; });
    const double clockBefore = GlimUIManager::UILastRealTime();
    rt::Time::SetTimeScale(0);
    const int f = Next();
    PressAt(f, {0, 0, 0});
    ReleaseAt(f + 1, {0, 0, 0});
    // Covers both the press and the release, so the whole tap falls into the frozen time.
    Frames(3);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(GlimUIManager::UILastRealTime(), clockBefore);
    rt::Time::SetTimeScale(1);
    Frames(2);
    EXPECT_TRUE(Log().empty());  // the touch ended while frozen
    // One input update for each of the two frames since the scale was restored, with none made up
    // for the frozen ones.
    EXPECT_EQ(updates, 2);
}

TEST_F(GlimUITest, UIClockRunsAtRealSpeedUnderAnyTimeScale) {
    Build({});
    rt::Time::SetTimeScale(0.5f);
    Frames(1);
    // Scaled time would advance by 1/120 s in this frame; the UI clock still counts the full 1/60.
    EXPECT_NEAR(GlimUIManager::UIDeltaTime(), 1 / 60.0f, 1e-5f);
    // Very small but not zero: the clock keeps running, as just an exact zero was shown to freeze
    // it.
    rt::Time::SetTimeScale(0.0005f);
    Frames(1);
    EXPECT_NEAR(GlimUIManager::UIDeltaTime(), 1 / 60.0f, 1e-5f);
}

TEST_F(GlimUITest, HigherCameraIsAskedFirstAndAnItemlessColliderHidesItemsBehindIt) {
    Build({{"btn", "", {0, 0, 0}, {1, 1, 0.2f}, true, false, false, 0}}, [] {
        auto front = rt::GameObject::Create("FrontCamera");
        front->transform().SetPosition({0, 0, -10});
        auto cam = front->AddComponent<rt::Camera>();
        cam->SetDepth(5);
        // Sees layer 8 alone. The button is on layer 0, so what this camera can hit is the
        // blocker, which carries no touch item.
        cam->SetCullingMask(1 << 8);
        front->AddComponent<GlimUICamera>();
        auto blocker = rt::GameObject::Create("Blocker");
        blocker->SetLayer(8);
        blocker->transform().SetPosition({0, 0, 1});  // behind the button, but seen by the front camera
        blocker->AddComponent<rt::BoxCollider>(rt::Vec3{2, 2, 0.2f});
    });
    int f = Next();
    PressAt(f, {0, 0, 0});
    ReleaseAt(f + 1, {0, 0, 0});
    Frames(2);
    EXPECT_TRUE(Log().empty());
    // Cameras on the same ray share one cast; each still keeps to its own reach.
    rt::GameObject::Find("FrontCamera")->GetComponent<rt::Camera>()->SetFarClipPlane(5);
    f = Next();
    PressAt(f, {0, 0, 0});
    ReleaseAt(f + 1, {0, 0, 0});
    Frames(2);
    // The front camera now reaches 5 units, while the blocker's front face is 10.9 away from it (z
    // = -10 to z = 0.9). The touch therefore goes on to the next camera and finds the button.
    EXPECT_THAT(Events(), ElementsAre("btn down", "btn up", "btn click", "btn release"));
    Log().clear();
    // The reach is restored before the blocker is switched off, so the next tap passes because the
    // collider is inactive and not because it is too far away.
    rt::GameObject::Find("FrontCamera")->GetComponent<rt::Camera>()->SetFarClipPlane(1000);
    rt::GameObject::Find("Blocker")->SetActive(false);
    f = Next();
    PressAt(f, {0, 0, 0});
    ReleaseAt(f + 1, {0, 0, 0});
    Frames(2);
    EXPECT_THAT(Events(), ElementsAre("btn down", "btn up", "btn click", "btn release"));
}

TEST_F(GlimUITest, RoutineMessageBlocksOtherItemsAndTheInputUpdate) {
    Build({{"slow", "", {-1.5f, 0, 0}, {1, 1, 0.2f}, true, false, false},
           {"other", "", {1.5f, 0, 0}}});
    auto& slow = Item("slow");
    slow.sendMessageTarget = target_;
    slow.sendMessageTargetComponent = target_->GetComponent<ItemTarget>();
    slow.SendMessageOnClickMethodName = "CoOnSlowClick";
    int updates = 0;
    GlimUIManager::Instance()->OnInputUpdate.Add([&] { ++updates; });

    int f = Next();
    PressAt(f, {-1.5f, 0, 0});
    ReleaseAt(f + 1, {-1.5f, 0, 0});
    // Press and release. The click has started the routine, which is now waiting, so the flag is
    // set.
    Frames(2);
    EXPECT_TRUE(GlimUIItem::IsExcuteButton());
    const int updatesBefore = updates;
    f = Next();
    PressAt(f, {1.5f, 0, 0});
    ReleaseAt(f + 1, {1.5f, 0, 0});
    // Ten frames are 1/6 s, well within the routine's one second, so the whole tap on "other"
    // falls into the blocked time.
    Frames(10);
    EXPECT_EQ(updates, updatesBefore);
    // Events still fire; the other item's messages are dropped.
    EXPECT_THAT(Log(), ElementsAre("slow down", "slow up", "slow click", "slow slow start", "slow release",
                                   "other down", "other up", "other click", "other release"));
    // With the ten frames above this makes 70, more than the 60 the wait takes, so the routine has
    // ended and cleared the flag.
    Frames(60);
    EXPECT_FALSE(GlimUIItem::IsExcuteButton());
    EXPECT_EQ(Log().back(), "slow slow end");
    EXPECT_GT(updates, updatesBefore);
    Log().clear();
    // Shows that messages of other items get through again once the routine is over.
    Item("other").SimulateClick();
    EXPECT_THAT(Log(), ElementsAre("other down", "other msg down", "other up", "other msg up", "other click",
                                   "other msg click", "other release", "other msg release"));
}

TEST_F(GlimUITest, SimulateClickSendsAnOnlyClickMessageOnce) {
    Build({{"btn", "", {0, 0, 0}, {1, 1, 0.2f}, true, false, false}});
    auto& btn = Item("btn");
    btn.sendMessageTarget = target_;
    btn.SendMessageOnClickMethodName = "OnItemClick";
    rt::LogCapture log;
    btn.SimulateClick();
    // Just the click has a method name, so the other three phases appear as events without a
    // message.
    EXPECT_THAT(Log(), ElementsAre("btn down", "btn up", "btn click", "btn msg click", "btn release"));
    EXPECT_TRUE(log.Contains("SimulateClick"));
    // The whole sequence from down to release happens inside the call; no frame has been run.
    EXPECT_FALSE(btn.IsPressed());
}

TEST_F(GlimUITest, MessageWithoutReceiverIsReportedAndClearsTheFlag) {
    Build({{"btn", "", {0, 0, 0}, {1, 1, 0.2f}, true, false, false}});
    auto& btn = Item("btn");
    btn.sendMessageTarget = target_;
    btn.SendMessageOnClickMethodName = "NoSuchHandler";
    rt::LogCapture log;
    btn.SimulateClick();
    EXPECT_TRUE(log.Contains("SendMessage NoSuchHandler has no receiver!"));
    // A flag left set would keep blocking other items' messages and the input update, although no
    // routine is running that could clear it.
    EXPECT_FALSE(GlimUIItem::IsExcuteButton());
}

// The pass without a touch first hands the item no finger (up), then releases it: no click, as
// when the finger is lifted elsewhere.
TEST_F(GlimUITest, SwitchingInputOffReleasesThePressedItemAtOnce) {
    Build({{"btn", "", {0, 0, 0}, {1, 1, 0.2f}, true, false, false}});
    const int f = Next();
    PressAt(f, {0, 0, 0});
    // Set well after the switch-off, so that the finger is still down when input is disabled.
    ReleaseAt(f + 5, {0, 0, 0});
    Frames(1);
    GlimUIManager::Instance()->SetInputEnabled(false);
    EXPECT_THAT(Events(), ElementsAre("btn down", "btn up", "btn release"));
    EXPECT_FALSE(GlimUIManager::Instance()->PressedUIItem());
    Frames(6);
    // The six frames pass the scripted lift as well, and it adds nothing to the three events.
    EXPECT_EQ(Events().size(), 3u);
}

TEST_F(GlimUITest, PointerPhasesMeasureTheDistanceFromThePressPoint) {
    Build({{"btn", "", {0, 0, 0}, {3, 3, 0.2f}, true, false, false}});
    rt::Input::SetMultiTouchEnabled(false);  // the first finger drives the pointer
    const float halfMm = 0.5f / GlimUIManager::PIXEL_TO_MILLIMETER;  // pixels
    const rt::Vec2 p = cam_->WorldToScreenPoint({0, 0, 0}).xy();
    auto& in = rt::ScriptedInput::Get();
    const int f = Next();
    in.Press(f, p);
    in.Move(f + 1, {p.x + halfMm, p.y});
    in.Move(f + 2, p);
    Frames(1);
    EXPECT_EQ(Item("btn").Touch().phase, rt::TouchPhase::Began);
    EXPECT_EQ(Item("btn").Touch().fingerId, GlimUITouch::MOUSE_POINTER_FINGER_ID);
    Frames(1);
    EXPECT_EQ(Item("btn").Touch().phase, rt::TouchPhase::Moved);
    // The delta is press point minus current point: half a millimetre to the right, about 6.3
    // pixels, gives -6.3.
    EXPECT_NEAR(Item("btn").Touch().deltaPosition.x, -halfMm, 1e-3f);  // points back to the press
    Frames(1);
    // The pointer did move since the last frame, but it is back at the press point. The phase
    // follows the distance from there, which is zero again.
    EXPECT_EQ(Item("btn").Touch().phase, rt::TouchPhase::Stationary);
}

TEST_F(GlimUITest, MultiTouchTracksEachFingerOnItsOwnItem) {
    Build({{"left", "", {-1.5f, 0, 0}, {1, 1, 0.2f}, true, false, false},
           {"right", "", {1.5f, 0, 0}, {1, 1, 0.2f}, true, false, false}});
    // Without this a second finger on another item would take the press over and release the first
    // item.
    GlimUIManager::Instance()->SetUseMultiTouch(true);
    const int f = Next();
    PressAt(f, {-1.5f, 0, 0}, 0);
    PressAt(f, {1.5f, 0, 0}, 1);
    ReleaseAt(f + 1, {1.5f, 0, 0}, 1);
    ReleaseAt(f + 2, {-1.5f, 0, 0}, 0);
    Frames(3);
    EXPECT_THAT(Events(), ElementsAre("left down", "right down", "right up", "right click", "right release",
                                      "left up", "left click", "left release"));
}

TEST_F(GlimUITest, CameraAndControlLookups) {
    Build({{"btn", "", {0, 0, 0}, {1, 1, 0.2f}, true, false, false, 3}});
    EXPECT_EQ(GlimUIManager::Instance()->GetUICameraForControl(*objects_["btn"]), cam_);
    // Takes out layer 3, the button's own, so that no camera is left that can see it.
    cam_->SetCullingMask(~(1 << 3));
    rt::LogCapture log;
    EXPECT_FALSE(GlimUIManager::Instance()->GetUICameraForControl(*objects_["btn"]));
    EXPECT_TRUE(log.Contains("Unable to find UI camera for btn"));
    auto plain = rt::GameObject::Create("NotACamera");
    plain->AddComponent<GlimUICamera>();
    EXPECT_TRUE(log.Contains("GlimUICamera should only be attached to a camera."));
    // The component switches itself off while being added; no frame has to run first.
    EXPECT_FALSE(plain->GetComponent<GlimUICamera>()->enabled());
}

TEST_F(GlimUITest, SecondDispatcherDiscardsItself) {
    Build({});
    rt::LogCapture log;
    auto extra = rt::GameObject::Create("Another");
    extra->AddComponent<GlimUIManager>();
    Frames(1);
    EXPECT_TRUE(log.Contains("Discarding unnecessary GlimUIManager instance."));
    // Just the extra component goes; its game object stays and can still be asked for it.
    EXPECT_FALSE(extra->GetComponent<GlimUIManager>());
    EXPECT_NE(GlimUIManager::Instance()->gameObjectRef(), extra);
}

// Touch path: a second finger that begins on another item takes the press over; the first item
// goes up without a click (the finger was never lifted from it) and is released.
TEST_F(GlimUITest, SecondPressOnAnotherItemReleasesTheFirstWithoutAClick) {
    Build({{"a", "", {-1.5f, 0, 0}, {1, 1, 0.2f}, true, false, false},
           {"b", "", {1.5f, 0, 0}, {1, 1, 0.2f}, true, false, false}});
    const int f = Next();
    PressAt(f, {-1.5f, 0, 0}, 0);
    PressAt(f + 1, {1.5f, 0, 0}, 1);
    ReleaseAt(f + 2, {1.5f, 0, 0}, 1);
    ReleaseAt(f + 3, {-1.5f, 0, 0}, 0);  // the first finger no longer tracks anything
    Frames(2);
    EXPECT_THAT(Events(), ElementsAre("a down", "a up", "a release", "b down"));
    Frames(2);
    // The lift of finger 0 on the last frame leaves no trace, as its item was released when finger
    // 1 pressed "b".
    EXPECT_THAT(Events(), ElementsAre("a down", "a up", "a release", "b down", "b up", "b click", "b release"));
}

// A second finger on the item already pressed: it is pressed again and ignores it.
TEST_F(GlimUITest, SecondPressOnTheSameItemIsIgnored) {
    Build({{"a", "", {0, 0, 0}, {1, 1, 0.2f}, true, false, false}});
    const int f = Next();
    PressAt(f, {0, 0, 0}, 0);
    PressAt(f + 1, {0.1f, 0, 0}, 1);
    ReleaseAt(f + 2, {0.1f, 0, 0}, 1);
    Frames(3);
    EXPECT_THAT(Events(), ElementsAre("a down", "a up", "a click", "a release"));
    // The item takes over the second finger's touch without a new down. Lifting finger 1 therefore
    // ends the press with a click, although finger 0 is still on the item.
    EXPECT_EQ(Item("a").Touch().fingerId, 1);
}

// A delayed press counts stillness only: a move of more than a millimetre starts it over.
TEST_F(GlimUITest, DelayedPressStartsOverWhenTheFingerMovesAMillimetre) {
    Build({{"parent", "", {0, 0, 0}, {4, 4, 0.2f}, true, false, false},
           {"child", "parent", {0, 0, -0.5f}, {1, 1, 0.2f}, false, true, false}});
    const float mm = 1 / GlimUIManager::PIXEL_TO_MILLIMETER;  // pixels per millimetre
    const rt::Vec2 p = cam_->WorldToScreenPoint({0, 0, 0}).xy();
    auto& in = rt::ScriptedInput::Get();
    const int f = Next();
    in.Press(f, p);
    in.Move(f + 2, {p.x + 2 * mm, p.y});    // 2 mm: the timer starts again
    in.Move(f + 3, {p.x + 2.5f * mm, p.y});  // half a millimetre: still counts as still
    // Frames f to f + 4. Without the restart the down would have come on the fourth of them;
    // counted from the move at f + 2 it is due at f + 5. The last move is measured from the 2 mm
    // point: measured from the press it would restart the wait once more and delay the down by
    // another frame.
    Frames(5);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(Item("child").IsPressed());  // waiting, without events
    Frames(1);
    EXPECT_THAT(Events(), ElementsAre("child down", "parent down"));
}

// A scroll area taking the touch over turns a waiting delayed press into "up" without "down".
TEST_F(GlimUITest, TakeOverByTheParentEndsAWaitingChildPressWithoutDown) {
    Build({{"parent", "", {0, 0, 0}, {4, 4, 0.2f}, true, false, false},
           {"child", "parent", {0, 0, -0.5f}, {1, 1, 0.2f}, false, true, false}});
    // Makes the parent go down at once when a child is touched, while the child itself is still
    // waiting out its delay.
    Item("parent").registerPressFromChildren = true;
    const int f = Next();
    PressAt(f, {0, 0, 0});
    ReleaseAt(f + 2, {0, 0, 0});
    Frames(1);
    EXPECT_THAT(Events(), ElementsAre("parent down"));
    GlimUIManager::Instance()->OverrideClearAllChildrenPresses(Item("parent"));
    EXPECT_EQ(GlimUIManager::Instance()->PressedUIItem(), &Item("parent"));
    Frames(2);
    // The child gets an up but no click or release. The parent is now the pressed item, so the
    // click at the lift goes to it, which does not happen for an ordinary nested press.
    EXPECT_THAT(Events(), ElementsAre("parent down", "child up", "parent up", "parent click", "parent release"));
}

// Lets a test set the drag state directly, so the registry can be checked without scripting a real
// drag.
class FakeScrollArea : public rt::Component, public IGlimUIScrollable {
    RT_COMPONENT(FakeScrollArea, rt::Component, "Test.FakeScrollArea")
public:
    bool dragging = false;
    bool IsMovingByDrag() const override { return dragging; }
};

TEST_F(GlimUITest, ScrollRegistryAnswersWhetherAnotherAreaIsDragged) {
    Build({});
    auto m = GlimUIManager::Instance();
    auto a = rt::GameObject::Create("a")->AddComponent<FakeScrollArea>();
    auto b = rt::GameObject::Create("b")->AddComponent<FakeScrollArea>();
    m->RegisterScrollableArea(a);
    m->RegisterScrollableArea(a);
    m->RegisterScrollableArea(b);
    a->dragging = true;
    EXPECT_FALSE(m->IsalreadyScrolling(*a));  // only the others count
    EXPECT_TRUE(m->IsalreadyScrolling(*b));
    m->UnRegisterScrollableArea(a);
    // One removal is enough although "a" was registered twice, and its drag no longer counts even
    // though the flag is still set.
    EXPECT_FALSE(m->IsalreadyScrolling(*b));
}

// --- the scaling press control -----------------------------------------------------------------

TEST_F(GlimUITest, TweenItemShrinksWhilePressedAndKeepsTheHitBoxWorldSize) {
    Build({{"btn", "", {0, 0, 0}, {1, 1, 0.2f}, true, false, false}});
    auto tween = objects_["btn"]->AddComponent<GlimUITweenItem>();
    // The item is assigned while the component is disabled, so that it is already in place when
    // the component is enabled again.
    tween->SetEnabled(false);
    tween->uiItem = objects_["btn"]->GetComponent<GlimUIItem>();
    tween->SetEnabled(true);
    auto box = objects_["btn"]->GetComponent<rt::BoxCollider>();
    const int f = Next();
    PressAt(f, {0, 0, 0});
    ReleaseAt(f + 10, {0, 0, 0});
    Frames(8);
    EXPECT_NEAR(objects_["btn"]->transform().localScale().x, 0.9f, 1e-5f);
    const float grown = 1 + 2 * GlimUIManager::buttonExpandThreshold;
    // The local size has to grow as the scale shrinks: about 2.77 / 0.9 = 3.08 at full press.
    EXPECT_NEAR(box->size().x * 0.9f, grown, 1e-4f);  // world size unchanged
    Frames(10);
    EXPECT_NEAR(objects_["btn"]->transform().localScale().x, 1, 1e-5f);
    EXPECT_FALSE(tween->internalTweenInProgress());
}

TEST_F(GlimUITest, TweenItemReleasedMidwayTakesTheNewPathFromItsElapsedTime) {
    Build({{"btn", "", {0, 0, 0}, {1, 1, 0.2f}, true, false, false}});
    auto tween = objects_["btn"]->AddComponent<GlimUITweenItem>();
    tween->SetEnabled(false);
    tween->uiItem = objects_["btn"]->GetComponent<GlimUIItem>();
    tween->SetEnabled(true);
    tween->ButtonDown();
    Frames(3);  // 0.05 s into the shrinking
    const float reached = objects_["btn"]->transform().localScale().x;
    EXPECT_NEAR(reached, 0.95f, 1e-3f);
    tween->ButtonUp();
    Frames(1);
    // The 0.05 s already spent carry over to the way back, so its first frame is at 4/6 of the
    // path and not at 1/6: 0.95 + 0.05 x 4/6, about 0.983.
    EXPECT_NEAR(objects_["btn"]->transform().localScale().x, reached + (1 - reached) * (4 / 6.0f), 2e-3f);
    Frames(5);
    EXPECT_NEAR(objects_["btn"]->transform().localScale().x, 1, 1e-5f);
}

TEST_F(GlimUITest, TweenItemThatCannotBeHeldGrowsBackRightAfterShrinking) {
    Build({{"btn", "", {0, 0, 0}, {1, 1, 0.2f}, true, false, false}});
    auto tween = objects_["btn"]->AddComponent<GlimUITweenItem>();
    tween->SetEnabled(false);
    tween->uiItem = objects_["btn"]->GetComponent<GlimUIItem>();
    tween->canButtonBeHeldDown = false;
    tween->SetEnabled(true);
    const int f = Next();
    PressAt(f, {0, 0, 0});
    ReleaseAt(f + 30, {0, 0, 0});
    // The press frame and six frames of shrinking, 0.1 s, end exactly at the smallest size.
    Frames(7);
    EXPECT_NEAR(objects_["btn"]->transform().localScale().x, 0.9f, 1e-5f);
    Frames(10);  // the finger is still down
    EXPECT_NEAR(objects_["btn"]->transform().localScale().x, 1, 1e-5f);
    EXPECT_FALSE(tween->internalTweenInProgress());
    // Nothing keeps running: the next press shrinks from the start of its path.
    Frames(25);
    tween->ButtonDown();
    Frames(3);
    // Halfway from 1 to 0.9 after 0.05 s. Elapsed time left over from the earlier tween would give
    // a smaller value.
    EXPECT_NEAR(objects_["btn"]->transform().localScale().x, 0.95f, 1e-3f);
}

}  // namespace
