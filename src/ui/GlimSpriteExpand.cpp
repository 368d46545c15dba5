/*
 * Rewrites a sprite's mesh in place as a grid of 4 by 4 vertices, numbered from the lower left,
 * row by row. Init copies the quad's corners and uvs out of the mesh, and Commit works out the
 * grid from those copies and writes it back. Awake has to find the sprite first, because Init asks
 * it whether the image is turned.
 */
#include "ui/GlimSpriteExpand.h"

#include <cmath>

#include "runtime/render/MeshFilter.h"

using rt::Vec2;
using rt::Vec3;

namespace {
Vec3 mix(Vec3 a, Vec3 b, float t) { return Vec3::Lerp(a, b, t); }
Vec2 mix(Vec2 a, Vec2 b, float t) { return Vec2::Lerp(a, b, t); }
// Cuts the pair (first, second) to start s and length k of its span. As vectors, so the same
// rule serves an upright image (the pair differs in u) and a turned one (it differs in v).
void Cut(Vec2& first, Vec2& second, float s, float k) {
    // The span is taken before `first` moves, and `second` is measured from the new start. A pair
    // 0 and 1 with s 0.25 and k 0.5 becomes 0.25 and 0.75.
    const Vec2 d = second - first;
    first = first + d * s;
    second = first + d * k;
}
}  // namespace

void GlimSpriteExpand::Awake() { sprite = GetComponent<rt::SpriteRenderer>(); }

void GlimSpriteExpand::Init() {
    auto filter = GetComponent<rt::MeshFilter>();
    _mesh = filter ? filter->sharedMesh() : nullptr;
    if (_mesh) {
        // Copies are needed because Commit overwrites this same mesh. Init expects to find the
        // plain quad here, with its corners as the first four vertices.
        _vertices = _mesh->vertices();
        _uvs = _mesh->uv();
    }
    _progressVertices.assign(16, {});
    _progressUvs.assign(16, {});
    _progressTriangles.assign(54, 0);
    _progressColors.assign(16, rt::Color::White());
    const rt::SpriteDefinition* d = sprite ? sprite->CurrentSprite() : nullptr;
    _flipTextureY = d && d->turned();
    Commit();
}

void GlimSpriteExpand::Commit() {
    // Without a mesh and four corners there is nothing to divide, and the mesh is left untouched.
    if (!_mesh || _vertices.size() < 4 || _uvs.size() < 4) return;
    if (_progressVertices.size() != 16) _progressVertices.assign(16, {});
    if (_progressUvs.size() != 16) _progressUvs.assign(16, {});
    if (_progressTriangles.size() != 54) _progressTriangles.assign(54, 0);
    if (_progressColors.size() != 16) _progressColors.assign(16, rt::Color::White());
    const Vec3 p0 = _vertices[0], p1 = _vertices[1], p2 = _vertices[2], p3 = _vertices[3];
    const Vec3 ls = transform().localScale();
    const float ax = std::fabs(ls.x), ay = std::fabs(ls.y);
    // The rectangle marks the middle part, and these are the margins around it. The default 0.1,
    // 0.1, 0.8, 0.8 has its maxima at 0.9, so all four margins are 0.1.
    const float l = marginRate.xMin(), r = 1 - marginRate.xMax(), b = marginRate.yMin(), t = 1 - marginRate.yMax();
    auto& w = _progressVertices;
    w[0] = p0;
    // At an x scale of 2 a margin of 0.1 becomes 0.05 of the local width, which the scale then
    // draws at its old size. The absolute value keeps this true for a mirrored object.
    w[1] = mix(p0, p1, l / ax);
    w[2] = mix(p1, p0, r / ax);
    w[3] = p1;
    w[4] = mix(p0, p2, b / ay);
    w[7] = mix(p1, p3, b / ay);
    w[8] = mix(p2, p0, t / ay);
    w[11] = mix(p3, p1, t / ay);
    w[12] = p2;
    w[13] = mix(p2, p3, l / ax);
    w[14] = mix(p3, p2, r / ax);
    w[15] = p3;
    // Inner points take x from the bottom edge and y from the left edge, which relies on a quad
    // with edges parallel to the axes.
    w[5] = {w[1].x, w[4].y, 0};
    w[6] = {w[2].x, w[4].y, 0};
    w[9] = {w[1].x, w[8].y, 0};
    w[10] = {w[2].x, w[8].y, 0};

    Vec2 q0 = _uvs[0], q1 = _uvs[1], q2 = _uvs[2], q3 = _uvs[3];
    const float xm = uvRate.xMin(), wd = uvRate.width, ym = uvRate.yMin(), ht = uvRate.height;
    auto horizontal = [&] {
        Cut(q0, q1, xm, wd);
        Cut(q2, q3, xm, wd);
    };
    auto vertical = [&] {
        Cut(q0, q2, ym, ht);
        Cut(q1, q3, ym, ht);
    };
    if (!_flipTextureY) {
        horizontal();
        vertical();
    } else {
        vertical();
        horizontal();
    }
    auto& e = _progressUvs;
    e[0] = q0;
    e[3] = q1;
    e[12] = q2;
    e[15] = q3;
    // The uv margins are not divided by the scale: a border always shows the same part of the
    // image, whatever share of the quad it covers.
    e[1] = mix(q0, q1, l);
    e[2] = mix(q1, q0, r);
    e[13] = mix(q2, q3, l);
    e[14] = mix(q3, q2, r);
    e[4] = mix(q0, q2, b);
    e[8] = mix(q2, q0, t);
    e[7] = mix(q1, q3, b);
    e[11] = mix(q3, q1, t);
    // Upright, the bottom edge supplies u and the left edge v. In a turned image the bottom edge
    // runs along v, so the two sources swap.
    if (!_flipTextureY) {
        e[5] = {e[1].x, e[4].y};
        e[6] = {e[2].x, e[4].y};
        e[9] = {e[1].x, e[8].y};
        e[10] = {e[2].x, e[8].y};
    } else {
        e[5] = {e[4].x, e[1].y};
        e[6] = {e[4].x, e[2].y};
        e[9] = {e[8].x, e[1].y};
        e[10] = {e[8].x, e[2].y};
    }
    // Two triangles for each of nine cells make 54 indices. The first cell gives 0, 4, 5 and 0, 5,
    // 1; the last starts at vertex 10 and index 48.
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) {
            const int k = 4 * row + c, at = 6 * (3 * row + c);
            const int tri[6] = {k, k + 4, k + 5, k, k + 5, k + 1};
            for (int m = 0; m < 6; ++m) _progressTriangles[at + m] = tri[m];
        }
    }
    _progressColors.assign(16, sprite ? sprite->color() : rt::Color::White());
    // Triangles first would refuse indices past the current four vertices; vertices go first.
    _mesh->SetVertices(_progressVertices);
    _mesh->SetUVs(_progressUvs);
    _mesh->SetColors(_progressColors);
    _mesh->SetTriangles(_progressTriangles);
    _mesh->RecalculateBounds();
    _mesh->RecalculateNormals();
}
