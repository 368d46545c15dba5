// The input manager's back key and pointer events, the finger-path recogniser and the
// orientation observer, on the fixed-step clock with scripted input.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "input/InputManager.h"
#include "input/InputPatternManager.h"
#include "input/OrientationObserver.h"
#include "runtime/input/Input.h"
#include "runtime/input/ScriptedInput.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Camera2D.h"
#include "runtime/render/Screen.h"
#include "runtime/time/Time.h"
#include "support/EngineFixture.h"

using ::testing::ElementsAre;

namespace {

// The events, the script queue and the device screen are static and shared by the whole process.
// Handlers added by the tests capture locals by reference, so none may outlive its test; that is
// why the statics are reset at both ends.
class InputTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        rt::Input::Reset();
        rt::ScriptedInput::Get().Clear();
        InputManager::ResetStatics();
        OrientationObserver::ResetStatics();
        DeviceScreen::Reset();
    }
    void TearDown() override {
        InputManager::ResetStatics();
        OrientationObserver::ResetStatics();
        DeviceScreen::Reset();
        EngineTest::TearDown();
    }
    // A main camera (10 high, 5.625 wide) with a 2D camera, and the components asked for.
    template <class... C>
    void Build() {
        // The camera is built before the components under test, so a main camera with its 2D
        // camera is already there when they are added. The objects are made inside the scene's
        // builder and so belong to the scene that LoadSceneNow brings in.
        rt::SceneManager::Register("Input", [] {
            auto camObj = rt::GameObject::Create("Main Camera");
            camObj->SetTag("MainCamera");
            camObj->transform().SetPosition({0, 0, -10});
            camObj->AddComponent<rt::Camera>();
            camObj->AddComponent<rt::Camera2D>();
            auto go = rt::GameObject::Create("Input");
            (go->AddComponent<C>(), ...);
        });
        rt::SceneManager::LoadSceneNow("Input");
        Frames(1);
    }
    // Script times are absolute frame numbers, not delays. A test takes this as its base and adds
    // offsets: at 60 frames a second, f + 30 is half a second on.
    static int Next() { return rt::ScriptedInput::NextFrame(); }
};

TEST_F(InputTest, TheBackKeyIsThrottledToOneEventInSixTenthsOfASecond) {
    Build<InputManager>();
    int events = 0;
    InputManager::onEscape.Add([&] { ++events; });
    auto& in = rt::ScriptedInput::Get();
    const int f = Next();
    in.BackKey(f + 10);  // released at about 0.2 s: inside the first 0.6 s, ignored
    in.BackKey(f + 48);  // about 0.82 s
    in.BackKey(f + 78);  // 0.5 s later: refused
    in.BackKey(f + 120);  // 0.7 s after the first one that counted
    // The checks come after 13, 53, 83 and 128 frames, in each case a few frames past one of the
    // presses at 10, 48, 78 and 120, so each count tells the fate of one press.
    Frames(13);
    EXPECT_EQ(events, 0);
    Frames(40);
    EXPECT_EQ(events, 1);
    Frames(30);
    EXPECT_EQ(events, 1);
    Frames(45);
    EXPECT_EQ(events, 2);
}

TEST_F(InputTest, ResettingTheEscapeStateNeedsAnotherFullInterval) {
    Build<InputManager>();
    int events = 0;
    InputManager::onEscape.Add([&] { ++events; });
    // A full second passes first, so a press here would count if the state were not reset. The
    // press then comes about 30 frames (0.5 s) after the reset, inside the 0.6 s interval, and is
    // ignored.
    Frames(60);
    InputManager::Instance()->ResetAndroidEscapeKeyState();
    rt::ScriptedInput::Get().BackKey(Next() + 30);
    Frames(35);
    EXPECT_EQ(events, 0);
}

TEST_F(InputTest, NothingIsRaisedAtTimeScaleZero) {
    Build<InputManager>();
    int events = 0;
    InputManager::onEscape.Add([&] { ++events; });
    InputManager::onMouseDown.Add([&](rt::Vec3) { ++events; });
    // Waits out the back key's opening 0.6 s, so that the time scale is the only thing left that
    // can hold the event back.
    Frames(60);
    rt::Time::SetTimeScale(0);
    rt::ScriptedInput::Get().BackKey(Next());
    rt::ScriptedInput::Get().Tap(Next() + 2, {100, 100});
    Frames(5);
    EXPECT_EQ(events, 0);
    // The time scale is engine-wide. The check above is an EXPECT, so this line is reached even
    // when it fails.
    rt::Time::SetTimeScale(1);
}

TEST_F(InputTest, PointerEventsFollowTheFirstTouch) {
    Build<InputManager>();
    std::vector<std::string> log;
    InputManager::onMouseDown.Add([&](rt::Vec3 p) { log.push_back("down " + std::to_string(int(p.x))); });
    InputManager::onMouseDrag.Add([&](rt::Vec3 p) { log.push_back("drag " + std::to_string(int(p.x))); });
    InputManager::onMouseUp.Add([&](rt::Vec3 p) { log.push_back("up " + std::to_string(int(p.x))); });
    // Two steps over 200 pixels put the finger at 200 and then 300, and the release is reported
    // where the last move ended. Only x is logged, since y stays at 100.
    rt::ScriptedInput::Get().Drag(Next(), {100, 100}, {300, 100}, 2);
    Frames(5);
    // The press frame counts as a drag from where the last press ended (here the start).
    EXPECT_THAT(log, ElementsAre("down 100", "drag 100", "drag 200", "drag 300", "up 300"));
}

// A path along the bottom row and up the right column calls the action for its digits.
TEST_F(InputTest, AFingerPathOverTheCellsCallsItsAction) {
    Build<InputManager, InputPatternManager>();
    int calls = 0;
    // The id is non-zero for a new path and 0 for one already registered. Both actions raise the
    // same counter, so the total of 1 further down also shows that only one of them ran.
    ASSERT_NE(InputPatternManager::RegisterPattern("12369", [&] { ++calls; }), 0);
    EXPECT_EQ(InputPatternManager::RegisterPattern("12369", [&] { ++calls; }), 0);  // taken
    // Cell centres in pixels on the 720 x 1280 screen: columns 120, 360, 600; rows 213, 640, 1067.
    auto& in = rt::ScriptedInput::Get();
    int f = Next();
    // The cells are numbered from 1 at the bottom left, three to a row, with y growing upwards:
    // (360, 213) is 2 and (600, 1067) is 9. The second point, x = 240, lies on the border between
    // cells 1 and 2 and must add no digit of its own.
    const rt::Vec2 path[] = {{120, 213}, {240, 213}, {360, 213}, {600, 213}, {600, 640}, {600, 1067}};
    in.Press(f, path[0]);
    for (int i = 1; i < 6; ++i) in.Move(f + i, path[i]);
    in.Release(f + 6);
    Frames(8);
    EXPECT_EQ(InputPatternManager::Instance()->pattern, "12369");
    EXPECT_EQ(calls, 1);
    // The same path lifted between two cells calls nothing.
    f = Next();
    in.Press(f, path[0]);
    for (int i = 1; i < 6; ++i) in.Move(f + i, path[i]);
    // (600, 860) is about halfway between the centres of cells 6 and 9. The digits were all passed
    // again, so only the place of the release can stop the action.
    in.Move(f + 6, {600, 860});
    in.Release(f + 7);
    Frames(9);
    EXPECT_EQ(calls, 1);
}

TEST_F(InputTest, ComingBackToACellRecordsItAgain) {
    Build<InputManager, InputPatternManager>();
    auto& in = rt::ScriptedInput::Get();
    const int f = Next();
    in.Press(f, {120, 213});
    in.Move(f + 1, {360, 213});
    // Cell 1 was left for cell 2 in between, so it is recorded a second time. A recogniser that
    // kept only unvisited cells would give "12".
    in.Move(f + 2, {120, 213});
    in.Release(f + 3);
    Frames(5);
    EXPECT_EQ(InputPatternManager::Instance()->pattern, "121");
}

TEST_F(InputTest, TurningToLandscapeSwitchesTheCameraAtOnceAndTellsTheScreensAfterTheTurn) {
    Build<OrientationObserver>();
    auto tk = rt::Camera::main()->GetComponent<rt::Camera2D>();
    EXPECT_EQ(tk->nativeResolution(), (rt::Vec2{640, 960}));
    std::vector<ScreenOrientation> changes;
    OrientationObserver::onChange.Add([&](ScreenOrientation o) { changes.push_back(o); });
    // Only the device's orientation changes here; the screen's pixel size stays portrait until
    // Screen::Set below. The camera follows the first, the change event waits for the second.
    DeviceScreen::SetOrientation(ScreenOrientation::LandscapeLeft);
    Frames(1);
    EXPECT_EQ(OrientationObserver::orientation, ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(tk->nativeResolution(), (rt::Vec2{960, 640}));
    Frames(3);
    EXPECT_TRUE(changes.empty());  // the screen is still portrait
    // The pixels have turned now. The first frame after it must still be silent, and the event
    // comes on the second.
    rt::Screen::Set(1280, 720, 320);
    Frames(1);
    EXPECT_TRUE(changes.empty());
    Frames(1);
    EXPECT_THAT(changes, ElementsAre(ScreenOrientation::LandscapeLeft));
    // Back to portrait: auto rotation without a landscape turn counts as portrait.
    DeviceScreen::autorotateToLandscapeLeft = DeviceScreen::autorotateToLandscapeRight = false;
    DeviceScreen::SetOrientation(ScreenOrientation::AutoRotation);
    rt::Screen::Set(720, 1280, 320);
    Frames(3);
    EXPECT_EQ(OrientationObserver::orientation, ScreenOrientation::Portrait);
    EXPECT_THAT(changes, ElementsAre(ScreenOrientation::LandscapeLeft, ScreenOrientation::Portrait));
    EXPECT_EQ(tk->nativeResolution(), (rt::Vec2{640, 960}));
}

TEST_F(InputTest, AWindowReportsItsOrientationFromItsShape) {
    // No scene is built and no frame is run: the orientation is worked out from the current size
    // when asked. 1000 x 600 is wider than high, so it reads as landscape.
    DeviceScreen::SetFollowWindowShape(true);
    rt::Screen::Set(1000, 600, 96);
    EXPECT_EQ(DeviceScreen::orientation(), ScreenOrientation::LandscapeLeft);
    rt::Screen::Set(600, 1000, 96);
    EXPECT_EQ(DeviceScreen::orientation(), ScreenOrientation::Portrait);
}

TEST_F(InputTest, UnlockingTheOrientationAllowsEveryTurn) {
    // Locking first closes the landscape turn, so the checks after the unlock see a real change
    // and not a default that was already true.
    OrientationObserver::OrientationLock(true);
    EXPECT_FALSE(DeviceScreen::autorotateToLandscapeLeft);
    OrientationObserver::OrientationLock(false);
    EXPECT_TRUE(DeviceScreen::autorotateToLandscapeLeft);
    EXPECT_EQ(DeviceScreen::orientation(), ScreenOrientation::AutoRotation);
}

}  // namespace
