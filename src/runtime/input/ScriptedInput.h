#pragma once
// Scripted input for tests and headless runs: events scheduled on given frames.
//
// Frames are Time::frameCount() values (1 during the first frame after a reset; NextFrame() is
// the frame the next Engine::Step runs). An event fires when its frame is sampled; one scheduled
// for a frame that has already passed fires at the next sample. Events of one frame fire in the
// order they were scheduled.
// World points are turned into screen points through the given camera when the event fires; if
// the camera is gone by then, the warning "ScriptedInput: camera of a world-point event is gone"
// is logged and the event is dropped, except a release, which still lifts the finger where it is.
#include <vector>

#include "runtime/render/Camera.h"
#include "runtime/input/Input.h"
#include "runtime/input/InputSource.h"

namespace rt {

class ScriptedInput : public InputSource {
public:
    // The scripted source that rt::Input always samples.
    static ScriptedInput& Get();
    static int NextFrame();

    // Touches (finger 0 unless given).
    void Press(int frame, Vec2 screen, int finger = 0);
    void Move(int frame, Vec2 screen, int finger = 0);
    void Release(int frame, int finger = 0);  // where the finger is
    void Release(int frame, Vec2 screen, int finger = 0);
    void Cancel(int frame, int finger = 0);
    // Press on `frame`, release at the same point on the next frame.
    void Tap(int frame, Vec2 screen, int finger = 0);
    // Press at `from` on `frame`, one move per frame for `steps` frames ending at `to`, release
    // on the frame after the last move.
    void Drag(int frame, Vec2 from, Vec2 to, int steps, int finger = 0);

    // The same at world points seen through a camera.
    void PressWorld(int frame, const Ref<Camera>& camera, Vec3 world, int finger = 0);
    void MoveWorld(int frame, const Ref<Camera>& camera, Vec3 world, int finger = 0);
    void ReleaseWorld(int frame, const Ref<Camera>& camera, Vec3 world, int finger = 0);
    void TapWorld(int frame, const Ref<Camera>& camera, Vec3 world, int finger = 0);

    // Mouse (button 0 unless given).
    void MouseMove(int frame, Vec2 screen);
    void MouseDown(int frame, Vec2 screen, int button = 0);
    void MouseUp(int frame, int button = 0);
    void MouseUp(int frame, Vec2 screen, int button = 0);
    void Click(int frame, Vec2 screen, int button = 0);
    void Scroll(int frame, Vec2 steps);

    // Keys. KeyPress: down on `frame`, up on the next. BackKey: a press of Escape.
    void KeyDown(int frame, KeyCode key);
    void KeyUp(int frame, KeyCode key);
    void KeyPress(int frame, KeyCode key);
    void BackKey(int frame) { KeyPress(frame, KeyCode::Escape); }

    size_t pending() const { return events_.size(); }
    void Clear() { events_.clear(); }

    void Poll(std::vector<InputEvent>& out) override;
    void Reset() override { Clear(); }

private:
    struct Scheduled {
        int frame;
        InputEvent event;
        bool atWorldPoint = false;  // position comes from `world` through `camera` when it fires
        Ref<Camera> camera;
        Vec3 world;
    };
    void Add(int frame, InputEvent e);
    void AddWorld(int frame, InputEvent e, const Ref<Camera>& camera, Vec3 world);

    std::vector<Scheduled> events_;
};

}  // namespace rt
