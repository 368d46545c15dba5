#pragma once
// The canvas event system: turns the primary pointer into the pointer and drag events of the
// canvas widgets, once per frame in its Update.
//
// The engine's rules, as the widgets count on them:
//  - The pointer's target is the topmost raycast-target graphic under it: the highest sorting
//    order of its root canvas first, then the one drawn last (later in hierarchy order). A
//    graphic is hit when the point lies in its rectangle; canvas groups that do not block
//    raycasts hide their graphics.
//  - Enter and exit go to every object between the old and the new target and their nearest
//    common ancestor (exits first, innermost first; enters outermost first).
//  - A press goes to the nearest object at or above the target that handles pointer down
//    (falling back to one that handles clicks); the drag target is the nearest that handles
//    drags, and it is told of the potential drag at once. The drag begins once the pointer has
//    moved dragThreshold pixels from the press; then every move is a drag step.
//  - The release goes to the pressed object, a click follows when the release is over the
//    same click handler, and a drag that began ends.
// Every component of an object that implements a handler receives the event.
#include "runtime/canvas/CanvasEvent.h"
#include "runtime/kernel/Object.h"

namespace rt {

class Graphic;

class EventSystem : public Component {
    RT_COMPONENT(EventSystem, Component, "rt.EventSystems.EventSystem")
public:
    int dragThreshold = 10;  // pixels

    // The topmost raycast-target graphic at a screen point, or none.
    static Graphic* RaycastGraphic(Vec2 screen, Ref<Camera>* camera = nullptr);
    // The first enabled event system, or none.
    static Ref<EventSystem> current();

    GameObject* pointerEnter() const { return enter_.get(); }
    GameObject* pointerPress() const { return press_.get(); }
    GameObject* pointerDrag() const { return drag_.get(); }
    bool dragging() const { return dragging_; }

    // One pass (Update calls it).
    void Process();

protected:
    void Update() override { Process(); }
    void OnDisable() override;

private:
    Ref<GameObject> enter_, press_, drag_, clickTarget_;
    bool dragging_ = false;
    bool down_ = false;
    Vec2 pressPosition_{};
    Vec2 lastPosition_{};
};

// Delivery helpers: every component of an object implementing T.
template <class T, class F>
int ExecuteEvent(GameObject& go, F&& fn) {
    int n = 0;
    const auto comps = go.components();  // a handler may add or remove components
    for (auto& c : comps) {
        if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<T*>(c.get())) {
            fn(*h);
            ++n;
        }
    }
    return n;
}
// The nearest object at or above `go` with an active component implementing T.
template <class T>
GameObject* GetEventHandler(GameObject* go) {
    for (GameObject* g = go; g; g = g->parentPtr())
        for (auto& c : g->components())
            if (!c->isDestroyed() && c->isActiveAndEnabled() && dynamic_cast<T*>(c.get())) return g;
    return nullptr;
}

}  // namespace rt
