#pragma once
// The touch record of the world-space interface: one touch (or the pointer) in one update.
#include "runtime/input/Input.h"
#include "runtime/kernel/Math.h"

struct GlimUITouch {
    // The finger id of a record made for the pointer (the mouse, or the first finger driving it).
    static constexpr int MOUSE_POINTER_FINGER_ID = 9999;

    rt::TouchPhase phase = rt::TouchPhase::Began;
    int fingerId = 0;
    rt::Vec2 position;       // screen pixels
    rt::Vec2 deltaPosition;  // pixels
    float deltaTime = 0;     // seconds

    GlimUITouch() = default;
    GlimUITouch(rt::TouchPhase phase_, int fingerId_, rt::Vec2 position_, rt::Vec2 deltaPosition_, float deltaTime_)
        : phase(phase_), fingerId(fingerId_), position(position_), deltaPosition(deltaPosition_), deltaTime(deltaTime_) {}
    explicit GlimUITouch(const rt::Touch& t)
        : phase(t.phase), fingerId(t.fingerId), position(t.position), deltaPosition(t.deltaPosition), deltaTime(t.deltaTime) {}
};
