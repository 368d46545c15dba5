#pragma once
// The input frame record and its static facade.
//
// Once per frame, in the Input phase (see Engine.h), the sources are sampled and the record for
// the frame is built; everything read through rt::Input during the frame comes from it.
// Touches:
//  - A touch's first frame is Began (delta 0, deltaTime 0), later frames are Moved (its position
//    changed since the previous frame) or Stationary, and its last frame is Ended (or Canceled):
//    that frame is reported once, then the touch is gone. A touch that goes down and up within
//    one frame still shows Began, then Ended on the next frame.
//  - deltaPosition is the change since the previous frame; deltaTime is the unscaled frame delta.
//  - Touches are listed in the order they began.
//  - With multi-touch off only the first finger is reported: a finger that goes down while
//    another is being reported is ignored for its whole life.
// The primary pointer: mouse button 0 and mousePosition. The mouse drives them, and so does the
// first reported touch (from its Began to its Ended frame) while simulateMouseWithTouches is on
// (the default), as on a phone. A mouse press does not create a touch.
// Buttons and keys: held, went down this frame, went up this frame. A press and a release of the
// same button or key within one frame are spread over two frames, so neither is lost.
// The back key is Escape: backKeyReleased() is true on the frame Escape goes up.
#include <array>
#include <bitset>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/input/InputSource.h"
#include "runtime/kernel/Math.h"

namespace rt {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = -1;
    Vec2 position;
    Vec2 deltaPosition;
    float deltaTime = 0;
    TouchPhase phase = TouchPhase::Canceled;
};

// Key codes (values as the usual engine numbering: ASCII for printable keys).
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    UpArrow = 273, DownArrow, RightArrow, LeftArrow, Insert, Home, End, PageUp, PageDown,
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    RightShift = 303, LeftShift, RightControl, LeftControl, RightAlt, LeftAlt,
    Menu = 319,
};
constexpr int kKeyCodeCount = 512;  // every KeyCode value is below this
constexpr int kMouseButtonCount = 5;

struct InputFrame {
    int frame = 0;  // Time::frameCount() of the frame it was sampled in
    std::vector<Touch> touches;
    Vec2 mousePosition;
    std::array<bool, kMouseButtonCount> mouseHeld{}, mouseDown{}, mouseUp{};
    Vec2 scrollDelta;
    std::bitset<kKeyCodeCount> keysHeld, keysDown, keysUp;
};

class Input {
public:
    static const InputFrame& current();

    static int touchCount();
    // Out of range: an error log and a default touch (finger -1, phase Canceled).
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool on);
    static bool simulateMouseWithTouches();
    static void SetSimulateMouseWithTouches(bool on);

    // (x, y, 0) in screen pixels.
    static Vec3 mousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mouseScrollDelta();
    // "Mouse ScrollWheel": the wheel's y steps times 0.1 this frame. Any other name logs the
    // error "Input axis <name> is not set up." once and reads 0.
    static float GetAxis(std::string_view name);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();
    // The back key (Escape) went up this frame.
    static bool backKeyReleased();

    // A device source beside the scripted one (none by default); null removes it.
    static void SetSource(std::shared_ptr<InputSource> source);
    static std::shared_ptr<InputSource> source();

    // Builds this frame's record; the engine calls it in the Input phase.
    static void Sample();
    // Registers the Input-phase hook (once per process); every entry point calls it.
    static void EnsureHooked();

    // Clears every touch, button, key and pending scripted event, switches multi-touch and
    // mouse simulation back on, and resets the device source (which stays set). For tests.
    static void Reset();
};

}  // namespace rt
