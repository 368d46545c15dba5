/*
 * Computes vertices, uvs, indices and bounds for sliced sprites, either as a shared grid of 16
 * vertices or as separate quads of four vertices for each tile. Both forms start from Layout,
 * which turns a size in pixels and borders given as image fractions into drawn sizes and tile
 * counts, and from AnchorOffset, which places the box around the origin. In the tiled form the
 * count, the indices and the geometry each work out the layout again, so they must be given the
 * same sprite, dimensions and borders.
 */
#include "ui/GlimSpriteGeomGen.h"

#include <cmath>

using rt::Vec2;
using rt::Vec3;

namespace {
// The clamping matters: FillTileSlicedSpriteRect relies on it to cut the last tile at the region's
// edge.
float lerp(float a, float b, float t) { return rt::mathf::LerpClamped(a, b, t); }

// A region's uv corners from the definition's corner uvs and the image fractions.
void RegionUvs(const rt::SpriteDefinition& d, float h0, float h1, float v0, float v1, Vec2& t0, Vec2& t1) {
    const Vec2 a = d.uvs[0], z = d.uvs[3];
    if (!d.turned()) {
        t0 = {lerp(a.x, z.x, h0), lerp(a.y, z.y, v0)};
        t1 = {lerp(a.x, z.x, h1), lerp(a.y, z.y, v1)};
    } else {
        t0 = {lerp(a.x, z.x, v0), lerp(a.y, z.y, h0)};
        t1 = {lerp(a.x, z.x, v1), lerp(a.y, z.y, h1)};
    }
}

// A quad without width or height gives fraction 0 instead of infinity or NaN.
float SafeDiv(float a, float b) { return b != 0 ? a / b : 0; }
}  // namespace

// A partial tile needs a whole quad, so 2.5 gives 3. Zero, negative, infinite and NaN values give
// 0.
int GlimSpriteGeomGen::TileCount(float f) {
    if (!std::isfinite(f) || !(f > 0)) return 0;
    return rt::mathf::CeilToInt(f);
}

// Shifts the box so that the anchor point falls on the origin; the first switch picks the column,
// the second the row. Anchor 4 with a box of 10 by 6 gives (-5, -3).
Vec2 GlimSpriteGeomGen::AnchorOffset(int anchor, float W, float H) {
    Vec2 o;
    switch (anchor) {
        case 1: case 4: case 7: o.x = -W / 2; break;
        case 2: case 5: case 8: o.x = -W; break;
        default: break;
    }
    switch (anchor) {
        case 3: case 4: case 5: o.y = -H / 2; break;
        case 6: case 7: case 8: o.y = -H; break;
        default: break;
    }
    return o;
}

// Take a sprite 1 unit wide with texel size 0.01, so 100 pixels, borders of 0.2 and a wanted width
// of 200. The borders take 40 pixels, the middle tile is 60, and fx is 160 / 60, about 2.67, so cx
// is 3 and W is 2. With `fit`, fx becomes 3 and W is 0.2 + 0.2 + 3 * 0.6 = 2.2.
GlimSpriteGeomGen::TileLayout GlimSpriteGeomGen::Layout(const rt::SpriteDefinition& d, Vec2 dim, Vec2 bl, Vec2 tr,
                                                        bool fit) {
    TileLayout l;
    const float bw = d.untrimmedBoundsData[1].x, bh = d.untrimmedBoundsData[1].y;
    const float tx = d.texelSize.x, ty = d.texelSize.y;
    l.qw = d.positions[3].x - d.positions[0].x;
    l.qh = d.positions[3].y - d.positions[0].y;
    const float Wp = SafeDiv(bw, tx), Hp = SafeDiv(bh, ty);
    const float Lp = bl.x * Wp, Rp = tr.x * Wp, Bp = bl.y * Hp, Tp = tr.y * Hp;
    // 0 / 0 gives NaN here on purpose: TileCount treats it as "no tiles".
    l.fx = (dim.x - Lp - Rp) / (Wp - Lp - Rp);
    l.fy = (dim.y - Bp - Tp) / (Hp - Bp - Tp);
    if (fit) {
        l.fx = std::ceil(l.fx);
        l.fy = std::ceil(l.fy);
    }
    l.cx = TileCount(l.fx);
    l.cy = TileCount(l.fy);
    l.L = bl.x * bw;
    l.R = tr.x * bw;
    l.B = bl.y * bh;
    l.T = tr.y * bh;
    if (fit) {
        // With no middle tiles only the borders remain; the test also keeps a NaN or infinite fx
        // out of the size.
        l.W = l.L + l.R + (l.cx > 0 ? l.fx : 0) * (l.qw - l.L - l.R);
        l.H = l.B + l.T + (l.cy > 0 ? l.fy : 0) * (l.qh - l.B - l.T);
    } else {
        l.W = dim.x * tx;
        l.H = dim.y * ty;
    }
    return l;
}

void GlimSpriteGeomGen::GetTileSlicedSpriteGeomDesc(int& numVertices, int& numIndices, const rt::SpriteDefinition& d,
                                                    Vec2 dim, Vec2 bl, Vec2 tr) {
    const TileLayout l = Layout(d, dim, bl, tr, false);
    // The 2 stands for the borders on either side. Three columns and two rows of middle tiles give
    // 5 * 4 = 20 quads: 4 corners, 10 along the edges and 6 in the middle.
    const int quads = (l.cx + 2) * (l.cy + 2);
    numVertices = 4 * quads;
    numIndices = 6 * quads;
}

void GlimSpriteGeomGen::SetTileSlicedSpriteGeom(std::vector<Vec3>& pos, std::vector<Vec2>& uv, int offset,
                                                Vec3& boundsCenter, Vec3& boundsExtents, const rt::SpriteDefinition& d,
                                                Vec3 scale, Vec2 dim, Vec2 bl, Vec2 tr, int anchor,
                                                float colliderOffsetZ, float colliderExtentZ, bool fit) {
    const TileLayout l = Layout(d, dim, bl, tr, fit);
    // The arrays grow when too short but are never cut, so a longer array keeps its old tail.
    const size_t need = static_cast<size_t>(std::max(offset, 0)) + 4u * static_cast<size_t>((l.cx + 2) * (l.cy + 2));
    if (pos.size() < need) pos.resize(need);
    if (uv.size() < need) uv.resize(need);

    const Vec2 o = AnchorOffset(anchor, l.W, l.H);
    // The bounds include the scale, as the positions do. At scale 1 and width 2, anchor 0 puts the
    // centre at x 1 and anchor 4 puts it at 0.
    boundsCenter = {scale.x * (o.x + l.W / 2), scale.y * (o.y + l.H / 2), colliderOffsetZ};
    boundsExtents = {scale.x * l.W / 2, scale.y * l.H / 2, colliderExtentZ};

    const float x0 = o.x, x1 = o.x + l.L, x2 = o.x + l.W - l.R, x3 = o.x + l.W;
    const float y0 = o.y, y1 = o.y + l.B, y2 = o.y + l.H - l.T, y3 = o.y + l.H;
    // Border edges as fractions of the drawn quad: a border of 0.2 on a quad 1 wide puts them at
    // 0.2 and 0.8.
    const float uL = SafeDiv(l.L, l.qw), uR = SafeDiv(l.qw - l.R, l.qw);
    const float vB = SafeDiv(l.B, l.qh), vT = SafeDiv(l.qh - l.T, l.qh);
    const bool turned = d.turned();
    // Middle tile counts for the fill: the fraction when it is a usable number, else none.
    const float mx = l.cx > 0 ? l.fx : 0, my = l.cy > 0 ? l.fy : 0;

    struct Region {
        float xa, xb, ya, yb, cx, cy, h0, h1, v0, v1;
    };
    // Corners come first, then bottom and top, left and right, and the middle. A border has count
    // 1 across its thickness, so it repeats only along its length. The index writer depends on the
    // number of quads, not on this order.
    const Region regions[9] = {
        {x0, x1, y0, y1, 1, 1, 0, uL, 0, vB},   {x2, x3, y0, y1, 1, 1, uR, 1, 0, vB},
        {x0, x1, y2, y3, 1, 1, 0, uL, vT, 1},   {x2, x3, y2, y3, 1, 1, uR, 1, vT, 1},
        {x1, x2, y0, y1, mx, 1, uL, uR, 0, vB}, {x1, x2, y2, y3, mx, 1, uL, uR, vT, 1},
        {x0, x1, y1, y2, 1, my, 0, uL, vB, vT}, {x2, x3, y1, y2, 1, my, uR, 1, vB, vT},
        {x1, x2, y1, y2, mx, my, uL, uR, vB, vT},
    };
    int n = std::max(offset, 0);
    for (const Region& r : regions) {
        Vec2 t0, t1;
        RegionUvs(d, r.h0, r.h1, r.v0, r.v1, t0, t1);
        n = FillTileSlicedSpriteRect(n, pos, {r.xa, r.ya}, {r.xb, r.yb}, r.cx, r.cy, scale, uv, t0, t1, turned);
    }
}

// Fills one region with tiles and returns the next free vertex, which the caller passes on to the
// next region. With cx 2.5, the third tile runs from 0.8 to 1.2 of the width and is clamped to 1,
// so it is half as wide as the others. A count of 0 skips the loops, so nothing is divided by
// zero.
int GlimSpriteGeomGen::FillTileSlicedSpriteRect(int n, std::vector<Vec3>& pos, Vec2 p0, Vec2 p1, float cx, float cy,
                                                Vec3 scale, std::vector<Vec2>& uv, Vec2 t0, Vec2 t1, bool turned) {
    const int rows = TileCount(cy), cols = TileCount(cx);
    const size_t need = static_cast<size_t>(n) + 4u * static_cast<size_t>(rows) * static_cast<size_t>(cols);
    if (pos.size() < need) pos.resize(need);
    if (uv.size() < need) uv.resize(need);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const float xa = lerp(p0.x, p1.x, j / cx), xb = lerp(p0.x, p1.x, (j + 1) / cx);
            const float ya = lerp(p0.y, p1.y, i / cy), yb = lerp(p0.y, p1.y, (i + 1) / cy);
            pos[n] = {scale.x * xa, scale.y * ya, 0};
            pos[n + 1] = {scale.x * xb, scale.y * ya, 0};
            pos[n + 2] = {scale.x * xa, scale.y * yb, 0};
            pos[n + 3] = {scale.x * xb, scale.y * yb, 0};
            // Passes the tiles still left from this one on: 2.5, 1.5 and 0.5 for cx 2.5. Clamping
            // turns the first two into a full image and the last into half of it, matching the
            // narrower quad.
            DrawTileSlicedSpriteUv(n, uv, t0, t1, {cx - j, cy - i}, turned);
            n += 4;
        }
    }
    return n;
}

void GlimSpriteGeomGen::DrawTileSlicedSpriteUv(int n, std::vector<Vec2>& uv, Vec2 t0, Vec2 t1, Vec2 rem,
                                               bool turned) {
    if (n < 0 || uv.size() < static_cast<size_t>(n) + 4) uv.resize(static_cast<size_t>(std::max(n, 0)) + 4);
    auto U = [&](float t) { return lerp(t0.x, t1.x, t); };
    auto V = [&](float t) { return lerp(t0.y, t1.y, t); };
    if (!turned) {
        uv[n] = {U(0), V(0)};
        uv[n + 1] = {U(rem.x), V(0)};
        uv[n + 2] = {U(0), V(rem.y)};
        uv[n + 3] = {U(rem.x), V(rem.y)};
    } else {
        // In a turned image a step to the right moves along V and a step up along U, so the two
        // remainders trade places.
        uv[n] = {U(0), V(0)};
        uv[n + 1] = {U(0), V(rem.x)};
        uv[n + 2] = {U(rem.y), V(0)};
        uv[n + 3] = {U(rem.y), V(rem.x)};
    }
}

// `offset` is a position in the index array, `first` the number of the first vertex. Each quad
// repeats the sprite's own six indices, moved on by four vertices, so the third quad starts at
// first + 8.
void GlimSpriteGeomGen::SetTileSlicedSpriteIndices(std::vector<int>& indices, int offset, int first,
                                                   const rt::SpriteDefinition& d, Vec2 dim, Vec2 bl, Vec2 tr) {
    int nv = 0, ni = 0;
    GetTileSlicedSpriteGeomDesc(nv, ni, d, dim, bl, tr);
    offset = std::max(offset, 0);
    if (indices.size() < static_cast<size_t>(offset + ni)) indices.resize(static_cast<size_t>(offset + ni));
    const int quads = ni / 6;
    for (int q = 0; q < quads; ++q)
        for (int m = 0; m < 6; ++m) indices[offset + 6 * q + m] = first + 4 * q + d.indices[m];
}

// Stretches the middle instead of repeating it, so Layout's tile counts go unused. Unlike the
// tiled form it replaces the arrays completely and takes no offset.
void GlimSpriteGeomGen::SetSlicedSpriteGeom(std::vector<Vec3>& pos, std::vector<Vec2>& uv, std::vector<int>& indices,
                                            Vec3& boundsCenter, Vec3& boundsExtents, const rt::SpriteDefinition& d,
                                            Vec3 scale, Vec2 dim, Vec2 bl, Vec2 tr, int anchor, bool borderOnly,
                                            float colliderOffsetZ, float colliderExtentZ) {
    const TileLayout l = Layout(d, dim, bl, tr, false);
    const Vec2 o = AnchorOffset(anchor, l.W, l.H);
    boundsCenter = {scale.x * (o.x + l.W / 2), scale.y * (o.y + l.H / 2), colliderOffsetZ};
    boundsExtents = {scale.x * l.W / 2, scale.y * l.H / 2, colliderExtentZ};
    const float xs[4] = {o.x, o.x + l.L, o.x + l.W - l.R, o.x + l.W};
    const float ys[4] = {o.y, o.y + l.B, o.y + l.H - l.T, o.y + l.H};
    const float hs[4] = {0, SafeDiv(l.L, l.qw), SafeDiv(l.qw - l.R, l.qw), 1};
    const float vs[4] = {0, SafeDiv(l.B, l.qh), SafeDiv(l.qh - l.T, l.qh), 1};
    const Vec2 a = d.uvs[0], z = d.uvs[3];
    pos.assign(16, {});
    uv.assign(16, {});
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const int k = 4 * r + c;
            pos[k] = {scale.x * xs[c], scale.y * ys[r], 0};
            // Neighbouring cells share these vertices, which works because the uvs run on without
            // a break from cell to cell.
            uv[k] = d.turned() ? Vec2{lerp(a.x, z.x, vs[r]), lerp(a.y, z.y, hs[c])}
                               : Vec2{lerp(a.x, z.x, hs[c]), lerp(a.y, z.y, vs[r])};
        }
    }
    indices.clear();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Leaving out the centre cell gives 48 indices instead of 54; all 16 vertices stay,
            // since the border cells use them.
            if (borderOnly && r == 1 && c == 1) continue;
            const int k = 4 * r + c;
            for (int v : {k, k + 4, k + 5, k, k + 5, k + 1}) indices.push_back(v);
        }
    }
}
