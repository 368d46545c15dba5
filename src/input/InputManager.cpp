/*
 * Turns the polled state of touch and back key into static events, the pointer first and then the
 * key, and raises nothing while the time scale is not above zero.
 */
#include "input/InputManager.h"

#include "runtime/input/Input.h"
#include "runtime/time/Time.h"

void InputManager::ResetAndroidEscapeKeyState() { timeEscape = rt::Time::time(); }

void InputManager::ResetStatics() {
    onMouseDown.Clear();
    onMouseUp.Clear();
    onMousePress.Clear();
    onMouseDrag.Clear();
    onEscape.Clear();
    timeEscapeInterval = 0.6f;
}

void InputManager::Update() {
    if (!(rt::Time::timeScale() > 0)) return;
    PointerStep();
    KeyStep();
}

void InputManager::PointerStep() {
    if (rt::Input::touchCount() <= 0) return;
    const rt::Vec3 prev = mousePosition;
    auto touch0 = [] {
        const rt::Vec2 p = rt::Input::GetTouch(0).position;
        return rt::Vec3{p.x, p.y, 0};
    };
    // buttonDown pairs a press with its release: a second press is ignored until a release has
    // been sent, and a release without a press is dropped.
    if (rt::Input::GetMouseButtonDown(0) && !buttonDown) {
        buttonDown = true;
        mousePosition = touch0();
        onMouseDown.Invoke(mousePosition);
    }
    if (rt::Input::GetMouseButtonUp(0) && buttonDown) {
        buttonDown = false;
        mousePosition = touch0();
        onMouseUp.Invoke(mousePosition);
    }
    if (rt::Input::GetMouseButton(0) && buttonDown) {
        onMousePress.Invoke(mousePosition);
        mousePosition = touch0();
        // prev was taken before this step moved mousePosition, so on the frame of a press it is
        // still the previous gesture's point, and a drag can follow the press at once.
        if (prev != rt::Input::mousePosition()) onMouseDrag.Invoke(mousePosition);
    }
}

void InputManager::KeyStep() {
    // The desktop's Escape stands for the phone's back key, as in the editor.
    if (!rt::Input::backKeyReleased()) return;
    const float now = rt::Time::time();
    if (now - timeEscape > timeEscapeInterval) {
        timeEscape = now;
        onEscape.Invoke();
    }
}
