/*
 * Generates flat meshes in the z = 0 plane and hands them to the mesh filter on the same object.
 * Each BuildMesh creates its mesh once and clears and refills it on later calls, while a colour
 * change goes through a full rebuild. For the round spot, the vertex, UV, triangle and colour
 * builders share one vertex numbering that depends on ring() and segments(), so a change to one
 * has to be matched in the others.
 */
#include "scene/PlaneMeshObject.h"

#include <cmath>

#include "runtime/render/MeshFilter.h"

namespace {
void PutMesh(rt::Component& c, const std::shared_ptr<rt::Mesh>& mesh) {
    auto filter = c.GetComponent<rt::MeshFilter>();
    if (!filter) filter = c.gameObject().AddComponent<rt::MeshFilter>();
    filter->SetMesh(mesh);
}
}  // namespace

rt::Color PlaneMeshObject::color() const {
    return colors && !colors->empty() ? colors->front() : rt::Color::White();
}

void PlaneMeshObject::SetColor(rt::Color c) {
    if (!colors || c == color()) return;
    for (auto& e : *colors) e = c;
    BuildMesh();
}

void PlaneMeshObject::BuildMesh() {
    if (!mesh_) mesh_ = rt::Mesh::Create("PlaneMesh");
    mesh_->Clear();
    // The scale multiplies the edges, so it works from the origin and not from the region's
    // centre: x from -1 to 1 with scale 3 gives -3 to 3.
    const float x0 = region.xMin() * scale.x, x1 = region.xMax() * scale.x;
    const float y0 = region.yMin() * scale.y, y1 = region.yMax() * scale.y;
    mesh_->SetVertices({{x0, y0, 0}, {x0, y1, 0}, {x1, y0, 0}, {x1, y1, 0}});
    mesh_->SetUVs({{uv.xMin(), uv.yMin()}, {uv.xMin(), uv.yMax()}, {uv.xMax(), uv.yMin()}, {uv.xMax(), uv.yMax()}});
    // Vertices 0 and 1 are the left edge, 2 and 3 the right, each from yMin to yMax. Both
    // triangles share the diagonal 0-3 and wind the same way, which keeps their normals on one
    // side.
    mesh_->SetTriangles({0, 1, 3, 0, 3, 2});
    if (colors && colors->size() == 4) mesh_->SetColors(*colors);
    mesh_->RecalculateBounds();
    mesh_->RecalculateNormals();
    PutMesh(*this, mesh_);
}

void PlaneRoundSpotObject::SetColor(rt::Color c) {
    if (c == innerColor) return;
    innerColor = outerColor = c;
    BuildMesh();
}

void PlaneRoundSpotObject::SetColorOuterBlur(rt::Color c) {
    if (c == innerColor) return;
    innerColor = c;
    // The rim keeps the same red, green and blue, so only the opacity falls off towards it, not
    // the tint.
    outerColor = {c.r, c.g, c.b, 0};
    BuildMesh();
}

std::vector<rt::Vec3> PlaneRoundSpotObject::BuildVertices() const {
    const int n = segments();
    std::vector<rt::Vec3> v;
    auto at = [&](int i, float r) {
        // The half step turns the shape by half a segment: with n = 4 the points lie at 45, 135,
        // 225 and 315 degrees, measured from +y towards +x.
        const float t = (i + 0.5f) * 2 * rt::kPi / static_cast<float>(n);
        return rt::Vec3{r * std::sin(t), r * std::cos(t), 0};
    };
    // A ring stores pairs, inner point at 2i and outer at 2i + 1. A disc stores the rim at 0 to n
    // - 1 and the centre last, at n.
    if (ring()) {
        for (int i = 0; i < n; ++i) {
            v.push_back(at(i, innerRadius));
            v.push_back(at(i, outerRadius));
        }
    } else {
        for (int i = 0; i < n; ++i) v.push_back(at(i, outerRadius));
        v.push_back({0, 0, 0});
    }
    return v;
}

std::vector<rt::Vec2> PlaneRoundSpotObject::BuildUvs() const {
    const int n = segments();
    return std::vector<rt::Vec2>(static_cast<size_t>(ring() ? 2 * n : n + 1), rt::Vec2{});
}

std::vector<int> PlaneRoundSpotObject::BuildTriangles() const {
    const int n = segments();
    std::vector<int> t;
    for (int i = 0; i < n; ++i) {
        if (ring()) {
            const bool last = i == n - 1;
            // The last segment closes onto the first pair: with n = 36, segment 0 uses 0, 1, 3, 2
            // and segment 35 uses 70, 71, 1, 0.
            const int a = 2 * i, b = 2 * i + 1, c = last ? 1 : 2 * i + 3, d = last ? 0 : 2 * i + 2;
            for (int k : {a, b, c, a, c, d}) t.push_back(k);
        } else {
            for (int k : {n, i, i == n - 1 ? 0 : i + 1}) t.push_back(k);
        }
    }
    return t;
}

std::vector<rt::Color> PlaneRoundSpotObject::BuildColors() const {
    const int n = segments();
    std::vector<rt::Color> c;
    if (ring()) {
        for (int i = 0; i < n; ++i) {
            c.push_back(innerColor);
            c.push_back(outerColor);
        }
    } else {
        c.assign(static_cast<size_t>(n), outerColor);
        c.push_back(innerColor);
    }
    return c;
}

void PlaneRoundSpotObject::BuildMesh() {
    if (!mesh_) mesh_ = rt::Mesh::Create("RoundSpot");
    mesh_->Clear();
    mesh_->SetVertices(BuildVertices());
    mesh_->SetUVs(BuildUvs());
    mesh_->SetTriangles(BuildTriangles());
    mesh_->SetColors(BuildColors());
    mesh_->RecalculateBounds();
    mesh_->RecalculateNormals();
    PutMesh(*this, mesh_);
    // Set last, because RecalculateBounds would replace these bounds.
    mesh_->SetBounds({{0, 0, 0}, rt::Vec3{outerRadius, outerRadius, outerRadius} * 0.5f});
}
