/*
 * Draws a scroll thumb from three cubes and shows both position and overshoot with it. The owner
 * passes the lengths, which fix the bar's place and thumb size, and then the raw value, which
 * PlaceThumb turns into travel along the bar. Each Update squashes the thumb when that raw value
 * lies outside 0..1. Travel sits on the thumb object and squash on its pivot child, so neither
 * overwrites the other; fades run through one material shared by the pieces.
 */
#include "ui/GlimUIScrollbarExt.h"

#include <cmath>

#include "runtime/kernel/Log.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/MeshFilter.h"
#include "runtime/render/MeshRenderer.h"
#include "ui/GlimUISceneLink.h"
#include "util/VHTool.h"

namespace {

// A unit cube centred on its origin, shared by every thumb piece.
const std::shared_ptr<rt::Mesh>& CubeMesh() {
    static const std::shared_ptr<rt::Mesh> mesh = [] {
        auto m = rt::Mesh::Create("Cube");
        std::vector<rt::Vec3> v;
        // Bits 0, 1 and 2 of the index choose the x, y and z side, so corner 5 is (0.5, -0.5,
        // 0.5); the triangle list relies on this numbering. Unit edges let a piece's local scale
        // be its length.
        for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
        m->SetVertices(std::move(v));
        m->SetTriangles({0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
        return m;
    }();
    return mesh;
}

rt::Ref<rt::GameObject> MakeCube(const char* name, const rt::Ref<rt::GameObject>& parent,
                                 const std::shared_ptr<rt::Material>& material) {
    auto go = rt::GameObject::Create(name, parent);
    go->AddComponent<rt::MeshFilter>()->SetSharedMesh(CubeMesh());
    go->AddComponent<rt::MeshRenderer>()->SetSharedMaterial(material);
    return go;
}

}  // namespace

void GlimUIScrollbarExt::Awake() {
    material_ = rt::Material::Shared(MATERIAL_NAME);
    material_->SetColor(rt::Color::Clear());
}

float GlimUIScrollbarExt::Width() {
    // A width is kept only once it is finite and positive, so a failed conversion is tried again
    // at the next call. After that, camera changes no longer alter it.
    if (width_ > 0) return width_;
    auto cam = GlimUISceneLink::FindCameraForObject(gameObjectRef());
    if (!cam) cam = rt::Camera::main();
    const float w = VHCommon::VHTool::ConvertMillimeterToWorldLength(cam.get(), WIDTH_MILLIMETER);
    if (std::isfinite(w) && w > 0) width_ = w;
    return width_;
}

bool GlimUIScrollbarExt::SetBarData(float visible, float content) {
    barLength_ = visible;
    // The thumb takes the share of the bar that the window takes of the content: visible 4 and
    // content 16 give 1. Zero content gives 0.
    thumbLength_ = content != 0 ? visible / content * visible : 0;
    if (!std::isfinite(thumbLength_)) thumbLength_ = 0;
    auto cam = GlimUISceneLink::FindCameraForObject(gameObjectRef());
    if (!cam) cam = rt::Camera::main();
    if (!cam) {
        rt::Log::Error("GlimUIScrollableArea.CalculateContentAndVisibleLength : Camera not found");
        return false;
    }
    const float w = Width();
    // The bar is set two widths in from the right edge of the view in world space, then its local
    // x is kept and local y and z go to 0.
    rt::Vec3 world = transform().position();
    world.x = cam->ViewportToWorldPoint({1, 0, 0}).x - 2 * w;
    transform().SetPosition(world);
    rightOffset_ = transform().localPosition().x;
    transform().SetLocalPosition({rightOffset_, 0, 0});
    // The drawn length has a floor of a tenth of the bar, so long content still shows a thumb.
    // With a bar of 4, a thumb of 1 draws as 0.95 and one of 0.2 as 0.38.
    thumbImageLength_ = 0.95f * std::max(0.1f * barLength_, thumbLength_);
    return true;
}

void GlimUIScrollbarExt::InitScrollBar(float visible, float content) {
    if (!SetBarData(visible, content)) return;
    BuildThumb();
}

void GlimUIScrollbarExt::UpdateScrollBar(float visible, float content) {
    if (!SetBarData(visible, content)) return;
    // Only resizes existing pieces; building them is left to InitScrollBar.
    Reshape();
}

void GlimUIScrollbarExt::BuildThumb() {
    if (gameObject().childCount() > 0) return;  // a bar laid out by hand keeps its pieces
    thumb_ = rt::GameObject::Create("Thumb", gameObjectRef());
    pivot_ = rt::GameObject::Create("Pivot", thumb_);
    centre_ = MakeCube("Center", pivot_, material_);
    top_ = MakeCube("Top", pivot_, material_);
    bottom_ = MakeCube("Bottom", pivot_, material_);
    material_->SetColor(MAIN_COLOR, rt::Color::Clear());
    Reshape();
}

void GlimUIScrollbarExt::PlaceCaps(float centreLength) {
    if (!top_ || !bottom_) return;
    // Each cap is centred on an end of the middle piece, so half of it sticks out beyond.
    top_->transform().SetLocalPosition({0, centreLength / 2, 0});
    bottom_->transform().SetLocalPosition({0, -centreLength / 2, 0});
}

void GlimUIScrollbarExt::Reshape() {
    if (!centre_ || !top_ || !bottom_ || !pivot_) return;
    const float w = Width();
    centre_->transform().SetLocalScale({w, thumbImageLength_, 1});
    top_->transform().SetLocalScale({w, w, w});
    bottom_->transform().SetLocalScale({w, w, w});
    centre_->transform().SetLocalPosition({});
    PlaceCaps(thumbImageLength_);
    // Moves the thumb down by half its length plus a margin, so that it hangs below the bar's
    // origin and travel 0 is the top. Reshape also undoes any squash.
    pivotRestY_ = -(thumbImageLength_ / 2 + SCROLLBAR_OFFSET_MULIPLE * thumbImageLength_ * 0.5f);
    pivot_->transform().SetLocalPosition({0, pivotRestY_, 0});
}

void GlimUIScrollbarExt::Squash(float f) {
    if (!centre_ || !pivot_ || !(thumbLength_ > 0)) return;
    // f is the signed overshoot. With bar 4, thumb 1 and drawn length 0.95, f = -0.1 takes off 0.4
    // and leaves 0.55.
    float c = thumbImageLength_ - std::fabs(f) * barLength_ / thumbLength_;
    if (!std::isfinite(c) || c < 0) c = 0;  // a long pull shrinks the thumb to nothing, never inside out
    rt::Vec3 s = centre_->transform().localScale();
    s.y = c;
    centre_->transform().SetLocalScale(s);
    PlaceCaps(c);
    // Shifting by half the lost length keeps the outer edge still. In that example the pivot rises
    // by 0.2 and the top edge stays put; past the far end it sinks and the bottom edge stays.
    const float sign = f < 0 ? 1.0f : -1.0f;
    pivot_->transform().SetLocalPosition({0, sign * (thumbImageLength_ - c) * 0.5f + pivotRestY_, 0});
}

void GlimUIScrollbarExt::SetValue(float raw) { rawValue_ = std::isfinite(raw) ? raw : 0; }

void GlimUIScrollbarExt::PlaceThumb() {
    if (!thumb_) return;
    // Uses the clamped value, so the thumb stops at the ends while Squash shows the excess. With
    // bar 4, thumb 1 and value 0.5 the travel is 1.5, downwards on the Y axis.
    const float along = (barLength_ - thumbLength_) * clampedValue();
    rt::Vec3 p = thumb_->transform().localPosition();
    if (axis == Axis::Y) p.y = -along;
    else p.x = along;
    thumb_->transform().SetLocalPosition(p);
}

void GlimUIScrollbarExt::Update() {
    // Passes on just the part outside the range, its sign naming the end: -0.2 stays -0.2 and 1.2
    // becomes 0.2. The small margin ignores rounding at the ends.
    if (rawValue_ < -0.0001f) Squash(rawValue_);
    else if (rawValue_ > 1.0001f) Squash(rawValue_ - 1);
}

void GlimUIScrollbarExt::CopyFade() {
    if (material_) material_->SetColor(fadeColor_);
}

void GlimUIScrollbarExt::AnimateShow() {
    // Starts from the current fade colour, so a show that interrupts a fade continues from what is
    // on screen.
    rt::Tweens::ColorTo([this] { return fadeColor_; }, [this](rt::Color c) { fadeColor_ = c; },
                        rt::Color{0, 0, 0, 0.5f}, 0.2f)
        .SetEase(rt::Ease::Linear)
        .SetId(gameObject().name())
        .SetLink(rt::Ref<rt::Component>(rt::RefOf(this)))
        .OnUpdate([this] { CopyFade(); });
}

void GlimUIScrollbarExt::AnimateHide() {
    // The fade begins after 0.35 s and takes 0.3 s, so the bar is gone 0.65 s after the coast
    // ends.
    rt::Tweens::ColorTo([this] { return fadeColor_; }, [this](rt::Color c) { fadeColor_ = c; }, rt::Color::Clear(),
                        0.3f)
        .SetDelay(0.35f)
        .SetEase(rt::Ease::Linear)
        .SetId(gameObject().name())
        .SetLink(rt::Ref<rt::Component>(rt::RefOf(this)))
        .OnUpdate([this] { CopyFade(); });
}
