#pragma once
// Turns a plain sprite's quad into a 16-vertex nine-slice whose margins keep their drawn size
// however the object is scaled (the margins are divided by the object's scale). Acts once, on
// its first frame; a later rebuild of the sprite replaces the mesh and it does not act again.
#include <memory>
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/SpriteRenderer.h"

class GlimSpriteExpand : public rt::Component {
    RT_COMPONENT(GlimSpriteExpand, rt::Component, "GlimSpriteExpand")
public:
    void Init();
    void Commit();

    std::shared_ptr<rt::Mesh> _mesh;
    std::vector<rt::Vec3> _vertices;
    std::vector<rt::Vec2> _uvs;
    bool _flipTextureY = false;
    std::vector<rt::Vec3> _progressVertices;
    std::vector<rt::Vec2> _progressUvs;
    std::vector<int> _progressTriangles;
    std::vector<rt::Color> _progressColors;
    rt::Ref<rt::SpriteRenderer> sprite;
    rt::Rect marginRate{0.1f, 0.1f, 0.8f, 0.8f};
    rt::Rect uvRate{0, 0, 1, 1};

protected:
    void Awake() override;
    void Start() override { Init(); }
};
