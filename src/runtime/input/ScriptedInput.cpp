/*
 * Queues input events for chosen frames and hands them to Input as if a device had sent them. The
 * gesture methods break down into single events, and Poll takes out those whose frame has come.
 * World-point events keep their camera and point until then, so the screen position reflects the
 * camera at delivery.
 */
#include "runtime/input/ScriptedInput.h"

#include <algorithm>

#include "runtime/kernel/Log.h"
#include "runtime/time/Time.h"

namespace rt {

namespace {
using T = InputEvent::Type;

InputEvent Ev(T type, int id, Vec2 pos = {}, bool hasPosition = true) {
    InputEvent e;
    e.type = type;
    e.id = id;
    e.position = pos;
    e.hasPosition = hasPosition;
    return e;
}
}  // namespace

ScriptedInput& ScriptedInput::Get() {
    static ScriptedInput s;
    return s;
}

// The earliest frame that is still ahead, whether or not the current one has been sampled.
int ScriptedInput::NextFrame() { return Time::frameCount() + 1; }

void ScriptedInput::Add(int frame, InputEvent e) {
    // Without the hook nothing would sample Input, and the queue would never be polled.
    Input::EnsureHooked();
    events_.push_back({frame, e, false, {}, {}});
}

void ScriptedInput::AddWorld(int frame, InputEvent e, const Ref<Camera>& camera, Vec3 world) {
    Input::EnsureHooked();
    events_.push_back({frame, e, true, camera, world});
}

void ScriptedInput::Press(int frame, Vec2 p, int finger) { Add(frame, Ev(T::PointerDown, finger, p)); }
void ScriptedInput::Move(int frame, Vec2 p, int finger) { Add(frame, Ev(T::PointerMove, finger, p)); }
void ScriptedInput::Release(int frame, int finger) { Add(frame, Ev(T::PointerUp, finger, {}, false)); }
void ScriptedInput::Release(int frame, Vec2 p, int finger) { Add(frame, Ev(T::PointerUp, finger, p)); }
void ScriptedInput::Cancel(int frame, int finger) { Add(frame, Ev(T::PointerCancel, finger, {}, false)); }

void ScriptedInput::Tap(int frame, Vec2 p, int finger) {
    // Press and release are a frame apart, matching how Input reports a touch: Began first, Ended
    // on the following frame.
    Press(frame, p, finger);
    Release(frame + 1, p, finger);
}

void ScriptedInput::Drag(int frame, Vec2 from, Vec2 to, int steps, int finger) {
    Press(frame, from, finger);
    // At least one step, so the division below is never by zero and the drag still reaches its
    // end.
    steps = std::max(steps, 1);
    // With frame 10, four steps and x from 0 to 100: press in 10, moves to 25, 50, 75 and 100 in
    // 11 to 14, release in 15.
    for (int i = 1; i <= steps; ++i)
        Move(frame + i, Vec2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)), finger);
    Release(frame + steps + 1, to, finger);
}

void ScriptedInput::PressWorld(int frame, const Ref<Camera>& c, Vec3 w, int finger) {
    // The position stays zero here and is filled in by Poll.
    AddWorld(frame, Ev(T::PointerDown, finger), c, w);
}
void ScriptedInput::MoveWorld(int frame, const Ref<Camera>& c, Vec3 w, int finger) {
    AddWorld(frame, Ev(T::PointerMove, finger), c, w);
}
void ScriptedInput::ReleaseWorld(int frame, const Ref<Camera>& c, Vec3 w, int finger) {
    AddWorld(frame, Ev(T::PointerUp, finger), c, w);
}
void ScriptedInput::TapWorld(int frame, const Ref<Camera>& c, Vec3 w, int finger) {
    PressWorld(frame, c, w, finger);
    ReleaseWorld(frame + 1, c, w, finger);
}

void ScriptedInput::MouseMove(int frame, Vec2 p) { Add(frame, Ev(T::MouseMove, 0, p)); }
void ScriptedInput::MouseDown(int frame, Vec2 p, int button) { Add(frame, Ev(T::MouseDown, button, p)); }
void ScriptedInput::MouseUp(int frame, int button) { Add(frame, Ev(T::MouseUp, button, {}, false)); }
void ScriptedInput::MouseUp(int frame, Vec2 p, int button) { Add(frame, Ev(T::MouseUp, button, p)); }
void ScriptedInput::Click(int frame, Vec2 p, int button) {
    MouseDown(frame, p, button);
    MouseUp(frame + 1, p, button);
}
void ScriptedInput::Scroll(int frame, Vec2 steps) {
    // The wheel travels in delta, so the event carries no position.
    InputEvent e = Ev(T::Scroll, 0, {}, false);
    e.delta = steps;
    Add(frame, e);
}

void ScriptedInput::KeyDown(int frame, KeyCode key) { Add(frame, Ev(T::KeyDown, static_cast<int>(key), {}, false)); }
void ScriptedInput::KeyUp(int frame, KeyCode key) { Add(frame, Ev(T::KeyUp, static_cast<int>(key), {}, false)); }
void ScriptedInput::KeyPress(int frame, KeyCode key) {
    // The key is down in one frame and up in the next, so it reads as held for a single frame if
    // nothing else touches it.
    KeyDown(frame, key);
    KeyUp(frame + 1, key);
}

void ScriptedInput::Poll(std::vector<InputEvent>& out) {
    if (events_.empty()) return;
    const int now = Time::frameCount();
    // Leaves early when nothing is due, so the queue is not rebuilt on frames that only wait.
    if (std::none_of(events_.begin(), events_.end(), [now](const Scheduled& s) { return s.frame <= now; })) return;
    // Due events leave in (frame, scheduling) order; the rest keep their order.
    std::vector<Scheduled> due;
    std::vector<Scheduled> later;
    // Events for frames already past count as due, so late scheduling delivers them at the next
    // poll instead of losing them.
    for (auto& s : events_) (s.frame <= now ? due : later).push_back(std::move(s));
    events_.swap(later);
    // The sort must be stable: a move and a release scheduled for the same frame have to keep
    // their order. Events added for frames 7, 5, 5 leave as the two for 5 in their order, then 7.
    std::stable_sort(due.begin(), due.end(), [](const Scheduled& a, const Scheduled& b) { return a.frame < b.frame; });
    for (auto& s : due) {
        InputEvent e = s.event;
        if (s.atWorldPoint) {
            Camera* cam = s.camera.get();
            if (!cam) {
                Log::Warning("ScriptedInput: camera of a world-point event is gone");
                // A press or move has no meaning without a position and is dropped, but a dropped
                // release would leave the finger down for good.
                if (e.type != InputEvent::Type::PointerUp) continue;
                e.hasPosition = false;  // still lift the finger, where it is
            } else {
                e.position = cam->WorldToScreenPoint(s.world).xy();
                e.hasPosition = true;
            }
        }
        out.push_back(e);
    }
}

}  // namespace rt
