/*
 * Holds triangle geometry as vertices, optional per-vertex attributes and one index list per
 * sub-mesh, and checks input before storing it. An attribute array is either empty or as long as
 * the vertices, and stored indices must stay below the vertex count, so vertices have to be set
 * before the triangles that use them. The checked setters log and return false on bad input,
 * leaving the mesh as it was. Successful changes raise version_, sometimes more than once per
 * call.
 */
#include "runtime/render/Mesh.h"

#include <algorithm>
#include <string>

#include "runtime/kernel/Log.h"

namespace rt {
namespace {
// GetTriangles returns a reference, so an out-of-range sub-mesh needs an empty list that outlives
// the call.
const std::vector<int> kNoTriangles;
}

bool Mesh::CheckAttribute(size_t size, const char* what) const {
    // Size 0 is accepted because it removes the attribute.
    if (size == 0 || size == vertices_.size()) return true;
    Log::Error(std::string("Mesh.") + what + " of " + name_ + ": " + std::to_string(size) +
               " entries for " + std::to_string(vertices_.size()) + " vertices");
    return false;
}

int Mesh::MaxIndex() const {
    // Without triangles the result stays -1, which lets SetVertices accept even an empty array.
    int m = -1;
    for (auto& list : subMeshes_)
        for (int i : list) m = std::max(m, i);
    return m;
}

bool Mesh::SetVertices(std::vector<Vec3> v) {
    // With a highest index of 4, five vertices pass and four are refused. To shrink a mesh
    // further, clear or replace its triangles first.
    if (static_cast<int64_t>(v.size()) <= MaxIndex()) {
        Log::Error("Mesh.vertices of " + name_ + ": " + std::to_string(v.size()) +
                   " vertices are fewer than the triangles use");
        return false;
    }
    const size_t n = v.size();
    vertices_ = std::move(v);
    // Attributes in use follow the new vertex count: surplus entries are cut and added vertices
    // get defaults, white for colours. The bounds are not touched here and still describe the old
    // vertices until RecalculateBounds runs.
    if (!uv_.empty()) uv_.resize(n);
    if (!normals_.empty()) normals_.resize(n);
    if (!colors_.empty()) colors_.resize(n, Color::White());
    ++version_;
    return true;
}

bool Mesh::SetUVs(std::vector<Vec2> uv) {
    if (!CheckAttribute(uv.size(), "uv")) return false;
    uv_ = std::move(uv);
    ++version_;
    return true;
}

bool Mesh::SetColors(std::vector<Color> c) {
    if (!CheckAttribute(c.size(), "colors")) return false;
    colors_ = std::move(c);
    ++version_;
    return true;
}

bool Mesh::SetNormals(std::vector<Vec3> n) {
    if (!CheckAttribute(n.size(), "normals")) return false;
    normals_ = std::move(n);
    ++version_;
    return true;
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> out;
    size_t total = 0;
    for (auto& list : subMeshes_) total += list.size();
    out.reserve(total);
    for (auto& list : subMeshes_) out.insert(out.end(), list.begin(), list.end());
    return out;
}

bool Mesh::SetTriangles(std::vector<int> t) {
    // Validation comes before the resize, so a rejected list leaves the other sub-meshes in place.
    // Passing false keeps the bounds from being computed twice.
    if (!SetTriangles(t, 0, false)) return false;
    subMeshes_.resize(1);
    RecalculateBounds();
    return true;
}

bool Mesh::SetTriangles(std::vector<int> t, int subMesh, bool calculateBounds) {
    if (subMesh < 0 || subMesh >= subMeshCount()) {
        Log::Error("Mesh.SetTriangles of " + name_ + ": sub-mesh " + std::to_string(subMesh) + " out of range");
        return false;
    }
    if (t.size() % 3 != 0) {
        Log::Error("Mesh.SetTriangles of " + name_ + ": " + std::to_string(t.size()) +
                   " indices are not whole triangles");
        return false;
    }
    // The whole list is checked before anything is stored, so one bad index cannot leave a
    // half-written sub-mesh.
    for (int i : t) {
        if (i < 0 || i >= vertexCount()) {
            Log::Error("Mesh.SetTriangles of " + name_ + ": index " + std::to_string(i) + " is outside the " +
                       std::to_string(vertexCount()) + " vertices");
            return false;
        }
    }
    subMeshes_[static_cast<size_t>(subMesh)] = std::move(t);
    if (calculateBounds) RecalculateBounds();
    ++version_;
    return true;
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) return kNoTriangles;
    return subMeshes_[static_cast<size_t>(subMesh)];
}

void Mesh::SetSubMeshCount(int count) {
    // At least one sub-mesh always remains, even for zero or negative counts. Shrinking drops the
    // triangles of the removed sub-meshes, and added ones start empty.
    subMeshes_.resize(static_cast<size_t>(std::max(1, count)));
    ++version_;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
    } else {
        // Starting from the first vertex rather than zero keeps the origin out of the box when the
        // mesh lies away from it. Vertices that no triangle uses count too.
        Vec3 mn = vertices_[0], mx = vertices_[0];
        for (const Vec3& v : vertices_) {
            mn = {std::min(mn.x, v.x), std::min(mn.y, v.y), std::min(mn.z, v.z)};
            mx = {std::max(mx.x, v.x), std::max(mx.y, v.y), std::max(mx.z, v.z)};
        }
        bounds_ = Bounds::FromMinMax(mn, mx);
    }
    ++version_;
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3> n(vertices_.size());
    for (auto& list : subMeshes_) {
        for (size_t i = 0; i + 2 < list.size(); i += 3) {
            const auto a = static_cast<size_t>(list[i]), b = static_cast<size_t>(list[i + 1]),
                       c = static_cast<size_t>(list[i + 2]);
            // The cross product is left unnormalized, so larger faces weigh more at shared
            // vertices: a right triangle with legs 3 and 4 adds a vector of length 12, one with
            // legs 1 and 1 a vector of length 1.
            const Vec3 face = Vec3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            n[a] += face;
            n[b] += face;
            n[c] += face;
        }
    }
    for (auto& v : n) v = v.Normalized();
    normals_ = std::move(n);
    ++version_;
}

void Mesh::Clear() {
    vertices_.clear();
    uv_.clear();
    colors_.clear();
    normals_.clear();
    subMeshes_.assign(1, {});
    bounds_ = {};
    ++version_;
}

void Mesh::CombineMeshes(const std::vector<CombineInstance>& parts, bool mergeSubMeshes, bool useMatrices) {
    // An attribute present in any part must be filled for every part, or its array would end up
    // shorter than the vertices.
    bool anyUv = false, anyColor = false, anyNormal = false;
    for (auto& p : parts) {
        if (!p.mesh) continue;
        anyUv |= !p.mesh->uv().empty();
        anyColor |= !p.mesh->colors().empty();
        anyNormal |= !p.mesh->normals().empty();
    }
    // The result is built in locals and moved in at the end, so this mesh may itself be one of the
    // parts.
    std::vector<Vec3> verts;
    std::vector<Vec2> uvs;
    std::vector<Color> cols;
    std::vector<Vec3> norms;
    std::vector<std::vector<int>> subs;
    if (mergeSubMeshes) subs.emplace_back();
    for (auto& p : parts) {
        if (!p.mesh) continue;
        const Mesh& m = *p.mesh;
        // Taken before this part's vertices are appended, to shift its indices: after a first part
        // of 4 vertices, index 2 becomes 6.
        const int base = static_cast<int>(verts.size());
        for (const Vec3& v : m.vertices()) verts.push_back(useMatrices ? p.transform.MultiplyPoint(v) : v);
        if (anyUv) {
            // The part's vertices are already in verts, so resizing to that length pads exactly
            // this part.
            if (m.uv().empty()) uvs.resize(verts.size());
            else uvs.insert(uvs.end(), m.uv().begin(), m.uv().end());
        }
        if (anyColor) {
            if (m.colors().empty()) cols.resize(verts.size(), Color::White());
            else cols.insert(cols.end(), m.colors().begin(), m.colors().end());
        }
        if (anyNormal) {
            if (m.normals().empty()) {
                norms.resize(verts.size());
            } else {
                for (const Vec3& n : m.normals())
                    norms.push_back(useMatrices ? p.transform.MultiplyVector(n).Normalized() : n);
            }
        }
        // Without merging, each part that has a mesh gets its own sub-mesh; parts without one are
        // skipped, so later sub-mesh numbers can differ from part positions.
        if (!mergeSubMeshes) subs.emplace_back();
        auto& out = subs.back();
        // Only the chosen sub-mesh's triangles are taken, although all vertices of the part were
        // copied.
        for (int i : m.GetTriangles(p.subMeshIndex)) out.push_back(base + i);
    }
    if (subs.empty()) subs.emplace_back();
    vertices_ = std::move(verts);
    uv_ = std::move(uvs);
    colors_ = std::move(cols);
    normals_ = std::move(norms);
    subMeshes_ = std::move(subs);
    // This also raises version_, so no separate increment is needed.
    RecalculateBounds();
}

}  // namespace rt
