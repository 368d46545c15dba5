#pragma once
// Meshes built in code: vertex attributes, triangle lists per sub-mesh and bounds.
//
// The engine's rules, kept here because callers build meshes step by step:
//  - The vertex array decides the vertex count. Other attributes (uvs, colours, normals) are
//    either empty or exactly one per vertex: an array of another size is refused (error logged,
//    the old array kept). Setting fewer vertices than the triangles use is refused the same way;
//    setting a different number otherwise resizes the attributes already present (new entries
//    zero, colours white).
//  - Triangle lists must hold whole triangles of existing vertices, or they are refused.
//    Setting triangles recalculates the bounds.
//  - A mesh without vertices has zero bounds at the origin.
// Every accepted change bumps version(), which a drawing backend uses to re-upload.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/kernel/Math.h"

namespace rt {

class Mesh;

struct CombineInstance {
    std::shared_ptr<const Mesh> mesh;
    int subMeshIndex = 0;
    Mat4 transform;  // identity unless set
};

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : name_(std::move(name)) {}
    static std::shared_ptr<Mesh> Create(std::string name = {}) { return std::make_shared<Mesh>(std::move(name)); }

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<Vec3>& vertices() const { return vertices_; }
    bool SetVertices(std::vector<Vec3> v);
    const std::vector<Vec2>& uv() const { return uv_; }
    bool SetUVs(std::vector<Vec2> uv);
    const std::vector<Color>& colors() const { return colors_; }
    bool SetColors(std::vector<Color> c);
    const std::vector<Vec3>& normals() const { return normals_; }
    bool SetNormals(std::vector<Vec3> n);

    // Every sub-mesh's triangles, in sub-mesh order.
    std::vector<int> triangles() const;
    // Replaces every sub-mesh by one list.
    bool SetTriangles(std::vector<int> t);
    bool SetTriangles(std::vector<int> t, int subMesh, bool calculateBounds = true);
    // The triangles of one sub-mesh (empty for an index out of range).
    const std::vector<int>& GetTriangles(int subMesh) const;
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    // Grows with empty lists or drops the last lists.
    void SetSubMeshCount(int count);

    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& b) {
        bounds_ = b;
        ++version_;
    }
    void RecalculateBounds();
    // Per-vertex normals: the normalised sum of the face normals of the triangles that use the
    // vertex (zero for an unused vertex).
    void RecalculateNormals();

    // Removes every vertex, attribute and triangle (the sub-mesh count becomes 1).
    void Clear();
    // Concatenates the meshes (transformed by their matrices when useMatrices). With
    // mergeSubMeshes every instance's triangles go into one sub-mesh; otherwise each instance
    // becomes a sub-mesh. An attribute that only some meshes have is filled with defaults.
    void CombineMeshes(const std::vector<CombineInstance>& parts, bool mergeSubMeshes = true, bool useMatrices = true);

    uint64_t version() const { return version_; }

private:
    bool CheckAttribute(size_t size, const char* what) const;
    int MaxIndex() const;

    std::string name_;
    std::vector<Vec3> vertices_;
    std::vector<Vec2> uv_;
    std::vector<Color> colors_;
    std::vector<Vec3> normals_;
    std::vector<std::vector<int>> subMeshes_{1};
    Bounds bounds_{};
    uint64_t version_ = 0;
};

}  // namespace rt
