#pragma once
// Cuts every quad of a sprite mesh to a fraction between `min` and `max`, along x (eLANDSCAPE)
// or y (ePORTRATE), cutting the image with it rather than squeezing it. Acts once, on its first
// frame; `max` equal to `min` leaves the mesh untouched.
#include <memory>
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/render/Mesh.h"

class GlimSpriteProgress : public rt::Component {
    RT_COMPONENT(GlimSpriteProgress, rt::Component, "GlimSpriteProgress")
public:
    enum class eSTYLE { eLANDSCAPE = 0, ePORTRATE = 1 };

    void Commit();

    std::shared_ptr<rt::Mesh> _mesh;
    std::vector<rt::Vec3> _vertices;
    std::vector<rt::Vec2> _uvs;
    bool _flipTextureY = false;
    std::vector<rt::Vec3> _progressVertices;
    std::vector<rt::Vec2> _progressUvs;
    eSTYLE eStyle = eSTYLE::eLANDSCAPE;
    float min = 0;
    float max = 10;
    float value = 10;

protected:
    void Start() override;
};
