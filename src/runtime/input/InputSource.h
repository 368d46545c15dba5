#pragma once
// What a device hands to rt::Input: the raw events of one frame, in the order they happened.
// rt::Input turns them into the frame record (phases, deltas, down/up flags). A source reports
// positions in screen pixels with the origin at the bottom-left corner, y up (a window source
// flips its y). The scripted source (ScriptedInput) always feeds Input; a device source (the
// window's) may be set beside it with Input::SetSource.
#include <vector>

#include "runtime/kernel/Math.h"

namespace rt {

enum class KeyCode : int;

struct InputEvent {
    enum class Type {
        PointerDown,    // id: finger; position
        PointerMove,    // id: finger; position
        PointerUp,      // id: finger; position when hasPosition
        PointerCancel,  // id: finger
        MouseMove,      // position
        MouseDown,      // id: button (0 left, 1 right, 2 middle); position when hasPosition
        MouseUp,        // id: button; position when hasPosition
        Scroll,         // delta: wheel steps (y up, x right)
        KeyDown,        // id: KeyCode value
        KeyUp,          // id: KeyCode value
    };
    Type type = Type::PointerMove;
    int id = 0;
    Vec2 position;
    bool hasPosition = true;
    Vec2 delta;
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends the events that belong to the frame being sampled (called once per frame, in the
    // Input phase).
    virtual void Poll(std::vector<InputEvent>& out) = 0;
    // Drops whatever the source still holds (Input::Reset calls it).
    virtual void Reset() {}
};

}  // namespace rt
