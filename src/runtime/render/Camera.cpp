/*
 * Keeps the registry of enabled cameras and converts points between world, viewport and screen
 * space. The conversions rest on two rectangles, viewRect() in camera-local units and pixelRect()
 * in screen pixels, and meet in the 0..1 viewport: screen to world goes from pixels to viewport,
 * to the view rectangle, then through the transform. Both rectangles are computed on demand from
 * the stored settings and the current Screen size, so a resize needs no refresh. OnEnable and
 * OnDisable maintain the registry, which allCameras() and main() read through a depth-sorted copy.
 */
#include "runtime/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "runtime/render/Screen.h"

namespace rt {

namespace {

// Enabled cameras on active objects; entries leave in OnDisable, which every destroy runs.
// Never destroyed: components that outlive static destruction at exit still find it.
std::vector<Camera*>& Registry() {
    static auto* v = new std::vector<Camera*>;
    return *v;
}

std::vector<Camera*> Sorted() {
    std::vector<Camera*> v = Registry();
    // The sort has to be stable: the registry is in enabling order, which decides between cameras
    // of equal depth.
    std::stable_sort(v.begin(), v.end(), [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
    return v;
}

// A zero or non-finite extent yields 0.5, the middle of the viewport, instead of a division by
// zero.
float Ratio(float num, float den) { return den != 0 && std::isfinite(den) ? num / den : 0.5f; }

}  // namespace

Camera::~Camera() {
    if (registered_) {
        auto& v = Registry();
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void Camera::OnEnable() {
    if (registered_) return;
    registered_ = true;
    Registry().push_back(this);
}

void Camera::OnDisable() {
    if (!registered_) return;
    registered_ = false;
    auto& v = Registry();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void Camera::SetOrthographicSize(float s) {
    if (!std::isnan(s)) orthographicSize_ = s;
}

float Camera::aspect() const {
    if (aspectSet_) return aspect_;
    const Rect pr = pixelRect();
    return pr.height > 0 ? pr.width / pr.height : 1.0f;
}

void Camera::SetAspect(float a) {
    if (!std::isfinite(a) || a <= 0) return;
    aspect_ = a;
    aspectSet_ = true;
}

void Camera::SetRect(Rect r) {
    if (std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.width) || std::isnan(r.height)) return;
    // Clamping the edges rather than the size cuts off what sticks out: x = -0.25 with width 0.75
    // becomes x = 0 with width 0.5. A negative width ends up as 0.
    const float x0 = mathf::Clamp01(r.x), y0 = mathf::Clamp01(r.y);
    const float x1 = mathf::Clamp01(r.x + r.width), y1 = mathf::Clamp01(r.y + r.height);
    rect_ = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(std::max(0, Screen::width()));
    const float h = static_cast<float>(std::max(0, Screen::height()));
    return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

int Camera::pixelWidth() const { return mathf::RoundToInt(pixelRect().width); }
int Camera::pixelHeight() const { return mathf::RoundToInt(pixelRect().height); }

Rect Camera::viewRect() const {
    if (customView_) return custom_;
    const float s = orthographicSize_, a = aspect();
    // Size 5 with aspect 1.5 gives {-7.5, -5, 15, 10}.
    return {-s * a, -s, 2 * s * a, 2 * s};
}

void Camera::SetOrthographicOffCenter(float left, float right, float bottom, float top) {
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(bottom) || !std::isfinite(top)) return;
    custom_ = {left, bottom, right - left, top - bottom};
    customView_ = true;
}

Vec3 Camera::forward() const { return transform().rotation() * Vec3{0, 0, 1}; }

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
    const Rect vr = viewRect();
    const Vec3 local{vr.x + v.x * vr.width, vr.y + v.y * vr.height, v.z};
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

Vec3 Camera::WorldToViewportPoint(Vec3 w) const {
    const Transform& t = transform();
    // Undoes ViewportToWorldPoint() in reverse order: first the position, then the rotation.
    const Vec3 local = t.rotation().Inverse() * (w - t.position());
    const Rect vr = viewRect();
    return {Ratio(local.x - vr.x, vr.width), Ratio(local.y - vr.y, vr.height), local.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
    const Rect pr = pixelRect();
    return {Ratio(s.x - pr.x, pr.width), Ratio(s.y - pr.y, pr.height), s.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
    const Rect pr = pixelRect();
    return {pr.x + v.x * pr.width, pr.y + v.y * pr.height, v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }
Vec3 Camera::WorldToScreenPoint(Vec3 w) const { return ViewportToScreenPoint(WorldToViewportPoint(w)); }

Ray Camera::ViewportPointToRay(Vec3 v) const {
    // The near distance replaces the caller's z, which puts the origin on the near plane.
    return Ray(ViewportToWorldPoint({v.x, v.y, near_}), forward());
}

Ray Camera::ScreenPointToRay(Vec3 s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

std::vector<Ref<Camera>> Camera::allCameras() {
    std::vector<Ref<Camera>> out;
    for (Camera* c : Sorted()) out.push_back(RefOf(c));
    return out;
}

int Camera::allCamerasCount() { return static_cast<int>(Registry().size()); }

Ref<Camera> Camera::main() {
    for (Camera* c : Sorted())
        if (c->gameObject().CompareTag("MainCamera")) return RefOf(c);
    return {};
}

bool Camera::Sees(const GameObject& go) const {
    // The flag tells "no root was set" from "the root is gone"; without it, a camera that lost its
    // root would start to see everything.
    if (!hasRenderRoot_) return true;
    const GameObject* root = renderRoot_.get();
    if (!root) return false;
    for (const GameObject* g = &go; g; g = g->parentPtr())
        if (g == root) return true;
    return false;
}

}  // namespace rt
