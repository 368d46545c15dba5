/*
 * Turns raw pointer, mouse, wheel and key events into one record per frame, which the query
 * methods read. Sample ages the touches, gathers held-over, device and scripted events in that
 * order, applies them to the raw state, then derives the record from it. An event that would hide
 * an earlier change of the same finger, button or key in that frame is carried to the next one.
 * All state sits in a single static object, so a record reference shows new contents after the
 * next Sample.
 */
#include "runtime/input/Input.h"

#include <algorithm>
#include <set>
#include <string>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/input/ScriptedInput.h"
#include "runtime/time/Time.h"
#include "runtime/kernel/Resets.h"

namespace rt {

namespace {

using T = InputEvent::Type;

struct Track {
    int finger = 0;
    Vec2 pos;
    Vec2 prev;  // position at the previous frame
    bool began = false;
    bool ended = false;
    bool canceled = false;
    bool suppressed = false;  // went down while multi-touch was off and another finger was down
};

// The raw fields hold what the events last said and the prev fields what the previous record held;
// down and up flags come from comparing the two.
struct InputState {
    InputFrame frame;
    std::vector<Track> tracks;  // in the order they began
    std::vector<InputEvent> carry;  // events spread over to the next frame
    std::vector<InputEvent> events;  // this frame's, reused
    std::vector<int> blocked;  // fingers whose later events this frame wait for the next
    // prevHeld includes the press simulated by a touch, while rawMouse holds real mouse buttons
    // only.
    std::array<bool, kMouseButtonCount> rawMouse{}, prevHeld{}, mouseChanged{};
    Vec2 rawMousePos;
    std::bitset<kKeyCodeCount> rawKeys, prevKeys, keyChanged;
    // The finger acting as the mouse, or -1 for none.
    int primaryFinger = -1;
    Vec2 scroll;
    bool multiTouch = true;
    bool simulateMouse = true;
    std::shared_ptr<InputSource> device;
    // The transparent comparator lets a string_view be looked up without building a string.
    std::set<std::string, std::less<>> warnedAxes;
};

InputState& S() {
    static InputState s;
    return s;
}

// A reset forgets every touch, button, key and scripted event, so the next run (or test) starts
// with nothing held.
[[maybe_unused]] const bool kResetHooked = Resets::Add("Input", [] { Input::Reset(); }, Resets::World);

// Null when the finger has no track. A lifted finger is still found until the next Sample removes
// it. The pointer goes stale once tracks is changed.
Track* FindTrack(InputState& s, int finger) {
    for (auto& t : s.tracks)
        if (t.finger == finger) return &t;
    return nullptr;
}

bool Blocked(const InputState& s, int finger) {
    return std::find(s.blocked.begin(), s.blocked.end(), finger) != s.blocked.end();
}

// Blocking the finger keeps its later events behind this one. Buttons and keys pass false because
// their ids are not fingers; their changed flag stays set for the frame and holds back later
// events by itself.
void Defer(InputState& s, const InputEvent& e, bool blockFinger) {
    s.carry.push_back(e);
    if (blockFinger && !Blocked(s, e.id)) s.blocked.push_back(e.id);
}

void ApplyPointer(InputState& s, const InputEvent& e) {
    // A finger already waiting queues everything, so a move cannot overtake the press before it.
    // It is blocked already, hence false.
    if (Blocked(s, e.id)) return Defer(s, e, false);
    Track* t = FindTrack(s, e.id);
    switch (e.type) {
        case T::PointerDown: {
            if (t) {
                // Lifted earlier this frame: the new press starts next frame. A second down of
                // a finger that is already down is ignored.
                if (t->ended || t->canceled) Defer(s, e, true);
                return;
            }
            bool suppressed = false;
            // Suppression is decided once, at the press. With finger 0 down, finger 1 is tracked
            // but left out of the record, and stays left out after finger 0 lifts.
            if (!s.multiTouch) {
                for (const auto& o : s.tracks) {
                    if (o.suppressed) continue;
                    // The reported finger lifted this frame: take this press on the next one.
                    if (o.ended || o.canceled) return Defer(s, e, true);
                    suppressed = true;
                }
            }
            Track n;
            n.finger = e.id;
            // Equal positions make the first delta zero.
            n.pos = n.prev = e.position;
            n.began = true;
            n.suppressed = suppressed;
            s.tracks.push_back(n);
            return;
        }
        case T::PointerMove:
            if (!t || t->ended || t->canceled) return;
            if (t->began) return Defer(s, e, true);  // a touch's first frame shows where it went down
            t->pos = e.position;
            return;
        case T::PointerUp:
        case T::PointerCancel:
            if (!t || t->ended || t->canceled) return;
            // Ending the track now would make the touch vanish without its first frame. A down and
            // up polled in frame 10 give Began in 10 and Ended in 11.
            if (t->began) return Defer(s, e, true);
            if (e.type == T::PointerUp)
                t->ended = true;
            else
                t->canceled = true;
            // A cancel, or an up without a position, leaves the touch where it was last seen.
            if (e.hasPosition && e.type == T::PointerUp) t->pos = e.position;
            return;
        default:
            return;
    }
}

void Apply(InputState& s, const InputEvent& e) {
    switch (e.type) {
        case T::PointerDown:
        case T::PointerMove:
        case T::PointerUp:
        case T::PointerCancel:
            return ApplyPointer(s, e);
        case T::MouseMove:
            s.rawMousePos = e.position;
            return;
        case T::MouseDown:
        case T::MouseUp: {
            if (e.id < 0 || e.id >= kMouseButtonCount) return;
            const auto b = static_cast<size_t>(e.id);
            // One change per button and frame: down, up, down polled in frame 10 is applied in
            // frames 10, 11 and 12. A deferred event also keeps its position back until then.
            if (s.mouseChanged[b]) return Defer(s, e, false);
            const bool down = e.type == T::MouseDown;
            if (e.hasPosition) s.rawMousePos = e.position;
            // A repeated state returns before the changed flag is set, so it does not delay a real
            // change later in the frame.
            if (s.rawMouse[b] == down) return;
            s.rawMouse[b] = down;
            s.mouseChanged[b] = true;
            return;
        }
        case T::Scroll:
            // Several wheel events in a frame add up.
            s.scroll += e.delta;
            return;
        case T::KeyDown:
        case T::KeyUp: {
            // The id indexes the key bitsets, so zero (None) and values of kKeyCodeCount or above
            // are dropped.
            if (e.id <= 0 || e.id >= kKeyCodeCount) return;
            const auto k = static_cast<size_t>(e.id);
            if (s.keyChanged[k]) return Defer(s, e, false);
            const bool down = e.type == T::KeyDown;
            if (s.rawKeys[k] == down) return;  // key repeat, or an up without a down
            s.rawKeys[k] = down;
            s.keyChanged[k] = true;
            return;
        }
    }
}

}  // namespace

void Input::EnsureHooked() {
    // The static initializer runs once, so repeated calls add no second hook.
    static const bool hooked = [] {
        Engine::AddPersistentHook(Phase::Input, [] { Input::Sample(); });
        return true;
    }();
    (void)hooked;
}

void Input::Sample() {
    EnsureHooked();
    InputState& s = S();

    // Touches reported as ended last frame are gone now.
    s.tracks.erase(std::remove_if(s.tracks.begin(), s.tracks.end(),
                                  [&s](const Track& t) {
                                      if (!(t.ended || t.canceled)) return false;
                                      // Freed only now, a frame after the lift, so the last frame
                                      // could still drive the mouse position and release button 0.
                                      if (t.finger == s.primaryFinger) s.primaryFinger = -1;
                                      return true;
                                  }),
                   s.tracks.end());
    for (auto& t : s.tracks) {
        // Must run before the events are applied, so that pos minus prev is this frame's movement
        // alone.
        t.prev = t.pos;
        t.began = false;
    }
    s.mouseChanged.fill(false);
    s.keyChanged.reset();
    s.blocked.clear();
    s.scroll = {};

    // Events held over from last frame first, then the device's, then the scripted ones.
    auto& events = s.events;
    events.clear();
    // The swap leaves carry empty for events deferred while this list is walked; appending to the
    // walked list itself would invalidate the loop.
    events.swap(s.carry);
    if (s.device) s.device->Poll(events);
    ScriptedInput::Get().Poll(events);
    for (const auto& e : events) Apply(s, e);
    events.clear();

    InputFrame& f = s.frame;
    f.frame = Time::frameCount();
    f.touches.clear();
    const float dt = Time::unscaledDeltaTime();
    for (const auto& t : s.tracks) {
        if (t.suppressed) continue;
        // Switching multi-touch off while several fingers are down leaves their tracks alone but
        // reports only the earliest unsuppressed one.
        if (!s.multiTouch && !f.touches.empty()) break;
        Touch touch;
        touch.fingerId = t.finger;
        touch.position = t.pos;
        if (t.began) {
            touch.phase = TouchPhase::Began;
        } else {
            touch.deltaPosition = t.pos - t.prev;
            touch.deltaTime = dt;
            touch.phase = t.canceled ? TouchPhase::Canceled
                          : t.ended  ? TouchPhase::Ended
                          : (t.pos == t.prev) ? TouchPhase::Stationary
                                              : TouchPhase::Moved;
        }
        f.touches.push_back(touch);
    }

    // The primary pointer follows the first reported touch from its first to its last frame.
    const Touch* primary = nullptr;
    if (s.simulateMouse) {
        // Only a touch in its first frame can become primary. If finger 0 lifts while finger 1 is
        // held, finger 1 does not take over and the pointer does not jump to it.
        if (s.primaryFinger < 0)
            for (const auto& t : f.touches)
                if (t.phase == TouchPhase::Began) {
                    s.primaryFinger = t.fingerId;
                    break;
                }
        for (const auto& t : f.touches)
            if (t.fingerId == s.primaryFinger) primary = &t;
    } else {
        s.primaryFinger = -1;
    }
    // Writing the raw position keeps the pointer where the finger lifted until another event moves
    // it.
    if (primary) s.rawMousePos = primary->position;
    f.mousePosition = s.rawMousePos;
    for (size_t b = 0; b < static_cast<size_t>(kMouseButtonCount); ++b) {
        bool held = s.rawMouse[b];
        // The press ends on the Ended or Canceled frame itself, so mouseUp coincides with the
        // touch's last frame, unless the real button 0 is still held.
        if (b == 0 && primary && primary->phase != TouchPhase::Ended && primary->phase != TouchPhase::Canceled)
            held = true;
        f.mouseHeld[b] = held;
        // Flags compare the combined state. If the real button goes down while a touch already
        // holds button 0, no second mouseDown is reported.
        f.mouseDown[b] = held && !s.prevHeld[b];
        f.mouseUp[b] = !held && s.prevHeld[b];
        s.prevHeld[b] = held;
    }
    f.scrollDelta = s.scroll;
    f.keysHeld = s.rawKeys;
    // A key now held but not before is down; one held before but not now is up; one held in both
    // is in neither set.
    f.keysDown = s.rawKeys & ~s.prevKeys;
    f.keysUp = ~s.rawKeys & s.prevKeys;
    s.prevKeys = s.rawKeys;
}

const InputFrame& Input::current() {
    EnsureHooked();
    return S().frame;
}

int Input::touchCount() { return static_cast<int>(current().touches.size()); }

Touch Input::GetTouch(int index) {
    const auto& t = current().touches;
    // The negative test comes first because the cast would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= t.size()) {
        Log::Error("Input.GetTouch: index " + std::to_string(index) + " out of range");
        return Touch{};
    }
    return t[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::touches() { return current().touches; }
bool Input::multiTouchEnabled() { return S().multiTouch; }
void Input::SetMultiTouchEnabled(bool on) {
    EnsureHooked();
    S().multiTouch = on;
}
bool Input::simulateMouseWithTouches() { return S().simulateMouse; }
void Input::SetSimulateMouseWithTouches(bool on) {
    EnsureHooked();
    S().simulateMouse = on;
}

Vec3 Input::mousePosition() { return Vec3{current().mousePosition}; }

bool Input::GetMouseButton(int b) {
    // A button number out of range reads false and never reaches the array.
    return b >= 0 && b < kMouseButtonCount && current().mouseHeld[static_cast<size_t>(b)];
}
bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < kMouseButtonCount && current().mouseDown[static_cast<size_t>(b)];
}
bool Input::GetMouseButtonUp(int b) {
    return b >= 0 && b < kMouseButtonCount && current().mouseUp[static_cast<size_t>(b)];
}
Vec2 Input::mouseScrollDelta() { return current().scrollDelta; }

float Input::GetAxis(std::string_view name) {
    // Three steps up in a frame read as 0.3.
    if (name == "Mouse ScrollWheel") return current().scrollDelta.y * 0.1f;
    auto& warned = S().warnedAxes;
    if (warned.find(name) == warned.end()) {
        warned.emplace(name);
        Log::Error("Input axis " + std::string(name) + " is not set up.");
    }
    return 0;
}

namespace {
// i is written only on success, so callers must test the result before using it, as the && in the
// key queries does.
bool KeyIndex(KeyCode k, size_t& i) {
    const int v = static_cast<int>(k);
    if (v <= 0 || v >= kKeyCodeCount) return false;
    i = static_cast<size_t>(v);
    return true;
}
}  // namespace

bool Input::GetKey(KeyCode k) {
    size_t i;
    return KeyIndex(k, i) && current().keysHeld[i];
}
bool Input::GetKeyDown(KeyCode k) {
    size_t i;
    return KeyIndex(k, i) && current().keysDown[i];
}
bool Input::GetKeyUp(KeyCode k) {
    size_t i;
    return KeyIndex(k, i) && current().keysUp[i];
}
bool Input::anyKey() {
    const auto& f = current();
    // Mouse buttons count as keys here, including button 0 pressed by a touch.
    return f.keysHeld.any() || std::any_of(f.mouseHeld.begin(), f.mouseHeld.end(), [](bool b) { return b; });
}
bool Input::anyKeyDown() {
    const auto& f = current();
    return f.keysDown.any() || std::any_of(f.mouseDown.begin(), f.mouseDown.end(), [](bool b) { return b; });
}
bool Input::backKeyReleased() { return GetKeyUp(KeyCode::Escape); }

void Input::SetSource(std::shared_ptr<InputSource> source) {
    EnsureHooked();
    S().device = std::move(source);
}

std::shared_ptr<InputSource> Input::source() { return S().device; }

void Input::Reset() {
    InputState& s = S();
    // The device is moved out first because assigning a fresh state would drop it.
    auto device = std::move(s.device);
    // The prev fields are cleared too, so what was held gives no up flag in the next frame. Axis
    // names already warned about will log again.
    s = InputState{};
    s.device = std::move(device);
    if (s.device) s.device->Reset();
    ScriptedInput::Get().Clear();
}

}  // namespace rt
