/*
 * Stretches an object to fill the camera's view, once, from Start. An object with both a
 * SpriteRenderer and a GlimSlicedSprite gets new "dimensions" through the property table; others
 * are scaled. BGStretch and GlimStretch have a StretchScale of their own that keeps the
 * proportions. The scaling paths first set the scale back to 1 and then measure, so the result
 * does not build on an earlier stretch.
 */
#include "ui/Stretcher.h"

#include <algorithm>

#include "runtime/render/Renderer.h"
#include "runtime/render/SpriteRenderer.h"
#include "ui/GlimSlicedSprite.h"

namespace {
// One named property with its reader and writer. Both return false when the component is not of
// the type they handle, so that a lookup can go on to the next entry.
struct Prop {
    std::string_view name;
    std::function<bool(const rt::Component&, rt::Vec2&)> get;
    std::function<bool(rt::Component&, rt::Vec2)> set;
};

const std::vector<Prop>& Props() {
    static const std::vector<Prop> props = {
        {"dimensions",
         [](const rt::Component& c, rt::Vec2& out) {
             auto* s = dynamic_cast<const GlimSlicedSprite*>(&c);
             if (!s) return false;
             out = s->dimensions();
             return true;
         },
         [](rt::Component& c, rt::Vec2 v) {
             auto* s = dynamic_cast<GlimSlicedSprite*>(&c);
             if (!s) return false;
             s->SetDimensions(v);
             return true;
         }},
    };
    return props;
}

// The scale that stretches the renderer to the view, or false when it cannot be measured.
bool ScaleToView(rt::Component& self, const rt::Ref<rt::Camera2D>& cam, float& sx, float& sy) {
    auto renderer = self.GetComponent<rt::Renderer>();
    if (!renderer || !cam) return false;
    self.transform().SetLocalScale({1, 1, 1});
    // Both places that ApplyScale can write to are set back to 1, since the bounds are to be those
    // of the unstretched object.
    if (auto sprite = self.GetComponent<rt::SpriteRenderer>()) sprite->SetScale({1, 1, 1});
    const rt::Vec3 size = renderer->bounds().size();
    // Avoids a division by zero below. The object then stays at scale 1, as the reset has already
    // happened.
    if (size.x == 0 || size.y == 0) return false;
    const rt::Rect e = cam->screenExtents();
    // A view 20 wide over a renderer 5 wide gives a factor of 4.
    sx = e.width / size.x;
    sy = e.height / size.y;
    return true;
}

void ApplyScale(rt::Component& self, float sx, float sy) {
    // With a SpriteRenderer the stretch goes into the sprite's own scale and the transform stays
    // at 1.
    if (auto sprite = self.GetComponent<rt::SpriteRenderer>())
        sprite->SetScale({sx, sy, 1});
    else
        self.transform().SetLocalScale({sx, sy, 1});
}
}  // namespace

// A zero vector comes back for an unknown name and for a component of the wrong type alike, so the
// caller cannot tell these from a real zero.
rt::Vec2 Stretcher::GetPropValue(const rt::Component& target, std::string_view name) {
    rt::Vec2 v;
    for (const Prop& p : Props())
        if (p.name == name && p.get(target, v)) return v;
    return {};
}

bool Stretcher::SetPropValue(rt::Component& target, std::string_view name, rt::Vec2 value) {
    for (const Prop& p : Props())
        if (p.name == name && p.set(target, value)) return true;
    return false;
}

void Stretcher::Start() {
    if (!GetComponent<rt::Renderer>()) return;
    if (auto obj = GetDimensionObject())
        StretchDimensions(*obj);
    else
        StretchScale();
}

rt::Ref<rt::Component> Stretcher::GetDimensionObject() const {
    if (!GetComponent<rt::SpriteRenderer>()) return {};
    if (auto sliced = GetComponent<GlimSlicedSprite>()) return sliced;
    return {};
}

void Stretcher::StretchScale() {
    float sx = 1, sy = 1;
    if (ScaleToView(*this, cam, sx, sy)) ApplyScale(*this, sx, sy);
}

void Stretcher::StretchDimensions(rt::Component& obj) {
    if (!cam) return;
    const rt::Vec2 d = GetPropValue(obj, "dimensions");
    const rt::Vec2 native = cam->settingsCamera().nativeResolution();
    const rt::Vec2 target = cam->targetResolution();
    const auto mode = cam->autoScaleMode();
    rt::Vec2 out = d;
    if (mode == rt::Camera2D::AutoScale::FitHeight) {
        // The width that gives the native height the target's aspect ratio: a native height of
        // 1000 with a target of 1200 x 1600 gives 750.
        const float v = target.x * native.y / target.y;
        switch (side) {
            case STRETCH_SIDE::BOTH: out = {v, native.y}; break;
            // With the rate kept, the height grows by the same factor as the width: 300 x 100
            // taken to a width of 750 becomes 250 high.
            case STRETCH_SIDE::HORIZONTAL: out = {v, rateMaintain ? d.y * v / d.x : d.y}; break;
            case STRETCH_SIDE::VIRTICAL: out = {d.x, native.y}; break;
        }
    } else if (mode == rt::Camera2D::AutoScale::FitWidth) {
        // The same idea with the native width held: a native width of 600 and a target of 1000 x
        // 2000 give a height of 1200.
        const float v = target.y * native.x / target.x;
        switch (side) {
            case STRETCH_SIDE::BOTH: out = {native.x, v}; break;
            case STRETCH_SIDE::HORIZONTAL: out = {native.x, rateMaintain ? d.y * native.x / d.x : d.y}; break;
            case STRETCH_SIDE::VIRTICAL: out = {d.x, rateMaintain ? v : d.y}; break;
        }
    } else {
        // Other scale modes leave the dimensions as they are.
        return;
    }
    SetPropValue(obj, "dimensions", out);
}

void BGStretch::StretchScale() {
    float sx = 1, sy = 1;
    if (!ScaleToView(*this, cam, sx, sy)) return;
    // The larger factor covers the view on both axes: 1.5 and 2 become 2 and 2, and the picture
    // runs past the edges in x instead of leaving a gap in y.
    if (rateMaintain) sx = sy = std::max(sx, sy);
    ApplyScale(*this, sx, sy);
}

rt::Bounds GlimStretch::GetRenderBound(const rt::GameObject& go) {
    // Starts as a point at the object's position, so that position is part of the box even when
    // the renderers lie elsewhere. With no enabled renderer the size stays zero and StretchScale
    // stops there.
    rt::Bounds b{go.transform().position(), {}};
    go.Walk(false, [&](const rt::GameObject& g) {
        for (const auto& r : g.GetComponents<rt::Renderer>())
            if (r->enabled()) b.Encapsulate(r->bounds());
    });
    return b;
}

void GlimStretch::StretchScale() {
    if (!cam) return;
    transform().SetLocalScale({1, 1, 1});
    const rt::Bounds bounds = GetRenderBound(gameObject());
    const float a = bounds.size().x, b = bounds.size().y;
    if (a == 0 || b == 0) return;
    const rt::Rect e = cam->screenExtents();
    // Picks the factor that covers the view. Bounds of 10 x 5 in a view of 10 x 20 have the wider
    // shape, 2 against 0.5, so the height decides: 20 / 5 = 4, giving 40 x 20.
    const float c = a / b > e.width / e.height ? e.height / b : e.width / a;
    transform().SetLocalScale({c, c, c});
}
