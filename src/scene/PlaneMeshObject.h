#pragma once
// Two meshes built in code for the spotlight family, tinted by the colour button:
//  - PlaneMeshObject: a textured quad over `region` (scaled by `scale` x and y) showing the `uv`
//    area, with vertex colours when `colors` holds exactly four.
//  - PlaneRoundSpotObject: a disc (innerRadius 0 or less) or a ring of `divideCount` segments,
//    coloured from innerColor at the centre or inner edge to outerColor at the rim.
// Both build when they start and again after a colour change.
#include <memory>
#include <optional>
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/render/Mesh.h"

class PlaneMeshObject : public rt::Component {
    RT_COMPONENT(PlaneMeshObject, rt::Component, "PlaneMeshObject")
public:
    rt::Rect region{-1, -1, 2, 2};
    rt::Rect uv{0, 0, 1, 1};
    rt::Vec3 scale{1, 1, 1};
    std::optional<std::vector<rt::Color>> colors;

    // The first colour; white without a list or with an empty one.
    rt::Color color() const;
    // Nothing without a list or for the current colour; otherwise every entry, then a rebuild.
    void SetColor(rt::Color c);
    void BuildMesh();
    const std::shared_ptr<rt::Mesh>& mesh() const { return mesh_; }

protected:
    void Start() override { BuildMesh(); }

private:
    std::shared_ptr<rt::Mesh> mesh_;
};

class PlaneRoundSpotObject : public rt::Component {
    RT_COMPONENT(PlaneRoundSpotObject, rt::Component, "PlaneRoundSpotObject")
public:
    int divideCount = 36;
    float innerRadius = 0;
    float outerRadius = 1;
    rt::Color innerColor = rt::Color::White();
    rt::Color outerColor = rt::Color::Black();

    rt::Color color() const { return innerColor; }
    void SetColor(rt::Color c);
    rt::Color colorOuterBlur() const { return innerColor; }
    // A soft edge: the rim takes the colour with alpha 0.
    void SetColorOuterBlur(rt::Color c);

    void BuildMesh();
    std::vector<rt::Vec3> BuildVertices() const;
    std::vector<rt::Vec2> BuildUvs() const;
    std::vector<int> BuildTriangles() const;
    std::vector<rt::Color> BuildColors() const;
    const std::shared_ptr<rt::Mesh>& mesh() const { return mesh_; }

protected:
    void Start() override { BuildMesh(); }

private:
    bool ring() const { return innerRadius > 0; }
    int segments() const { return divideCount > 0 ? divideCount : 0; }
    std::shared_ptr<rt::Mesh> mesh_;
};
