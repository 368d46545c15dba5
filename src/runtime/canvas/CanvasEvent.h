#pragma once
// Events and pointer data of the canvas widgets.
//
// UIEvent<Args...> is the widgets' multicast event (value changed, click...): listeners run in
// the order they were added; a listener may add or remove listeners while the event runs (an
// added one first runs on the next Invoke, a removed one does not run again). An exception
// thrown by a listener is logged and ends only that listener's call.
#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"

namespace rt {

class Camera;

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener fn) {
        const int id = ++lastId_;
        entries_.push_back({id, std::move(fn)});
        return id;
    }
    void RemoveListener(int id) {
        for (auto& e : entries_)
            if (e.id == id) e.fn = nullptr;
        if (depth_ == 0) Compact();
    }
    void RemoveAllListeners() {
        for (auto& e : entries_) e.fn = nullptr;
        if (depth_ == 0) Compact();
    }
    int listenerCount() const {
        int n = 0;
        for (auto& e : entries_) n += e.fn ? 1 : 0;
        return n;
    }
    void Invoke(Args... args) {
        ++depth_;
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i) {
            if (!entries_[i].fn) continue;
            Listener fn = entries_[i].fn;  // the entry may be removed while it runs
            try {
                fn(args...);
            } catch (const std::exception& e) {
                Log::Error(std::string("Exception in an event listener: ") + e.what());
            }
        }
        if (--depth_ == 0) Compact();
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    void Compact() {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.fn; }),
                       entries_.end());
    }
    std::vector<Entry> entries_;
    int lastId_ = 0;
    int depth_ = 0;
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
