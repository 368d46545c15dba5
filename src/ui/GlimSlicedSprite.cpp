/*
 * Keeps the settings of a resizable sprite and rebuilds its mesh when one of them changes. Build
 * passes the settings to GlimSpriteGeomGen, which fills the vertex arrays and also writes the
 * bounds. UpdateCollider copies those bounds to a box, so it has to come after the build.
 */
#include "ui/GlimSlicedSprite.h"

#include "runtime/physics/BoxCollider.h"
#include "ui/GlimSpriteGeomGen.h"

void GlimSlicedSprite::SetDimensions(rt::Vec2 d) {
    // Changes shorter than 0.00001 are ignored, which spares a rebuild for rounding noise.
    if ((d - _dimensions).SqrLength() < 1e-10f) return;
    _dimensions = d;
    ForceBuild();
    UpdateCollider();
}

void GlimSlicedSprite::SetAnchor(int a) {
    if (a == _anchor) return;
    _anchor = a;
    ForceBuild();
    UpdateCollider();
}

void GlimSlicedSprite::SetBorderOnly(bool on) {
    if (on == _borderOnly) return;
    _borderOnly = on;
    ForceBuild();
}

void GlimSlicedSprite::SetIsTiled(bool on) {
    if (on == _isTiled) return;
    _isTiled = on;
    ForceBuild();
}

void GlimSlicedSprite::SetIsFit(bool on) {
    if (on == _isFit) return;
    _isFit = on;
    ForceBuild();
}

// Has no early return, so setting true again copies the current bounds once more. Setting false
// leaves an existing box as it is.
void GlimSlicedSprite::SetCreateBoxCollider(bool on) {
    _createBoxCollider = on;
    UpdateCollider();
}

void GlimSlicedSprite::SetBorder(float left, float bottom, float right, float top) {
    if (left == borderLeft && bottom == borderBottom && right == borderRight && top == borderTop) return;
    borderLeft = left;
    borderBottom = bottom;
    borderRight = right;
    borderTop = top;
    ForceBuild();
}

void GlimSlicedSprite::Build() {
    legacyMode = false;  // older data is upgraded on its first build
    const rt::SpriteDefinition* d = CurrentSprite();
    const auto& m = mesh();
    m->Clear();
    // Without a sprite the mesh stays empty and the bounds keep their last values.
    if (!d) return;
    std::vector<rt::Vec3> pos;
    std::vector<rt::Vec2> uv;
    std::vector<int> tris;
    const rt::Vec2 bl{borderLeft, borderBottom}, tr{borderRight, borderTop};
    if (_isTiled) {
        int nv = 0, ni = 0;
        // The count takes no fit flag: fitting rounds the tile number up, and so does the count,
        // so both agree. `_borderOnly` plays no part in this branch.
        GlimSpriteGeomGen::GetTileSlicedSpriteGeomDesc(nv, ni, *d, _dimensions, bl, tr);
        pos.resize(static_cast<size_t>(nv));
        uv.resize(static_cast<size_t>(nv));
        tris.resize(static_cast<size_t>(ni));
        GlimSpriteGeomGen::SetTileSlicedSpriteIndices(tris, 0, 0, *d, _dimensions, bl, tr);
        GlimSpriteGeomGen::SetTileSlicedSpriteGeom(pos, uv, 0, boundsCenter, boundsExtents, *d, scale(), _dimensions,
                                                   bl, tr, _anchor, 0, 0, _isFit);
    } else {
        GlimSpriteGeomGen::SetSlicedSpriteGeom(pos, uv, tris, boundsCenter, boundsExtents, *d, scale(), _dimensions,
                                               bl, tr, _anchor, _borderOnly, 0, 0);
    }
    // Taken before the move below empties `pos`; colours and normals need one entry for each
    // vertex.
    const size_t n = pos.size();
    m->SetVertices(std::move(pos));
    m->SetUVs(std::move(uv));
    m->SetColors(std::vector<rt::Color>(n, color()));
    m->SetNormals(std::vector<rt::Vec3>(n, rt::Vec3{0, 0, -1}));
    m->SetTriangles(std::move(tris));
}

void GlimSlicedSprite::BuildColors() {
    // With no colours there is nothing to recolour, so the whole mesh is built.
    if (mesh()->colors().empty()) {
        ForceBuild();
        return;
    }
    rt::SpriteRenderer::BuildColors();
}

void GlimSlicedSprite::UpdateCollider() {
    if (!_createBoxCollider) return;
    auto box = GetComponent<rt::BoxCollider>();
    // A box is never created here; the object must already have one. Extents are half sizes, hence
    // the doubling.
    if (!box) return;
    box->SetCenter(boundsCenter);
    box->SetSize(boundsExtents * 2);
}
