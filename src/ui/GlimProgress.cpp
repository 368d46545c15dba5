/*
 * Rebuilds a sprite's quad so that its right edge and its uvs follow the percentage together,
 * which crops the image instead of squeezing it. The setters store a value and force a build;
 * Build then replaces the whole mesh from the current sprite, percentage and side. The static
 * AddComponent is separate and creates a plain sprite renderer.
 */
#include "ui/GlimProgress.h"

#include "runtime/kernel/Log.h"

void GlimProgress::SetPercent(float p) {
    _percent = p;
    ForceBuild();
}

void GlimProgress::SetIsLeftDraw(bool on) {
    // An unchanged side costs no rebuild, whereas SetPercent rebuilds on every call.
    if (on == _isLeftDraw) return;
    _isLeftDraw = on;
    ForceBuild();
}

void GlimProgress::Build() {
    const rt::SpriteDefinition* d = CurrentSprite();
    const auto& m = mesh();
    m->Clear();
    // The mesh is already cleared, so without a sprite nothing is drawn rather than the old image.
    if (!d) return;
    using rt::mathf::LerpClamped;
    const rt::Vec3 s = scale();
    const float p = _percent / 100.0f;
    const auto& P = d->positions;
    const auto& U = d->uvs;
    // Corners run lower left, lower right, upper left, upper right. With x from -50 to 50 and 25
    // percent, the right edge lands at -25.
    const float xr = LerpClamped(P[0].x, P[3].x, p);
    std::vector<rt::Vec3> v{{s.x * P[0].x, s.y * P[0].y, 0},
                            {s.x * xr, s.y * P[0].y, 0},
                            {s.x * P[0].x, s.y * P[3].y, 0},
                            {s.x * xr, s.y * P[3].y, 0}};
    std::vector<rt::Vec2> uv(4);
    const bool turned = d->turned();
    if (!_isLeftDraw) {
        // At 25 percent q is 0.75, so the left edge samples the image three quarters across and
        // the quad shows its last quarter. In a turned image the width runs along v, so v is cut
        // instead of u.
        const float q = 1 - p;
        if (!turned) {
            uv[0] = {LerpClamped(U[0].x, U[3].x, q), U[0].y};
            uv[2] = {LerpClamped(U[0].x, U[3].x, q), U[2].y};
        } else {
            uv[0] = {U[0].x, LerpClamped(U[0].y, U[3].y, q)};
            uv[2] = {U[2].x, LerpClamped(U[0].y, U[3].y, q)};
        }
        uv[1] = U[1];
        uv[3] = U[3];
    } else {
        uv[0] = U[0];
        uv[2] = U[2];
        if (!turned) {
            uv[1] = {LerpClamped(U[0].x, U[3].x, p), U[0].y};
            uv[3] = {LerpClamped(U[0].x, U[3].x, p), U[2].y};
        } else {
            uv[1] = {U[1].x, LerpClamped(U[0].y, U[3].y, p)};
            uv[3] = {U[3].x, LerpClamped(U[0].y, U[3].y, p)};
        }
    }
    m->SetVertices(std::move(v));
    m->SetUVs(std::move(uv));
    m->SetColors(std::vector<rt::Color>(4, color()));
    m->SetNormals(std::vector<rt::Vec3>(4, rt::Vec3{0, 0, -1}));
    m->SetTriangles({d->indices.begin(), d->indices.end()});
}

rt::Ref<rt::SpriteRenderer> GlimProgress::AddComponent(const rt::Ref<rt::GameObject>& go,
                                                       const std::shared_ptr<rt::SpriteCollection>& collection,
                                                       std::string_view spriteName) {
    // A missing object or collection returns an empty reference without a log entry; only an
    // unknown name is logged.
    if (!go || !collection) return {};
    if (collection->GetSpriteIdByName(spriteName) < 0) {
        rt::Log::Error("Unable to find sprite named " + std::string(spriteName) + " in sprite collection " +
                       collection->name());
        return {};
    }
    return go->AddComponent<rt::SpriteRenderer>(collection, spriteName);
}
