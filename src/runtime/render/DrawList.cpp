/*
 * Turns the loaded scenes into a flat DrawList of screen-space triangles, clears and text records
 * in drawing order. BuildDrawList() goes through the cameras by depth and emits for each its
 * clear, sorted renderers, particles and canvases; overlay canvases and then the GUI follow. A
 * Pass carries the state of one camera or of the overlay: index, world-to-screen matrix, culling
 * rectangle and current clip. Pass::Begin opens a mesh item, the draw functions append to the
 * shared vertex and index arrays, and Pass::End closes it or takes it back when it is out of view.
 * Since items are ranges in those arrays, finish one before starting the next.
 */
#include "runtime/render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "runtime/canvas/Canvas.h"
#include "runtime/canvas/Image.h"
#include "runtime/canvas/ScrollRect.h"
#include "runtime/canvas/Text.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/render/GuiDrawer.h"
#include "runtime/render/MeshFilter.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/Screen.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/render/Texture2D.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/time/Time.h"

namespace rt {

// The vectors keep their capacity, so rebuilding into the same list every frame avoids most
// reallocation. Frame number and screen size are left alone here; BuildDrawList() sets them right
// afterwards.
void DrawList::Clear() {
    cameras.clear();
    items.clear();
    vertices.clear();
    indices.clear();
    texts.clear();
}

// The pointers lead into items and are good only until the list is cleared or grows.
std::vector<const DrawItem*> DrawList::ItemsOf(int objectId) const {
    std::vector<const DrawItem*> out;
    for (const DrawItem& i : items)
        if (i.objectId == objectId) out.push_back(&i);
    return out;
}

// Takes the bounds over the item's vertex range, in screen pixels. It needs vertexCount, so End()
// fills that in before asking for the box.
Rect DrawList::BoxOf(const DrawItem& item) const {
    if (item.kind != DrawItem::Kind::Mesh || item.vertexCount == 0) return {};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (uint32_t k = 0; k < item.vertexCount; ++k) {
        const Vec2 p = vertices[item.firstVertex + k].position;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::string DrawList::Describe() const {
    std::string out;
    // Rounds to the nearest whole number, halves away from zero: an alpha of 0.5 is 127.5 of 255
    // and prints as 128.
    auto num = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
    auto rect = [&](Rect r) { return "[" + num(r.x) + "," + num(r.y) + " " + num(r.width) + "x" + num(r.height) + "]"; };
    auto color = [&](Color c) {
        return "(" + num(c.r * 255) + "," + num(c.g * 255) + "," + num(c.b * 255) + "," + num(c.a * 255) + ")";
    };
    for (size_t i = 0; i < cameras.size(); ++i)
        out += "camera " + std::to_string(i) + " object " + std::to_string(cameras[i].objectId) + " depth " +
               num(cameras[i].depth) + " " + rect(cameras[i].pixelRect) + "\n";
    for (const DrawItem& it : items) {
        out += "  cam " + std::to_string(it.camera) + " obj " + std::to_string(it.objectId) + " " + it.source + " ";
        switch (it.kind) {
            case DrawItem::Kind::Clear: out += "clear " + color(it.color) + " " + rect(it.rect); break;
            case DrawItem::Kind::Mesh:
                // The colour printed is that of the first vertex, so a mesh with a colour gradient
                // is described by one corner.
                out += "mesh " + std::to_string(it.indexCount / 3) + " tris " + rect(BoxOf(it)) +
                       (it.texture ? " textured" : " flat") +
                       (it.vertexCount ? " " + color(vertices[it.firstVertex].color) : std::string());
                break;
            case DrawItem::Kind::Text: {
                const DrawText& t = texts[static_cast<size_t>(it.textIndex)];
                out += "text \"" + t.text + "\" " + num(t.pixelSize) + "px " + rect(t.box) + " " + color(t.color);
                break;
            }
        }
        if (it.clipped) out += " clip " + rect(it.clip);
        out += "\n";
    }
    return out;
}

namespace {

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Rect Intersect(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// The comparisons include the edges, so boxes that merely touch overlap, and a box of zero width
// can still count as visible.
bool Overlaps(Rect a, Rect b) { return a.x <= b.xMax() && b.x <= a.xMax() && a.y <= b.yMax() && b.y <= a.yMax(); }

// World to screen pixels through a camera: the camera's rotation and position undone, the view
// rectangle stretched over the pixel rectangle (z stays the distance in front of the camera).
Mat4 WorldToScreen(const Camera& cam) {
    const Transform& t = cam.transform();
    // The scale is fixed at 1 because the transform's own scale must not change the view.
    const Mat4 view = Mat4::TRS(t.position(), t.rotation(), {1, 1, 1}).Inverse();
    const Rect vr = cam.viewRect(), pr = cam.pixelRect();
    // A view {-7.5, -5, 15, 10} over 1500 x 1000 pixels at the origin gives 100 pixels per unit
    // and an offset of 750, 500, so the camera's centre lands mid-screen. A zero-sized view gets
    // factor 0 instead of a division by zero.
    const float sx = vr.width != 0 ? pr.width / vr.width : 0, sy = vr.height != 0 ? pr.height / vr.height : 0;
    Mat4 s;
    s.m[0] = sx;
    s.m[5] = sy;
    s.m[12] = pr.x - vr.x * sx;
    s.m[13] = pr.y - vr.y * sy;
    return s * view;
}

struct Pass {
    DrawList& list;
    int camera = -1;  // index in list.cameras, -1 overlay
    Rect screen;      // the camera's pixel rectangle (culling)
    Mat4 toScreen;    // world -> screen
    bool clipped = false;
    Rect clip;

    DrawItem& Begin(DrawItem::Kind kind, const Component& c) {
        // The returned reference holds only until the next item is appended, as that may move the
        // whole vector.
        DrawItem& it = list.items.emplace_back();
        it.kind = kind;
        it.camera = camera;
        it.objectId = c.gameObject().GetInstanceID();
        it.source = c.typeName().c_str();
        it.clipped = clipped;
        it.clip = clip;
        // Marks where the item's ranges start. The indices written afterwards count from
        // firstVertex, not from the start of the shared array.
        it.firstVertex = static_cast<uint32_t>(list.vertices.size());
        it.firstIndex = static_cast<uint32_t>(list.indices.size());
        return it;
    }
    // Closes a mesh item; drops it when it lies wholly outside the pass (culling).
    void End(DrawItem& it) {
        // The counts follow from how far the arrays grew: a quad begun at 100 vertices and ended
        // at 104 has 4.
        it.vertexCount = static_cast<uint32_t>(list.vertices.size()) - it.firstVertex;
        it.indexCount = static_cast<uint32_t>(list.indices.size()) - it.firstIndex;
        const Rect box = list.BoxOf(it);
        const bool visible = it.vertexCount > 0 && it.indexCount > 0 && Overlaps(box, screen) &&
                             (!clipped || Overlaps(box, clip));
        if (!visible) {
            // The item is the last one and its ranges end both arrays, so truncating removes
            // exactly what it added. The caller's reference is dead after this and must not be
            // used again.
            list.vertices.resize(it.firstVertex);
            list.indices.resize(it.firstIndex);
            list.items.pop_back();
        }
    }
    // Transforms a corner to the screen and drops its z; what covers what is decided by item order
    // alone.
    void Vertex(const Mat4& m, Vec3 local, Vec2 uv, Color c) {
        const Vec3 p = m.MultiplyPoint(local);
        list.vertices.push_back({{p.x, p.y}, uv, c});
    }
    void Quad(uint32_t base) {
        // Corners 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) list.indices.push_back(base + k);
    }
    // The index the next vertex will get within the item. Read it before appending the vertices it
    // is meant to address.
    uint32_t Next(const DrawItem& it) const { return static_cast<uint32_t>(list.vertices.size()) - it.firstVertex; }
};

Color MaterialTint(const Renderer& r) {
    const auto& m = r.sharedMaterial();
    // White leaves the other factor unchanged in Mul(), so a missing material or colour property
    // means no tint.
    if (!m || !m->HasProperty(Material::kMainColor)) return Color::White();
    return m->color();
}

std::shared_ptr<Texture2D> MaterialTexture(const Renderer& r) {
    const auto& m = r.sharedMaterial();
    return m ? m->mainTexture() : nullptr;
}

void DrawMesh(Pass& pass, const Renderer& r, const Mesh& mesh, std::shared_ptr<Texture2D> texture, const Mat4& m) {
    if (mesh.vertexCount() == 0) return;
    const Color tint = MaterialTint(r);
    DrawItem& it = pass.Begin(DrawItem::Kind::Mesh, r);
    it.texture = std::move(texture);
    const auto& v = mesh.vertices();
    const auto& uv = mesh.uv();
    const auto& col = mesh.colors();
    // The uv and colour arrays may be shorter than the vertex array: vertices beyond their end get
    // uv (0, 0) and white.
    for (size_t k = 0; k < v.size(); ++k)
        pass.Vertex(m, v[k], k < uv.size() ? uv[k] : Vec2{}, Mul(k < col.size() ? col[k] : Color::White(), tint));
    // All submeshes go into one item and share its texture. Mesh indices are copied unchanged
    // because the mesh's vertex 0 is also the item's vertex 0.
    for (int sub = 0; sub < mesh.subMeshCount(); ++sub)
        for (int i : mesh.GetTriangles(sub)) pass.list.indices.push_back(static_cast<uint32_t>(i));
    pass.End(it);
}

// Transforms all four corners, since under rotation any of them can be the outermost: a unit
// square turned by 45 degrees needs a box about 1.41 wide.
Rect ScreenBox(const Mat4& m, const Rect& local) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vec2 c : {Vec2{local.x, local.y}, Vec2{local.x, local.yMax()}, Vec2{local.xMax(), local.y},
                   Vec2{local.xMax(), local.yMax()}}) {
        const Vec3 p = m.MultiplyPoint(c);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// The screen direction of the local x axis in degrees, counter-clockwise because y runs up: an
// axis pointing straight up gives 90.
float Angle(const Mat4& m) {
    const Vec3 x = m.MultiplyVector({1, 0, 0});
    return std::atan2(x.y, x.x) * 57.29578f;
}

// A text item with what a text mesh and a canvas text share; the caller adds the rest.
template <class TextSource>
DrawText& BeginText(Pass& pass, const TextSource& src, float pixelSize) {
    DrawItem& it = pass.Begin(DrawItem::Kind::Text, src);
    // Read before the record is appended, so that the size equals the new record's index. The
    // returned reference lasts until the next text is added.
    it.textIndex = static_cast<int>(pass.list.texts.size());
    DrawText& t = pass.list.texts.emplace_back();
    t.text = src.text();
    t.font = src.font();
    t.pixelSize = pixelSize;
    t.lineSpacing = src.lineSpacing();
    return t;
}

void DrawTextMesh(Pass& pass, const TextMesh& tm, const Mat4& m) {
    if (tm.text().empty()) return;
    const Vec3 o = m.MultiplyPoint({0, 0, 0});
    // The em height measured in pixels: an em of 0.5 units at 100 pixels per unit gives 50. Using
    // the transformed vector's length keeps this right for rotated text.
    const float px = m.MultiplyVector({0, tm.em(), 0}).Length();
    const Bounds b = tm.localBounds();
    const Rect local{b.center.x - b.extents.x, b.center.y - b.extents.y, b.extents.x * 2, b.extents.y * 2};
    // Text items do not go through End(), so culling happens here, before anything is appended.
    // The negated comparison also rejects a NaN size.
    if (!(px > 0.5f) || !Overlaps(ScreenBox(m, local), pass.screen)) return;
    DrawText& t = BeginText(pass, tm, px);
    // The box is a single point, the mesh origin on screen; canvas text supplies a real rectangle
    // instead.
    t.box = {o.x, o.y, 0, 0};
    t.anchor = tm.anchor();
    t.alignment = tm.alignment();
    t.angle = Angle(m);
    const Color tint = MaterialTint(tm);
    t.color = Mul(tm.color(), tint);
    t.color2 = Mul(tm.color2(), tint);
    t.gradient = tm.useGradient();
}

void DrawTrail(Pass& pass, const TrailRenderer& tr) {
    const int n = tr.positionCount();
    // One point spans no segment, and the division by n - 1 below needs at least two.
    if (n < 2) return;
    // Pixels per world unit, needed because the trail's widths are in world units while its
    // vertices are in pixels.
    const float unit = pass.toScreen.MultiplyVector({0, 1, 0}).Length();
    DrawItem& it = pass.Begin(DrawItem::Kind::Mesh, tr);
    const Color tint = MaterialTint(tr);
    for (int i = 0; i < n; ++i) {
        // Oldest point first: the tail has the end width and colour, the head the start ones.
        const float f = static_cast<float>(i) / static_cast<float>(n - 1);
        // The direction at a point runs from its previous to its next neighbour, so adjoining
        // segments share one cross edge and leave no gap at a bend. At the ends the point itself
        // stands in for the missing neighbour.
        const Vec3 a = pass.toScreen.MultiplyPoint(tr.GetPosition(std::max(0, i - 1)));
        const Vec3 b = pass.toScreen.MultiplyPoint(tr.GetPosition(std::min(n - 1, i + 1)));
        const Vec3 p = pass.toScreen.MultiplyPoint(tr.GetPosition(i));
        Vec2 dir = Vec2{b.x - a.x, b.y - a.y}.Normalized();
        const Vec2 side{-dir.y, dir.x};
        const float half = mathf::Lerp(tr.endWidth, tr.startWidth, f) * unit * 0.5f;
        const Color c = Mul(Color::Lerp(tr.endColor, tr.startColor, f), tint);
        pass.list.vertices.push_back({{p.x - side.x * half, p.y - side.y * half}, {f, 0}, c});
        pass.list.vertices.push_back({{p.x + side.x * half, p.y + side.y * half}, {f, 1}, c});
        if (i > 0) {
            // Point i owns vertices 2i and 2i + 1. For i = 1, k is 2 and the triangles are 0, 1, 3
            // and 0, 3, 2, joining this pair to the one before.
            const uint32_t k = static_cast<uint32_t>(2 * i);
            for (uint32_t q : {k - 2, k - 1, k + 1, k - 2, k + 1, k}) pass.list.indices.push_back(q);
        }
    }
    pass.End(it);
}

// Particles as round dots spreading from the system's position: the model keeps no particles,
// so each dot's age follows from its index and the system's time.
void DrawParticles(Pass& pass, const ParticleSystem& ps) {
    const int n = std::min(ps.particleCount(), 64);
    if (n <= 0) return;
    const float life = ps.startLifetime() > 0 ? ps.startLifetime() : 1;
    const Vec3 origin = ps.transform().position();
    const float unit = pass.toScreen.MultiplyVector({0, 1, 0}).Length();
    DrawItem& it = pass.Begin(DrawItem::Kind::Mesh, ps);
    for (int i = 0; i < n; ++i) {
        // Spreads the ages evenly over the lifetime: 4 particles with a life of 2 at time 0 get
        // the ages 0, 0.25, 0.5 and 0.75. Repeat() wraps a dot back to the centre when its life is
        // over.
        const float age = mathf::Repeat(ps.elapsed() + static_cast<float>(i) * life / static_cast<float>(n), life) / life;
        // Direction and colour depend on the index alone, so a dot keeps both from frame to frame
        // while its age moves it outwards.
        const float angle = static_cast<float>(i) * 2.39996f;
        const float dist = ps.startSpeed * age * life;
        const Vec3 c = pass.toScreen.MultiplyPoint(origin + Vec3{std::cos(angle) * dist, std::sin(angle) * dist, 0});
        Color col = ps.startColor().Evaluate(mathf::Repeat(static_cast<float>(i) * 0.618f, 1.0f));
        col.a *= 1 - age;
        // The radius shrinks towards half its first value but stays at one pixel or more: size 0.2
        // at 100 pixels per unit starts at 10 and goes down to 5.
        const float r = std::max(1.0f, ps.startSize * unit * 0.5f * (1 - 0.5f * age));
        const uint32_t base = pass.Next(it);
        pass.list.vertices.push_back({{c.x, c.y}, {0.5f, 0.5f}, col});
        // A fan of eight triangles around the centre vertex. The modulo closes it: the last
        // triangle uses base, base + 8 and base + 1.
        for (int k = 0; k < 8; ++k) {
            const float a = static_cast<float>(k) * 0.785398f;
            pass.list.vertices.push_back({{c.x + std::cos(a) * r, c.y + std::sin(a) * r}, {0.5f, 0.5f}, col});
            for (uint32_t q : {base, base + 1 + static_cast<uint32_t>(k), base + 1 + static_cast<uint32_t>((k + 1) % 8)})
                pass.list.indices.push_back(q);
        }
    }
    pass.End(it);
}

void DrawRenderer(Pass& pass, Renderer& r) {
    const Mat4 m = pass.toScreen * r.transform().localToWorldMatrix();
    if (auto* s = dynamic_cast<SpriteRenderer*>(&r)) {
        // A sprite takes its texture from its collection, not from its material; the material
        // still contributes its tint.
        if (s->collection() && s->mesh()) DrawMesh(pass, r, *s->mesh(), s->collection()->texture(), m);
    } else if (auto* tm = dynamic_cast<TextMesh*>(&r)) {
        DrawTextMesh(pass, *tm, m);
    } else if (auto* tr = dynamic_cast<TrailRenderer*>(&r)) {
        // The trail gets no m because its points are already in world space; applying the object's
        // matrix would move them a second time.
        DrawTrail(pass, *tr);
    } else if (dynamic_cast<MeshRenderer*>(&r)) {
        if (auto f = r.GetComponent<MeshFilter>(); f && f->sharedMesh())
            DrawMesh(pass, r, *f->sharedMesh(), MaterialTexture(r), m);
    }
}

// ---- canvases ----

void ImageQuad(Pass& pass, DrawItem& it, const Mat4& m, Rect r, Rect uv, Color c) {
    const uint32_t base = pass.Next(it);
    pass.Vertex(m, {r.x, r.y, 0}, {uv.x, uv.y}, c);
    pass.Vertex(m, {r.x, r.yMax(), 0}, {uv.x, uv.yMax()}, c);
    pass.Vertex(m, {r.xMax(), r.yMax(), 0}, {uv.xMax(), uv.yMax()}, c);
    pass.Vertex(m, {r.xMax(), r.y, 0}, {uv.xMax(), uv.y}, c);
    pass.Quad(base);
}

void DrawImage(Pass& pass, Image& img, const Mat4& m, Color color) {
    Rect r = img.rectTransform().rect();
    // Leaving before Begin() avoids an empty item, and it keeps the divisions by the rectangle's
    // width and height below away from zero.
    if (r.width <= 0 || r.height <= 0 || color.a <= 0) return;
    const auto& sprite = img.overrideSprite();
    Rect uv{0, 0, 1, 1};
    std::shared_ptr<Texture2D> tex;
    // Without a usable texture the image is still drawn, as an area of plain colour.
    if (sprite && sprite->texture() && sprite->texture()->width() > 0 && sprite->texture()->height() > 0) {
        tex = sprite->texture();
        const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
        const Rect sr = sprite->rect();
        uv = {sr.x / tw, sr.y / th, sr.width / tw, sr.height / th};
        if (img.preserveAspect() && img.imageType() != Image::Type::Sliced && sr.width > 0 && sr.height > 0) {
            const float want = sr.width / sr.height;
            // Shrinks the longer side to the sprite's proportions and shares out the spare room by
            // the pivot. A square sprite in a 200 x 100 rectangle becomes 100 wide; with pivot 0.5
            // it moves right by 50.
            if (r.width / r.height > want) {
                const float w = r.height * want;
                r.x += (r.width - w) * img.rectTransform().pivot().x;
                r.width = w;
            } else {
                const float h = r.width / want;
                r.y += (r.height - h) * img.rectTransform().pivot().y;
                r.height = h;
            }
        }
    }
    DrawItem& it = pass.Begin(DrawItem::Kind::Mesh, img);
    it.texture = tex;
    const Image::Type type = img.imageType();
    if (type == Image::Type::Sliced && sprite && tex) {
        // Nine patches: the sprite's borders keep their size, the middle stretches.
        const auto& b = sprite->border();
        const float ppu = img.pixelsPerUnit() > 0 ? img.pixelsPerUnit() : 1;
        // Borders come in the order left, bottom, right, top and are in texture pixels; dividing
        // by ppu turns them into rectangle units.
        float l = b[0] / ppu, bo = b[1] / ppu, rr = b[2] / ppu, t = b[3] / ppu;
        // Opposite borders that do not fit are shrunk together: 30 + 30 in a width of 40 gives a
        // factor of 2/3, so 20 each and nothing left for the middle.
        const float sx = l + rr > r.width ? r.width / (l + rr) : 1, sy = bo + t > r.height ? r.height / (bo + t) : 1;
        l *= sx, rr *= sx, bo *= sy, t *= sy;
        const float xs[4] = {r.x, r.x + l, r.xMax() - rr, r.xMax()};
        const float ys[4] = {r.y, r.y + bo, r.yMax() - t, r.yMax()};
        const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
        const Rect sr = sprite->rect();
        // The texture cuts use the unshrunk borders, so a squeezed corner still shows its whole
        // artwork.
        const float us[4] = {sr.x / tw, (sr.x + b[0]) / tw, (sr.xMax() - b[2]) / tw, sr.xMax() / tw};
        const float vs[4] = {sr.y / th, (sr.y + b[1]) / th, (sr.yMax() - b[3]) / th, sr.yMax() / th};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                if (x == 1 && y == 1 && !img.fillCenter()) continue;
                // Skips strips without extent, such as those of a border of 0.
                if (xs[x + 1] <= xs[x] || ys[y + 1] <= ys[y]) continue;
                ImageQuad(pass, it, m, {xs[x], ys[y], xs[x + 1] - xs[x], ys[y + 1] - ys[y]},
                          {us[x], vs[y], us[x + 1] - us[x], vs[y + 1] - vs[y]}, color);
            }
    } else if (type == Image::Type::Filled && img.fillMethod() == Image::FillMethod::Horizontal) {
        const float f = img.fillAmount();
        // Cropping the uv by the same share uncovers the picture instead of squeezing it. An
        // amount of 0.25 on a width of 200 draws 50, taken from the right end when the origin is
        // 1.
        Rect part = r, puv = uv;
        part.width *= f, puv.width *= f;
        if (img.fillOrigin() == 1) part.x = r.xMax() - part.width, puv.x = uv.xMax() - puv.width;
        // With amount 0 nothing is added, and End() then drops the empty item.
        if (f > 0) ImageQuad(pass, it, m, part, puv, color);
    } else if (type == Image::Type::Filled && img.fillMethod() == Image::FillMethod::Vertical) {
        const float f = img.fillAmount();
        Rect part = r, puv = uv;
        part.height *= f, puv.height *= f;
        if (img.fillOrigin() == 1) part.y = r.yMax() - part.height, puv.y = uv.yMax() - puv.height;
        if (f > 0) ImageQuad(pass, it, m, part, puv, color);
    } else if (type == Image::Type::Filled) {
        // Radial fills: a fan from the centre, starting at the origin side, sweeping the amount.
        const float f = img.fillAmount();
        // The step count follows the amount, which keeps the angle per step at 7.5 degrees or
        // less: an amount of 0.25 takes 12 steps over 90 degrees.
        const int steps = std::max(1, static_cast<int>(std::ceil(48 * f)));
        // Origins 0..3: bottom, right, top, left.
        const float start = -1.5708f + 1.5708f * static_cast<float>(std::clamp(img.fillOrigin(), 0, 3));
        const float dir = img.fillClockwise() ? -1.f : 1.f;
        const Vec2 c = r.center();
        auto at = [&](float a) {
            // The rectangle's edge point in direction a.
            const float dx = std::cos(a), dy = std::sin(a);
            // The nearer of the two sides met in this direction sets the distance. For 200 x 100
            // at 45 degrees these are about 141 and 70.7, so the point is 50 right and 50 up from
            // the centre. The large value stands in for a side the direction runs parallel to.
            const float k = std::min(std::fabs(dx) > 1e-6f ? r.width / 2 / std::fabs(dx) : 1e30f,
                                     std::fabs(dy) > 1e-6f ? r.height / 2 / std::fabs(dy) : 1e30f);
            return Vec2{c.x + dx * k, c.y + dy * k};
        };
        auto uvOf = [&](Vec2 p) {
            return Vec2{uv.x + (p.x - r.x) / r.width * uv.width, uv.y + (p.y - r.y) / r.height * uv.height};
        };
        if (f > 0) {
            const uint32_t base = pass.Next(it);
            // The centre comes first, then steps + 1 edge points. Edge point k sits at base + k +
            // 1, so the triangle for k joins the centre to points k - 1 and k.
            pass.Vertex(m, c, uvOf(c), color);
            for (int k = 0; k <= steps; ++k) {
                const Vec2 p = at(start + dir * 6.28319f * f * static_cast<float>(k) / static_cast<float>(steps));
                pass.Vertex(m, p, uvOf(p), color);
                if (k > 0)
                    for (uint32_t q : {base, base + static_cast<uint32_t>(k), base + static_cast<uint32_t>(k) + 1})
                        pass.list.indices.push_back(q);
            }
        }
    } else {
        ImageQuad(pass, it, m, r, uv, color);
    }
    pass.End(it);
}

void DrawCanvasText(Pass& pass, Text& txt, const Mat4& m, Color color) {
    if (txt.text().empty() || color.a <= 0) return;
    const Rect r = txt.rectTransform().rect();
    const float unit = m.MultiplyVector({0, 1, 0}).Length();
    const float px = static_cast<float>(txt.appliedFontSize()) * unit;
    const Rect box = ScreenBox(m, r);
    // Culls against the pass rectangle alone. A scroll view's clip does not drop the text here;
    // Begin() records it on the item.
    if (!(px > 0.5f) || !Overlaps(box, pass.screen)) return;
    DrawText& t = BeginText(pass, txt, px);
    t.box = box;
    t.anchor = txt.alignment();
    // The remainder keeps the horizontal part of the anchor. This relies on anchors being numbered
    // in rows of three, in the same order as TextAlignment.
    t.alignment = static_cast<TextAlignment>(static_cast<int>(txt.alignment()) % 3);
    t.bold = txt.fontStyle() == FontStyle::Bold || txt.fontStyle() == FontStyle::BoldAndItalic;
    t.italic = txt.fontStyle() == FontStyle::Italic || txt.fontStyle() == FontStyle::BoldAndItalic;
    t.wrap = txt.horizontalOverflow() == HorizontalWrapMode::Wrap;
    t.angle = Angle(m);
    t.color = color;
    t.color2 = color;
}

void WalkCanvas(Pass& pass, GameObject& go, float groupAlpha) {
    if (!go.activeInHierarchy() || go.isDestroyed()) return;
    // The clip belongs to the pass and is shared by the whole walk, so it is saved here and
    // restored at the end; otherwise a scroll view would also clip the siblings after it.
    const bool keepClip = pass.clipped;
    const Rect keepRect = pass.clip;
    if (auto g = go.GetComponent<CanvasGroup>(); g && g->isActiveAndEnabled())
        groupAlpha = g->ignoreParentGroups ? g->alpha : groupAlpha * g->alpha;
    const Mat4 m = pass.toScreen * go.transform().localToWorldMatrix();
    float rendererAlpha = 1;
    if (auto cr = go.GetComponent<CanvasRenderer>()) rendererAlpha = cr->GetAlpha();
    for (const auto& c : go.components()) {
        if (c->isDestroyed() || !c->enabled()) continue;
        if (auto* gr = dynamic_cast<Graphic*>(c.get())) {
            Color col = Mul(gr->color(), gr->canvasTint());
            col.a *= gr->canvasAlpha() * groupAlpha * rendererAlpha;
            if (auto* img = dynamic_cast<Image*>(gr)) DrawImage(pass, *img, m, col);
            else if (auto* txt = dynamic_cast<Text*>(gr)) DrawCanvasText(pass, *txt, m, col);
        }
    }
    // A scroll view shows its content only inside its viewport.
    if (auto sr = go.GetComponent<ScrollRect>(); sr && sr->isActiveAndEnabled()) {
        // Set after this object's own graphics were emitted, so the clip applies to its children
        // alone. Nested views intersect, and a rotated viewport clips by its enclosing box.
        RectTransform& view = sr->viewRect();
        const Rect box = ScreenBox(pass.toScreen * view.transform().localToWorldMatrix(), view.rect());
        pass.clip = pass.clipped ? Intersect(pass.clip, box) : box;
        pass.clipped = true;
    }
    // Children follow their parent's graphics and so paint over them; later siblings paint over
    // earlier ones.
    for (size_t i = 0; i < go.childCount(); ++i)
        if (auto child = go.GetChild(i)) WalkCanvas(pass, *child, groupAlpha);
    pass.clipped = keepClip;
    pass.clip = keepRect;
}

void FindRootCanvases(GameObject& go, std::vector<Canvas*>& out) {
    if (!go.activeInHierarchy() || go.isDestroyed()) return;
    // A disabled canvas does not stop the search, so an enabled canvas below it counts as a root.
    if (auto c = go.GetComponent<Canvas>(); c && c->enabled()) {
        out.push_back(c.get());
        return;  // nested canvases draw with their root
    }
    for (size_t i = 0; i < go.childCount(); ++i)
        if (auto child = go.GetChild(i)) FindRootCanvases(*child, out);
}

std::vector<Canvas*> RootCanvases() {
    std::vector<Canvas*> out;
    auto scan = [&](Scene* s) {
        if (!s) return;
        for (auto& root : s->GetRootGameObjects())
            if (root) FindRootCanvases(*root, out);
    };
    for (Scene* s : SceneManager::LoadedScenes()) scan(s);
    scan(SceneManager::SurvivingScene());
    // A stable sort keeps the scan order among equal sorting orders: loaded scenes first, then the
    // surviving scene.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    return out;
}

bool ThroughCamera(const Canvas& c, const Camera& cam) {
    // A canvas bound to a camera shows through that camera whatever its culling mask or render
    // root; world-space canvases obey both.
    if (c.renderMode() == RenderMode::ScreenSpaceCamera) return c.worldCamera().get() == &cam;
    if (c.renderMode() == RenderMode::WorldSpace)
        return (cam.cullingMask() & (1 << c.gameObject().layer())) != 0 && cam.Sees(c.gameObject());
    return false;
}

bool IsOverlay(const Canvas& c) {
    return c.renderMode() == RenderMode::ScreenSpaceOverlay ||
           (c.renderMode() == RenderMode::ScreenSpaceCamera && !c.worldCamera());
}

}  // namespace

// Appends a textured quad directly, without a Pass, so it is neither culled nor clipped here.
void GuiPainter::DrawTexture(Rect r, const std::shared_ptr<Texture2D>& texture, Color color) {
    const float h = static_cast<float>(list_.screenHeight);
    DrawItem& it = list_.items.emplace_back();
    it.kind = DrawItem::Kind::Mesh;
    it.objectId = objectId_;
    it.source = source_;
    it.texture = texture;
    it.firstVertex = static_cast<uint32_t>(list_.vertices.size());
    it.firstIndex = static_cast<uint32_t>(list_.indices.size());
    // GUI y runs down from the top; the records' y runs up from the bottom.
    const float y0 = h - (r.y + r.height), y1 = h - r.y;
    list_.vertices.push_back({{r.x, y0}, {0, 0}, color});
    list_.vertices.push_back({{r.x, y1}, {0, 1}, color});
    list_.vertices.push_back({{r.xMax(), y1}, {1, 1}, color});
    list_.vertices.push_back({{r.xMax(), y0}, {1, 0}, color});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) list_.indices.push_back(k);
    it.vertexCount = 4;
    it.indexCount = 6;
}

void BuildDrawList(DrawList& out) {
    out.Clear();
    out.frame = Time::frameCount();
    out.screenWidth = Screen::width();
    out.screenHeight = Screen::height();
    // Gathered once, as these lists are the same for every camera; visibility is tested per camera
    // below.
    const std::vector<Canvas*> canvases = RootCanvases();
    const auto renderers = Renderer::AllEnabled();
    const auto particles = ParticleSystem::AllEnabled();

    struct Sorted {
        Renderer* r;
        float distance;
        size_t seq;
    };
    std::vector<Sorted> sorted;
    for (const auto& camRef : Camera::allCameras()) {
        Camera& cam = *camRef;
        // The reference stays good for this round of the loop, since the next camera is appended
        // in the next round.
        DrawCamera& dc = out.cameras.emplace_back();
        dc.objectId = cam.gameObject().GetInstanceID();
        dc.depth = cam.depth();
        dc.pixelRect = cam.pixelRect();
        dc.orthographicSize = cam.orthographicSize();
        dc.cullingMask = cam.cullingMask();
        dc.clearFlags = cam.clearFlags();
        dc.background = cam.backgroundColor();
        Pass pass{out, static_cast<int>(out.cameras.size()) - 1, dc.pixelRect, WorldToScreen(cam), false, {}};
        // The other clear modes emit no item, so what earlier cameras drew stays in place.
        if (dc.clearFlags == CameraClearFlags::SolidColor || dc.clearFlags == CameraClearFlags::Skybox) {
            DrawItem& it = pass.Begin(DrawItem::Kind::Clear, cam);
            // Replaces the camera's id set by Begin(), so ItemsOf() does not report the clear as
            // something that object drew.
            it.objectId = 0;
            it.color = dc.background;
            it.rect = dc.pixelRect;
        }
        sorted.clear();
        for (size_t i = 0; i < renderers.size(); ++i) {
            Renderer* r = renderers[i].get();
            // The mask is tested by bit: layer 3 needs bit value 8.
            if (!r || !r->isVisible() || !(dc.cullingMask & (1 << r->gameObject().layer()))) continue;
            if (!cam.Sees(r->gameObject())) continue;
            // The distance is that of the object's position, not of its nearest vertex.
            sorted.push_back({r, pass.toScreen.MultiplyPoint(r->transform().position()).z, i});
        }
        std::sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
            // Lower sorting orders go first, then farther objects, so that nearer ones cover them:
            // at equal order, distance 10 is drawn before 4. std::sort is not stable, so seq
            // settles the remaining ties and keeps the order from flickering between frames.
            if (a.r->sortingOrder() != b.r->sortingOrder()) return a.r->sortingOrder() < b.r->sortingOrder();
            if (a.distance != b.distance) return a.distance > b.distance;
            return a.seq < b.seq;
        });
        for (const Sorted& s : sorted) DrawRenderer(pass, *s.r);
        // Particles come after all renderers of the camera, whatever their sorting order, and
        // canvases come after the particles.
        for (const auto& p : particles)
            if (p && p->isActiveAndEnabled() && (dc.cullingMask & (1 << p->gameObject().layer())) && cam.Sees(p->gameObject()))
                DrawParticles(pass, *p);
        for (Canvas* c : canvases)
            if (ThroughCamera(*c, cam)) WalkCanvas(pass, c->gameObject(), 1);
    }
    // The default matrix leaves points where they are, so an overlay canvas's world coordinates
    // are taken directly as screen pixels.
    Pass overlay{out, -1, {0, 0, static_cast<float>(out.screenWidth), static_cast<float>(out.screenHeight)}, Mat4{}, false, {}};
    for (Canvas* c : canvases)
        if (IsOverlay(*c)) WalkCanvas(overlay, c->gameObject(), 1);
    // Comes last, so the GUI lies over all cameras and overlay canvases.
    GuiDrawer::PaintAll(out);
}

}  // namespace rt
