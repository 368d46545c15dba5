/*
 * Answers the widgets' questions about cameras and drawn bounds from one process-wide set of
 * replaceable hooks. A plugged-in hook for object cameras replaces the built-in search completely,
 * while the other three lookups yield an empty reference when unset. Setters overwrite the shared
 * set at once, so later lookups use the new function.
 */
#include "ui/GlimUISceneLink.h"

#include "runtime/render/Renderer.h"

namespace {

struct Hooks {
    GlimUISceneLink::CameraFor cameraFor;
    GlimUISceneLink::CameraOf overlay, popup, scene;
};

// Built on first use, so a Set* call made while other static objects are still being constructed
// finds it ready.
Hooks& H() {
    static Hooks h;
    return h;
}

rt::Ref<rt::Camera> Call(const GlimUISceneLink::CameraOf& fn) { return fn ? fn() : rt::Ref<rt::Camera>(); }

}  // namespace

rt::Ref<rt::Camera> GlimUISceneLink::FindCameraForObject(const rt::Ref<rt::GameObject>& go) {
    if (!go) return {};
    if (H().cameraFor) return H().cameraFor(go);
    for (rt::GameObject* g = go.get(); g; g = g->parentPtr())
        if (auto cam = g->GetComponentInChildren<rt::Camera>()) return cam;
    rt::Ref<rt::Camera> best;
    const int bit = 1 << go->layer();
    for (auto& cam : rt::Camera::allCameras())  // ascending depth: the last match is the highest
        if (cam && (cam->cullingMask() & bit)) best = cam;
    return best;
}

rt::Ref<rt::Camera> GlimUISceneLink::TopOverlayCamera() { return Call(H().overlay); }
rt::Ref<rt::Camera> GlimUISceneLink::PopupCamera() { return Call(H().popup); }
rt::Ref<rt::Camera> GlimUISceneLink::SceneCamera() { return Call(H().scene); }

rt::Bounds GlimUISceneLink::GetRenderBound(const rt::GameObject& go) {
    bool any = false;
    rt::Bounds b{go.transform().position(), {}};
    go.Walk(false, [&](const rt::GameObject& g) {
        for (auto& r : g.GetComponents<rt::Renderer>()) {
            if (!r || !r->enabled()) continue;
            // The first renderer replaces the starting box; encapsulating it instead would stretch
            // the result to the object's own position.
            if (!any) b = r->bounds();
            else b.Encapsulate(r->bounds());
            any = true;
        }
    });
    return b;
}

void GlimUISceneLink::SetFindCameraForObject(CameraFor fn) { H().cameraFor = std::move(fn); }
void GlimUISceneLink::SetTopOverlayCamera(CameraOf fn) { H().overlay = std::move(fn); }
void GlimUISceneLink::SetPopupCamera(CameraOf fn) { H().popup = std::move(fn); }
void GlimUISceneLink::SetSceneCamera(CameraOf fn) { H().scene = std::move(fn); }
void GlimUISceneLink::Reset() { H() = Hooks{}; }
