#pragma once
// InputManager: polls the first touch and the back key once per frame (while the time scale is
// above 0) and republishes them as static events. The back key raises onEscape at most once per
// ESCAPE interval (0.6 s of game time, counted from the start, so a back key in the first 0.6 s
// is ignored); this throttle is the input manager's own, apart from the scene manager's.
#include "runtime/kernel/Math.h"
#include "runtime/kernel/ServiceEvent.h"
#include "util/SingletonComponent.h"

class InputManager : public SingletonComponent<InputManager> {
    RT_COMPONENT(InputManager, SingletonComponent<InputManager>, "InputManager")
public:
    static inline rt::ServiceEvent<rt::Vec3> onMouseDown, onMouseUp, onMousePress, onMouseDrag;
    static inline rt::ServiceEvent<> onEscape;
    static inline float timeEscapeInterval = 0.6f;

    bool buttonDown = false;
    rt::Vec3 mousePosition{};
    float timeEscape = 0;

    // The next back-key event needs another full interval from now.
    void ResetAndroidEscapeKeyState();
    // The events and the interval back to their start state (tests, a new run).
    static void ResetStatics();

protected:
    void Update() override;

private:
    void PointerStep();
    void KeyStep();
};
