/*
 * Schedules scripted input against absolute frame numbers, runs engine frames one at a time and
 * compares what Input reports in each of them. Next gives the number of the frame that the
 * following Frames(1) will process, so a test takes it once and offsets its later events from it.
 * The fixture turns the current touches into short strings, which lets a whole run be compared as
 * a list of frames. FakeDevice stands for a platform source polled beside the script, and Watcher
 * shows what a component sees from inside its own Update.
 */
#include <memory>
#include <string>
#include <vector>

#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/input/Input.h"
#include "runtime/physics/Physics.h"
#include "runtime/render/Screen.h"
#include "runtime/input/ScriptedInput.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

class InputTest : public plk::test::EngineTest {
protected:
    // The reset keeps the device, so a test's own source is taken out here.
    void TearDown() override {
        // Input is global state and would otherwise keep a FakeDevice for the tests that follow.
        // It is detached before the base teardown runs.
        Input::SetSource(nullptr);
        EngineTest::TearDown();
    }
    static ScriptedInput& In() { return ScriptedInput::Get(); }
    // Events scheduled for this number are visible after the next Frames(1). Once a frame has run
    // the value has moved on, so tests that need a fixed origin store it first.
    static int Next() { return ScriptedInput::NextFrame(); }
    // "phase@x,y" for every touch of the current frame.
    static std::vector<std::string> Touches() {
        // Each entry reads finger:phase@x,y, with the phase as its enum number: 0 is Began, 2
        // Stationary and 3 Ended in the expectations below. The casts cut positions to whole
        // pixels, so small float differences after the decimal point don't matter.
        std::vector<std::string> out;
        for (const auto& t : Input::touches())
            out.push_back(std::to_string(t.fingerId) + ":" + std::to_string(static_cast<int>(t.phase)) + "@" +
                          std::to_string(static_cast<int>(t.position.x)) + "," +
                          std::to_string(static_cast<int>(t.position.y)));
        return out;
    }
};

// Records what Input shows to a component's Update.
class Watcher : public Component {
    RT_COMPONENT(Watcher, Component, "Test.Watcher")
public:
    // One entry per frame the component lives through, so the index is also the frame offset from
    // its creation.
    std::vector<int> seen;  // touchCount per update

protected:
    void Update() override { seen.push_back(Input::touchCount()); }
};

// A source with a hand-filled queue. Tests push events into next, and one Poll hands them over.
class FakeDevice : public InputSource {
public:
    std::vector<InputEvent> next;
    int resets = 0;
    void Poll(std::vector<InputEvent>& out) override {
        // Appends rather than assigns, because the list is shared with events from other sources.
        // Clearing the queue afterwards makes each event arrive in one frame only.
        out.insert(out.end(), next.begin(), next.end());
        next.clear();
    }
    void Reset() override { ++resets; }
};

}  // namespace

// No event is scheduled for f + 2, and that gap is what yields Stationary. The release at f + 3
// repeats the last position, so its delta is zero; the move gives {110 - 100, 230 - 200} = {10,
// 30}.
TEST_F(InputTest, TouchGoesThroughBeganMovedStationaryEndedInOrder) {
    const int f = Next();
    In().Press(f, {100, 200});
    In().Move(f + 1, {110, 230});
    In().Release(f + 3, {110, 230});
    std::vector<TouchPhase> phases;
    std::vector<Vec2> deltas;
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        if (Input::touchCount() == 0) {
            // Canceled can serve as the marker because this script cancels nothing. The frame adds
            // no delta, which is why five phases are compared with four deltas.
            phases.push_back(TouchPhase::Canceled);  // marks "no touch"
            continue;
        }
        Touch t = Input::GetTouch(0);
        EXPECT_EQ(t.fingerId, 0);
        phases.push_back(t.phase);
        deltas.push_back(t.deltaPosition);
    }
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary,
                                               TouchPhase::Ended, TouchPhase::Canceled}));
    EXPECT_EQ(deltas, (std::vector<Vec2>{{0, 0}, {10, 30}, {0, 0}, {0, 0}}));
}

// Tap takes two frames, Began at f and Ended at f + 1. Frame f + 2 is empty, then finger 1 gets
// the same two-frame life although its press and release share f + 3. Without that spreading a
// quick tap would skip a phase and polling code could miss it.
TEST_F(InputTest, TapsAndSameFramePressReleaseShowEveryPhaseOnce) {
    const int f = Next();
    In().Tap(f, {5, 5});
    In().Press(f + 3, {7, 7}, 1);
    In().Release(f + 3, 1);  // down and up in one frame: Began now, Ended next frame
    std::vector<std::vector<std::string>> frames;
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        frames.push_back(Touches());
    }
    using V = std::vector<std::string>;
    EXPECT_EQ(frames, (std::vector<V>{V{"0:0@5,5"}, V{"0:3@5,5"}, V{}, V{"1:0@7,7"}, V{"1:3@7,7"}, V{}}));
}

// Runs one script twice, with multi-touch on and then off. Finger 1 goes down while finger 0 is
// held and outlives it, which is the case where the two settings differ.
TEST_F(InputTest, MultiTouchOffReportsOnlyTheFirstFinger) {
    const int f = Next();
    In().Press(f, {10, 10}, 0);
    In().Press(f + 1, {20, 20}, 1);
    In().Release(f + 2, 0);
    In().Release(f + 4, 1);
    In().Press(f + 5, {30, 30}, 2);
    std::vector<std::vector<std::string>> on, off;
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        on.push_back(Touches());
    }
    using V = std::vector<std::string>;
    EXPECT_EQ(on, (std::vector<V>{V{"0:0@10,10"}, V{"0:2@10,10", "1:0@20,20"}, V{"0:3@10,10", "1:2@20,20"},
                                  V{"1:2@20,20"}, V{"1:3@20,20"}, V{"2:0@30,30"}}));

    // The order matters: Reset turns multi-touch back on, so the switch has to be set after it.
    // Reset also clears fingers left over from the first run.
    Input::Reset();
    Input::SetMultiTouchEnabled(false);
    const int g = Next();
    In().Press(g, {10, 10}, 0);
    In().Press(g + 1, {20, 20}, 1);
    In().Release(g + 2, 0);
    In().Release(g + 4, 1);
    In().Press(g + 5, {30, 30}, 2);
    // At g + 3 finger 0 is gone and finger 1 is still down, yet the frame is empty: a finger
    // hidden at its press is not promoted later. Finger 2 is reported because it goes down when no
    // other finger is held.
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        off.push_back(Touches());
    }
    // The second finger, down while the first was reported, never shows up.
    EXPECT_EQ(off, (std::vector<V>{V{"0:0@10,10"}, V{"0:2@10,10"}, V{"0:3@10,10"}, V{}, V{}, V{"2:0@30,30"}}));
}

// Checks that the pointer follows a touch, then a mouse click, then stays put when the simulation
// is switched off.
TEST_F(InputTest, FirstTouchDrivesThePrimaryPointerAndTheMouseDrivesItToo) {
    const int f = Next();
    In().Press(f, {50, 60});
    In().Move(f + 1, {70, 80});
    In().Release(f + 2);
    // One row per frame. In the release frame held is already false while up is true, and x stays
    // at 70 in the last row because the pointer keeps its position after the finger has left.
    struct Expect {
        bool down, held, up;
        float x;
    } expected[] = {{true, true, false, 50}, {false, true, false, 70}, {false, false, true, 70}, {false, false, false, 70}};
    for (const auto& e : expected) {
        Frames(1);
        EXPECT_EQ(Input::GetMouseButtonDown(0), e.down);
        EXPECT_EQ(Input::GetMouseButton(0), e.held);
        EXPECT_EQ(Input::GetMouseButtonUp(0), e.up);
        EXPECT_EQ(Input::mousePosition().x, e.x);
    }

    // A mouse click: the pointer, no touch.
    const int g = Next();
    // Like a tap, a click covers two frames: the button goes down at g and up in the frame after.
    In().Click(g, {300, 400});
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vec3{300, 400, 0}));
    EXPECT_EQ(Input::touchCount(), 0);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    // With mouse simulation off a touch leaves the pointer alone.
    Input::SetSimulateMouseWithTouches(false);
    In().Press(Next(), {1, 1});
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_FALSE(Input::GetMouseButton(0));
    // The 300 is left from the click above; the touch at x = 1 would have replaced it had it still
    // driven the pointer.
    EXPECT_EQ(Input::mousePosition().x, 300.f);
}

// Walks six frames, f to f + 5. Space is down at f and up at f + 2. The back key appears as Escape
// going down at f + 2 and counts as released at f + 3, for that frame alone.
TEST_F(InputTest, KeysAndTheBackKey) {
    const int f = Next();
    In().KeyDown(f, KeyCode::Space);
    In().KeyUp(f + 2, KeyCode::Space);
    In().BackKey(f + 2);
    In().KeyDown(f + 4, KeyCode::A);
    In().KeyUp(f + 4, KeyCode::A);  // spread: down this frame, up the next
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::anyKeyDown());
    Frames(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_FALSE(Input::backKeyReleased());
    Frames(1);
    EXPECT_TRUE(Input::backKeyReleased());
    Frames(1);
    EXPECT_FALSE(Input::backKeyReleased());
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::A));
    Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_FALSE(Input::anyKey());
    // A code outside the known keys reads as not pressed instead of failing.
    EXPECT_FALSE(Input::GetKey(static_cast<KeyCode>(9999)));
}

// Two scrolls in one frame add up, 2 + 1 = 3, and the axis reports a tenth of that, 0.3. The wheel
// is a per-frame amount, so the next frame reads zero. An unknown axis reads zero too and is
// logged on its first use only, though it is read twice here.
TEST_F(InputTest, WheelAxisAndUnknownAxes) {
    In().Scroll(Next(), {0, 2});
    In().Scroll(Next(), {0, 1});
    Frames(1);
    EXPECT_EQ(Input::mouseScrollDelta(), (Vec2{0, 3}));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.3f);
    Frames(1);
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.f);
    LogCapture log;
    EXPECT_EQ(Input::GetAxis("Jump"), 0.f);
    EXPECT_EQ(Input::GetAxis("Jump"), 0.f);
    EXPECT_EQ(log.Count("Input axis Jump is not set up."), 1);
}

// Sends a tap through the camera to the screen and casts a ray back from there, so both
// projections have to agree for the button to be hit.
TEST_F(InputTest, TapAtAWorldPointLandsOnTheColliderThere) {
    auto camGo = GameObject::Create("Cam");
    camGo->transform().SetPosition({0, 0, -10});
    auto cam = camGo->AddComponent<Camera>();
    auto button = GameObject::Create("Button");
    button->transform().SetPosition({2, -3, 0});
    button->AddComponent<BoxCollider>(Vec3{0.5f, 0.5f, 0.5f});

    In().TapWorld(Next(), cam, {2, -3, 0});
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    const Vec2 p = Input::GetTouch(0).position;
    // The view is 2 * 5 = 10 units high and 10 * 0.5625 = 5.625 wide on 720 pixels, or 128 pixels
    // per unit. World x = 2 therefore lands at 360 + 256 = 616. The same scale puts y = -3 at 256,
    // which the string below relies on.
    EXPECT_NEAR(p.x, 360 + 2 * 720 / (2 * 5 * 0.5625f), 1e-2f);
    auto hit = Physics::Raycast(cam->ScreenPointToRay(Vec3{p}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject()->name(), "Button");

    // A world event whose camera is gone warns; a press is dropped, a release still lifts the
    // finger where it is, so no touch stays down for ever.
    LogCapture log;
    // Next() is now the frame of the tap's release, so this press falls one frame after it. Both
    // events still need the camera when it is destroyed, which accounts for the two warnings
    // counted below.
    In().PressWorld(Next() + 1, cam, {0, 0, 0}, 3);
    DestroyImmediate(camGo);
    Frames(1);
    EXPECT_EQ(Touches(), (std::vector<std::string>{"0:3@616,256"}));
    Frames(1);
    EXPECT_EQ(log.Count("ScriptedInput: camera of a world-point event is gone"), 2);
    EXPECT_EQ(Input::touchCount(), 0);
}

// The tap starts in the second of four frames. Were input sampled after the updates, each count
// would arrive one frame late and the list would begin 0, 0. An ended touch is still counted in
// its last frame, hence the two ones.
TEST_F(InputTest, InputIsSampledBeforeComponentsUpdate) {
    auto w = GameObject::Create("W")->AddComponent<Watcher>();
    const int f = Next();
    In().Tap(f + 1, {1, 1});
    Frames(4);
    EXPECT_EQ(w->seen, (std::vector<int>{0, 1, 1, 0}));
}

// With no finger down, index 2 yields a placeholder touch, finger -1 and Canceled, plus a log
// line. Callers get a value they can recognise, not an exception.
TEST_F(InputTest, OutOfRangeTouchIsAnErrorWithADefault) {
    LogCapture log;
    Touch t = Input::GetTouch(2);
    EXPECT_EQ(t.fingerId, -1);
    EXPECT_EQ(t.phase, TouchPhase::Canceled);
    EXPECT_TRUE(log.Contains("Input.GetTouch: index 2 out of range"));
}

// Leaves a finger and a key held, a release still queued and a setting changed, so that Reset has
// something of each kind to undo.
TEST_F(InputTest, ResetDropsScheduledEventsAndHeldState) {
    In().Press(Next(), {1, 1});
    In().KeyDown(Next(), KeyCode::Escape);
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 1);
    In().Release(Next() + 5);
    Input::SetMultiTouchEnabled(false);
    Input::Reset();
    EXPECT_EQ(In().pending(), 0u);
    EXPECT_TRUE(Input::multiTouchEnabled());
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));  // no phantom release after a reset
}

// Both sources fill one record, the device's events ahead of the scripted ones. That order decides
// which touch moves the pointer, so finger 7 at 40,50 wins over finger 0.
TEST_F(InputTest, DeviceSourceFeedsTheSameRecordBesideTheScriptedOne) {
    auto device = std::make_shared<FakeDevice>();
    Input::SetSource(device);
    InputEvent down;
    down.type = InputEvent::Type::PointerDown;
    down.id = 7;
    down.position = {40, 50};
    device->next.push_back(down);
    In().Press(Next(), {1, 2}, 0);
    Frames(1);
    EXPECT_EQ(Touches(), (std::vector<std::string>{"7:0@40,50", "0:0@1,2"}));
    EXPECT_EQ(Input::mousePosition(), (Vec3{40, 50, 0}));  // the first touch is the pointer
    Input::Reset();
    // Reset is passed on to the device once and leaves it attached, so a game can reset input
    // without installing its source again.
    EXPECT_EQ(device->resets, 1);
    EXPECT_EQ(Input::source(), device);
}
