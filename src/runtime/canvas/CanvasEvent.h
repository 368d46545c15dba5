#pragma once
// Events and pointer data of the canvas widgets.
//
// UIEvent<Args...> is the widgets' multicast event (value changed, click...): the runtime's
// rt::Event under the widgets' listener names, with its order, removal and exception contract.
#include <utility>

#include "runtime/kernel/Event.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"

namespace rt {

class Camera;

template <class... Args>
class UIEvent : public Event<Args...> {
public:
    using Listener = typename Event<Args...>::Handler;

    // Returns an id for RemoveListener (0 for an empty listener, which is refused).
    int AddListener(Listener fn) { return this->Add(std::move(fn)); }
    void RemoveListener(int id) { this->Remove(id); }
    void RemoveAllListeners() { this->Clear(); }
    int listenerCount() const { return static_cast<int>(this->size()); }
};

// One pointer event of the canvas: screen pixels, origin bottom-left (as rt::Screen).
struct PointerEventData {
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };
    int pointerId = -1;
    Vec2 position;
    Vec2 delta;
    Vec2 pressPosition;
    InputButton button = InputButton::Left;
    int clickCount = 0;
    bool eligibleForClick = true;
    bool used = false;
    // The camera that draws the element's canvas; none for a screen-overlay canvas.
    Ref<Camera> camera;
    void Use() { used = true; }
};

// Handler interfaces a canvas event system delivers to (components implement the ones they use).
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

}  // namespace rt
