/*
 * Turns the mouse position and left button into pointer events for canvas objects. Process
 * raycasts for the topmost graphic under the pointer, sends exits and enters when that object
 * changed, then handles press, drag and release in that order. The targets chosen at the press are
 * remembered between calls, so later events reach them even when the pointer has moved elsewhere.
 */
#include "runtime/canvas/EventSystem.h"

#include <cmath>

#include "runtime/canvas/Canvas.h"
#include "runtime/input/Input.h"
#include "runtime/render/Camera.h"

namespace rt {
namespace {

// The nearest enabled group that blocks no raycasts or ignores its parents settles the answer. The
// first test comes first, so a group doing both still hides its graphics from the pointer.
bool BlockedByGroup(const GameObject& go) {
    for (const GameObject* g = &go; g; g = g->parentPtr()) {
        auto group = g->GetComponent<CanvasGroup>();
        if (!group || !group->enabled()) continue;
        if (!group->blocksRaycasts) return true;
        if (group->ignoreParentGroups) return false;
    }
    return false;
}

// Writes camOut on a hit and leaves it untouched on a miss. The root canvas, not the nearest one,
// decides the render mode and camera.
bool Hit(Graphic& g, Vec2 screen, Ref<Camera>& camOut) {
    auto canvas = g.canvas();
    if (!canvas) return false;
    const Canvas* root = canvas->rootCanvas();
    Vec3 world{screen.x, screen.y, 0};
    Ref<Camera> cam;
    if (root->renderMode() != RenderMode::ScreenSpaceOverlay) {
        cam = root->worldCamera();
        if (!cam) cam = Camera::main();
    }
    RectTransform& rt = g.rectTransform();
    if (Camera* c = cam.get()) {
        // Distance from the camera to the graphic along the view direction, which tells
        // ScreenToWorldPoint how far out to place the pointer.
        const float depth = Vec3::Dot(rt.transform().position() - c->transform().position(), c->forward());
        world = c->ScreenToWorldPoint({screen.x, screen.y, depth});
    }
    // Testing in the graphic's own space lets its rotation and scale need no special handling.
    // Edges count as inside, and the negated test makes a NaN coordinate a miss.
    const Vec3 local = rt.transform().InverseTransformPoint(world);
    const Rect r = rt.rect();
    if (!(local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax())) return false;
    camOut = cam;
    return true;
}

void Chain(GameObject* go, std::vector<GameObject*>& out) {
    out.clear();
    for (GameObject* g = go; g; g = g->parentPtr()) out.push_back(g);
}

}  // namespace

Graphic* EventSystem::RaycastGraphic(Vec2 screen, Ref<Camera>* camera) {
    Graphic* best = nullptr;
    int bestOrder = 0;
    Ref<Camera> bestCam;
    for (auto& root : AllRootObjects()) {
        if (!root || !root->activeInHierarchy()) continue;
        for (auto& g : root->GetComponentsInChildren<Graphic>(false)) {
            if (!g || !g->isActiveAndEnabled() || !g->raycastTarget() || BlockedByGroup(g->gameObject())) continue;
            Ref<Camera> cam;
            if (!Hit(*g, screen, cam)) continue;
            // Cannot be empty here, since Hit has already refused a graphic without a canvas.
            auto canvas = g->canvas();
            const int order = canvas->rootCanvas()->sortingOrder();
            // Later in hierarchy order is drawn on top: equal orders take the later one.
            if (!best || order >= bestOrder) {
                best = g.get();
                bestOrder = order;
                bestCam = cam;
            }
        }
    }
    if (camera) *camera = bestCam;
    return best;
}

Ref<EventSystem> EventSystem::current() { return FindObjectOfType<EventSystem>(); }

// Forgets the pointer state without sending exit, up or end-drag events. With down_ cleared, a
// button still held does nothing until it is pressed anew.
void EventSystem::OnDisable() {
    enter_.reset();
    press_.reset();
    drag_.reset();
    clickTarget_.reset();
    dragging_ = down_ = false;
}

void EventSystem::Process() {
    const Vec2 pos = Input::mousePosition().xy();
    Ref<Camera> cam;
    Graphic* g = RaycastGraphic(pos, &cam);
    GameObject* hit = g ? &g->gameObject() : nullptr;
    // One event object serves the whole call, so a handler's change to it, such as Use, is visible
    // to the handlers after it.
    PointerEventData e;
    e.pointerId = -1;
    e.position = pos;
    e.delta = pos - lastPosition_;
    e.pressPosition = pressPosition_;
    e.camera = cam;

    // Enter and exit.
    if (hit != enter_.get()) {
        std::vector<GameObject*> oldChain, newChain;
        Chain(enter_.get(), oldChain);
        Chain(hit, newChain);
        // The nearest object on both chains and its parents stay entered. Moving from button A to
        // button B in one panel exits A and enters B, while the panel gets neither event; with
        // nothing in common both chains run in full.
        GameObject* common = nullptr;
        for (GameObject* o : oldChain)
            if (std::find(newChain.begin(), newChain.end(), o) != newChain.end()) {
                common = o;
                break;
            }
        for (GameObject* o : oldChain) {
            if (o == common) break;
            ExecuteEvent<IPointerExitHandler>(*o, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
        }
        std::vector<GameObject*> enters;
        for (GameObject* o : newChain) {
            if (o == common) break;
            enters.push_back(o);
        }
        // The list was gathered child first, so walking it backwards enters parents before their
        // children.
        for (auto it = enters.rbegin(); it != enters.rend(); ++it)
            ExecuteEvent<IPointerEnterHandler>(**it, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
        enter_ = hit ? RefOf(hit) : Ref<GameObject>();
    }

    if (Input::GetMouseButtonDown(0)) {
        down_ = true;
        dragging_ = false;
        pressPosition_ = pos;
        e.pressPosition = pos;
        GameObject* press = GetEventHandler<IPointerDownHandler>(hit);
        GameObject* click = GetEventHandler<IPointerClickHandler>(hit);
        // An object that handles clicks but not presses still becomes the press target, and so the
        // one the release is sent to.
        if (!press) press = click;
        press_ = press ? RefOf(press) : Ref<GameObject>();
        clickTarget_ = click ? RefOf(click) : Ref<GameObject>();
        if (press) ExecuteEvent<IPointerDownHandler>(*press, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
        // The drag target is fixed at the press, so a drag goes on after the pointer leaves it.
        GameObject* drag = GetEventHandler<IDragHandler>(hit);
        drag_ = drag ? RefOf(drag) : Ref<GameObject>();
        if (drag)
            ExecuteEvent<IInitializePotentialDragHandler>(
                *drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
    } else if (down_ && Input::GetMouseButton(0)) {
        if (GameObject* drag = drag_.get()) {
            // Measured in a straight line from the press: with a threshold of 10, a move of (6, 8)
            // is just enough. Once begun, the drag lasts until release even if the pointer comes
            // back.
            if (!dragging_ && (pos - pressPosition_).Length() >= static_cast<float>(dragThreshold)) {
                dragging_ = true;
                ExecuteEvent<IBeginDragHandler>(*drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
            }
            // Can follow OnBeginDrag in the same call; a pointer at rest sends nothing.
            if (dragging_ && pos != lastPosition_)
                ExecuteEvent<IDragHandler>(*drag, [&](IDragHandler& h) { h.OnDrag(e); });
        }
    }
    // Not an else branch, so a press and release reported in the same call are both handled.
    if (down_ && Input::GetMouseButtonUp(0)) {
        down_ = false;
        if (GameObject* press = press_.get())
            ExecuteEvent<IPointerUpHandler>(*press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        GameObject* click = GetEventHandler<IPointerClickHandler>(hit);
        // A click needs the release to resolve to the same object as the press, with no drag
        // begun. Pressing A and releasing over B sends the up event to A and a click to neither.
        if (click && click == clickTarget_.get() && !dragging_)
            ExecuteEvent<IPointerClickHandler>(*click, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
        // Must run before dragging_ and drag_ are cleared, and comes after the up event.
        if (dragging_)
            if (GameObject* drag = drag_.get())
                ExecuteEvent<IEndDragHandler>(*drag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
        dragging_ = false;
        press_.reset();
        drag_.reset();
        clickTarget_.reset();
    }
    // Updated last, because the delta and the drag test above need the previous call's position.
    lastPosition_ = pos;
}

}  // namespace rt
