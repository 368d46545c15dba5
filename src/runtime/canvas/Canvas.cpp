/*
 * Sizes and places root canvases to fit the screen or a camera's view, works out how many pixels a
 * canvas unit takes, and resolves inherited canvas settings by walking up the parents. The
 * placement settings and the Awake, OnEnable and Update callbacks all lead to Refresh, which asks
 * scaleFactor, and through it a CanvasScaler on the same object, for the scale. Nested canvases
 * keep their own transform and take reference pixels from the outermost canvas.
 */
#include "runtime/canvas/Canvas.h"

#include <cmath>

#include "runtime/render/Camera.h"
#include "runtime/render/Screen.h"

namespace rt {
namespace {

// Rejects zero, negatives, NaN and infinity, so an accepted value can be a divisor or go into
// log2.
bool Usable(float v) { return std::isfinite(v) && v > 0; }

// Position and rotation are compared and written in world space, but scale is the local one.
void SetIfDifferent(Transform& t, Vec3 position, Quat rotation, Vec3 scale) {
    if (t.localScale() != scale) t.SetLocalScale(scale);
    if (t.rotation() != rotation) t.SetRotation(rotation);
    if (t.position() != position) t.SetPosition(position);
}

}  // namespace

// --- Canvas ----------------------------------------------------------------------------------

void Canvas::SetRenderMode(RenderMode m) {
    mode_ = m;
    Refresh();
}

void Canvas::SetWorldCamera(const Ref<Camera>& c) {
    camera_ = c;
    Refresh();
}

void Canvas::SetPlaneDistance(float d) {
    planeDistance_ = d;
    Refresh();
}

// A scaler hides the value given to SetScaleFactor, which is kept and counts again once the scaler
// is gone. The result is positive and finite either way, so Refresh can divide by it.
float Canvas::scaleFactor() const {
    if (auto scaler = GetComponent<CanvasScaler>()) {
        const float f = scaler->ComputeScaleFactor();
        return Usable(f) ? f : 1.0f;
    }
    return scaleFactor_;
}

void Canvas::SetScaleFactor(float f) {
    scaleFactor_ = Usable(f) ? f : 1.0f;
    Refresh();
}

float Canvas::referencePixelsPerUnit() const {
    const Canvas* root = rootCanvas();
    if (auto scaler = root->GetComponent<CanvasScaler>())
        if (Usable(scaler->referencePixelsPerUnit)) return scaler->referencePixelsPerUnit;
    return 100.0f;
}

const Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    // Walks on to the top instead of stopping at the first canvas, so the last one found, the
    // outermost, wins.
    for (GameObject* g = gameObject().parentPtr(); g; g = g->parentPtr())
        if (auto c = g->GetComponent<Canvas>()) root = c.get();
    return root;
}

Ref<Canvas> Canvas::Find(const GameObject& go) {
    for (const GameObject* g = &go; g; g = g->parentPtr())
        if (auto c = g->GetComponent<Canvas>()) return c;
    return {};
}

// Example for an overlay: a 1600x1200 screen at factor 2 gives a rectangle of 800x600 units,
// centred at (800, 600, 0) with scale 2.
void Canvas::Refresh() {
    if (!isRootCanvas() || mode_ == RenderMode::WorldSpace) return;
    auto rt = RectTransform::Of(gameObject());
    const float sf = scaleFactor();
    Camera* cam = mode_ == RenderMode::ScreenSpaceCamera ? camera_.get() : nullptr;
    Vec2 pixels{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    if (cam) pixels = {static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight())};
    const Vec2 size{pixels.x / sf, pixels.y / sf};
    if (rt->anchorMin() != Vec2{0, 0} || rt->anchorMax() != Vec2{0, 0}) rt->SetAnchors({0, 0}, {0, 0});
    // The centred pivot matches the position written below, which is the centre of the screen or
    // view.
    if (rt->pivot() != Vec2{0.5f, 0.5f}) rt->SetPivot({0.5f, 0.5f});
    if (rt->sizeDelta() != size) rt->SetSizeDelta(size);
    Transform& t = transform();
    if (!cam) {
        SetIfDifferent(t, {pixels.x / 2, pixels.y / 2, 0}, Quat::Identity(), {sf, sf, sf});
        return;
    }
    const Rect view = cam->viewRect();
    // A view 10 units high over 1000 pixels gives 0.01; at factor 2 the canvas is 500 units high
    // with scale 0.02, which is 10 world units again.
    const float unitsPerPixel = pixels.y > 0 ? view.height / pixels.y : 0.0f;
    const float s = unitsPerPixel * sf;
    const Transform& ct = cam->transform();
    const Quat r = ct.rotation();
    // The view's centre is relative to the camera, so it is turned by the camera's rotation before
    // its position is added.
    const Vec3 centre = ct.position() + r * Vec3{view.center().x, view.center().y, planeDistance_};
    SetIfDifferent(t, centre, r, {s, s, s});
}

void Canvas::Awake() {
    RectTransform::Of(gameObject());
    Refresh();
}

void Canvas::OnEnable() { Refresh(); }
// Polling picks up screen size changes and camera moves, which call no setter here.
void Canvas::Update() { Refresh(); }

// --- CanvasScaler ----------------------------------------------------------------------------

float CanvasScaler::ComputeScaleFactor() const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize: return Usable(scaleFactor) ? scaleFactor : 1.0f;
        case ScaleMode::ScaleWithScreenSize: {
            const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
            if (!Usable(referenceResolution.x) || !Usable(referenceResolution.y) || !Usable(sw) || !Usable(sh))
                return 1.0f;
            const float rw = sw / referenceResolution.x, rh = sh / referenceResolution.y;
            switch (screenMatchMode) {
                // With a 1600x600 screen and an 800x600 reference the ratios are 2 and 1. Expand
                // takes 1, a canvas of 1600x600 that still holds the reference; Shrink takes 2, a
                // canvas of 800x300 that stays within it.
                case ScreenMatchMode::Expand: return std::min(rw, rh);
                case ScreenMatchMode::Shrink: return std::max(rw, rh);
                case ScreenMatchMode::MatchWidthOrHeight: break;
            }
            const float m = mathf::Clamp01(std::isfinite(matchWidthOrHeight) ? matchWidthOrHeight : 0.0f);
            // Blending the logarithms treats doubling and halving evenly: ratios 2 and 0.5 at
            // match 0.5 give 1, where a plain average would give 1.25.
            return std::exp2(mathf::Lerp(std::log2(rw), std::log2(rh), m));
        }
        case ScaleMode::ConstantPhysicalSize: {
            float dpi = Screen::dpi();
            if (!Usable(dpi)) dpi = fallbackScreenDPI;
            if (!Usable(dpi) || !Usable(defaultSpriteDPI)) return 1.0f;
            return dpi / defaultSpriteDPI;
        }
    }
    return 1.0f;
}

// --- CanvasGroup -----------------------------------------------------------------------------

bool CanvasGroup::InteractableAt(const GameObject& go) {
    for (const GameObject* g = &go; g; g = g->parentPtr()) {
        auto group = g->GetComponent<CanvasGroup>();
        if (!group || !group->enabled()) continue;
        // Tested before ignoreParentGroups, so a group that shuts out its parents still applies
        // its own flag.
        if (!group->interactable) return false;
        if (group->ignoreParentGroups) return true;
    }
    return true;
}

// --- Graphic ---------------------------------------------------------------------------------

void Graphic::CrossFadeAlpha(float alpha, float, bool) { canvasAlpha_ = alpha; }

void Graphic::CrossFadeColor(Color target, float, bool, bool useAlpha) {
    // Without useAlpha the tint keeps its present alpha and takes just the target's red, green and
    // blue.
    if (!useAlpha) target.a = canvasTint_.a;
    canvasTint_ = target;
}

RectTransform& Graphic::rectTransform() { return *RectTransform::Of(gameObject()); }

void Graphic::Awake() { RectTransform::Of(gameObject()); }

}  // namespace rt
