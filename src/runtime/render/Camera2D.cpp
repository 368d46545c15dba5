/*
 * Works out which world rectangle should be visible, from a design resolution and the host
 * camera's pixel size, and pushes it to that Camera. The path runs from targetResolution() through
 * the matching override and scale() to screenExtents(), which UpdateCameraMatrices() hands over as
 * an off-centre view. Settings are read through settingsCamera() and may belong to another camera,
 * while target size and zoom are this camera's own. Setters push at once if the component is
 * active and enabled; otherwise OnEnable does it later. Until Awake has found or added the host, a
 * push does nothing.
 */
#include "runtime/render/Camera2D.h"

#include <algorithm>
#include <cmath>

#include "runtime/render/Screen.h"

namespace rt {

namespace {

// Never destroyed: components that outlive static destruction at exit still find it.
std::vector<Camera2D*>& Registry() {
    static auto* v = new std::vector<Camera2D*>;
    return *v;
}

// Inheritance chains longer than this are treated as loops.
constexpr int kMaxInheritDepth = 16;

// Replaces zero, negative, infinite and NaN values by 1, so callers can divide by the result.
float Positive(float v) { return std::isfinite(v) && v > 0 ? v : 1.0f; }

const Camera2D::ResolutionOverride& FallbackOverride() {
    // Static because currentResolutionOverride() returns a reference, which has to outlive the
    // call.
    static const Camera2D::ResolutionOverride o{};
    return o;
}

}  // namespace

Camera2D::Camera2D() : overrides_{ResolutionOverride{}} {}

Camera2D::~Camera2D() {
    if (registered_) {
        auto& v = Registry();
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void Camera2D::Awake() {
    camera_ = GetComponent<Camera>();
    if (!camera_) camera_ = gameObject().AddComponent<Camera>();
}

void Camera2D::OnEnable() {
    if (!registered_) {
        registered_ = true;
        Registry().push_back(this);
    }
    UpdateCameraMatrices();
}

void Camera2D::OnDisable() {
    if (registered_) {
        registered_ = false;
        auto& v = Registry();
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    // Drops the custom rectangle, so the host goes back to its own size and aspect. That size is
    // still the last one pushed by UpdateCameraMatrices().
    if (Camera* c = camera_.get()) c->ResetProjectionMatrix();
}

// Pushing again each frame picks up screen resizes and changes made to a camera this one inherits
// from; neither notifies this object.
void Camera2D::Update() { UpdateCameraMatrices(); }

// --- settings --------------------------------------------------------------------------------

void Camera2D::SetNativeResolution(int width, int height) {
    nativeWidth_ = width;
    nativeHeight_ = height;
    if (isActiveAndEnabled()) UpdateCameraMatrices();
}

void Camera2D::SetOrthographicOrigin(Origin o) {
    origin_ = o;
    if (isActiveAndEnabled()) UpdateCameraMatrices();
}

void Camera2D::SetSizeMode(SizeMode m) {
    sizeMode_ = m;
    if (isActiveAndEnabled()) UpdateCameraMatrices();
}

void Camera2D::SetPixelsPerMeter(float ppm) {
    if (std::isnan(ppm)) return;
    pixelsPerMeter_ = ppm;
    if (isActiveAndEnabled()) UpdateCameraMatrices();
}

void Camera2D::SetOrthographicSize(float s) {
    if (std::isnan(s)) return;
    orthoSize_ = s;
    if (isActiveAndEnabled()) UpdateCameraMatrices();
}

void Camera2D::SetResolutionOverrides(std::vector<ResolutionOverride> list) {
    overrides_ = std::move(list);
    if (isActiveAndEnabled()) UpdateCameraMatrices();
}

void Camera2D::SetZoomFactor(float z) {
    if (std::isnan(z)) return;
    zoom_ = z;
    if (isActiveAndEnabled()) UpdateCameraMatrices();
}

void Camera2D::SetInheritSettings(const Ref<Camera2D>& from) {
    inherit_ = from;
    if (isActiveAndEnabled()) UpdateCameraMatrices();
}

const Camera2D& Camera2D::settingsCamera() const {
    const Camera2D* c = this;
    // The step limit catches loops that do not pass through this camera: with A to B to C to B,
    // the walk from A never meets A again, runs out of steps and returns A.
    for (int i = 0; i < kMaxInheritDepth; ++i) {
        const Camera2D* next = c->inherit_.get();
        if (!next || next == c) return *c;
        if (next == this) return *this;  // a loop
        c = next;
    }
    return *this;
}

// --- results ---------------------------------------------------------------------------------

Vec2 Camera2D::targetResolution() const {
    if (const Camera* c = camera_.get()) {
        const Rect pr = c->pixelRect();
        return {pr.width, pr.height};
    }
    return {static_cast<float>(std::max(0, Screen::width())), static_cast<float>(std::max(0, Screen::height()))};
}

const Camera2D::ResolutionOverride& Camera2D::currentResolutionOverride() const {
    const Vec2 t = targetResolution();
    const int w = mathf::RoundToInt(t.x), h = mathf::RoundToInt(t.y);
    // The first match wins, so a catch-all entry hides the entries after it.
    for (const auto& o : settingsCamera().overrides_)
        if (o.Match(w, h)) return o;
    return FallbackOverride();
}

Vec2 Camera2D::scale() const {
    const Camera2D& s = settingsCamera();
    const Vec2 t = targetResolution();
    const float nw = Positive(static_cast<float>(s.nativeWidth_)), nh = Positive(static_cast<float>(s.nativeHeight_));
    const float fx = t.x / nw, fy = t.y / nh;
    const ResolutionOverride& o = currentResolutionOverride();
    float k = 1;
    // With a native 640 x 960 on a 1280 x 1440 target, fx is 2 and fy is 1.5: FitVisible takes
    // 1.5, Fill takes 2, and StretchToFit keeps both.
    switch (o.autoScaleMode) {
        case AutoScale::None: k = o.scale; break;
        case AutoScale::PixelPerfect: k = 1; break;
        case AutoScale::FitWidth: k = fx; break;
        case AutoScale::FitHeight: k = fy; break;
        case AutoScale::FitVisible: k = std::min(fx, fy); break;
        case AutoScale::Fill: k = std::max(fx, fy); break;
        case AutoScale::StretchToFit: return {Positive(fx), Positive(fy)};
    }
    k = Positive(k);
    return {k, k};
}

float Camera2D::effectivePixelsPerMeter() const {
    const Camera2D& s = settingsCamera();
    // A native height of 960 with size 5 gives 960 / 10 = 96 pixels per unit.
    if (s.sizeMode_ == SizeMode::OrthographicSize)
        return Positive(Positive(static_cast<float>(s.nativeHeight_)) / (2 * Positive(s.orthoSize_)));
    return Positive(s.pixelsPerMeter_);
}

Rect Camera2D::nativeScreenExtents() const {
    const Camera2D& s = settingsCamera();
    const float ppm = effectivePixelsPerMeter();
    const float w = Positive(static_cast<float>(s.nativeWidth_)) / ppm;
    const float h = Positive(static_cast<float>(s.nativeHeight_)) / ppm;
    if (s.origin_ == Origin::Center) return {-w / 2, -h / 2, w, h};
    return {0, 0, w, h};
}

Rect Camera2D::screenExtents() const {
    const Vec2 t = targetResolution();
    const Vec2 k = scale();
    const float ppm = effectivePixelsPerMeter();
    const float z = Positive(zoom_);
    // A 1280 x 1440 target at scale 1.5, 100 pixels per meter and zoom 1 shows about 8.53 x 9.6
    // units. Zoom 2 halves both.
    const float W = t.x / k.x / ppm / z, H = t.y / k.y / ppm / z;
    const Vec2 c = nativeScreenExtents().center();
    return {c.x - W / 2, c.y - H / 2, W, H};
}

void Camera2D::UpdateCameraMatrices() {
    Camera* c = camera_.get();
    if (!c) return;
    const Rect e = screenExtents();
    c->SetOrthographicOffCenter(e.xMin(), e.xMax(), e.yMin(), e.yMax());
    c->SetOrthographicSize(e.height / 2);
}

Ref<Camera2D> Camera2D::Instance() {
    auto& v = Registry();
    return v.empty() ? Ref<Camera2D>() : RefOf(v.front());
}

}  // namespace rt
