#include "ui/GlimSpriteProgress.h"

#include "runtime/render/MeshFilter.h"
#include "runtime/render/SpriteRenderer.h"

void GlimSpriteProgress::Start() {
    auto filter = GetComponent<rt::MeshFilter>();
    _mesh = filter ? filter->mesh() : nullptr;
    if (_mesh) {
        _vertices = _mesh->vertices();
        _uvs = _mesh->uv();
    }
    _progressVertices.assign(_vertices.size(), {});
    _progressUvs.assign(_uvs.size(), {});
    auto sprite = GetComponent<rt::SpriteRenderer>();
    const rt::SpriteDefinition* d = sprite ? sprite->CurrentSprite() : nullptr;
    _flipTextureY = d && d->turned();
    Commit();
}

void GlimSpriteProgress::Commit() {
    if (max == min || !_mesh) return;
    _progressVertices = _vertices;
    _progressUvs = _uvs;
    const float f = rt::mathf::Clamp01((value - min) / (max - min));
    auto mixf = [f](float a, float b) { return a + (b - a) * f; };
    const size_t quads = std::min(_progressVertices.size(), _progressUvs.size()) / 4;
    auto& v = _progressVertices;
    auto& uv = _progressUvs;
    // A quad's corners run 0 1 / 2 3: the cut moves the far corner of each of its two edges along
    // the cut axis. A turned image runs its texture the other way round, so its uvs cut along the
    // other axis.
    const bool landscape = eStyle == eSTYLE::eLANDSCAPE;
    const bool uvAlongX = landscape != _flipTextureY;
    const size_t toFar = landscape ? 1 : 2, toSecondEdge = landscape ? 2 : 1;
    auto along = [](auto& p, bool x) -> float& { return x ? p.x : p.y; };
    for (size_t k = 0; k < quads; ++k) {
        for (const size_t near : {4 * k, 4 * k + toSecondEdge}) {
            const size_t far = near + toFar;
            along(v[far], landscape) = mixf(along(v[near], landscape), along(v[far], landscape));
            along(uv[far], uvAlongX) = mixf(along(uv[near], uvAlongX), along(uv[far], uvAlongX));
        }
    }
    _mesh->SetVertices(_progressVertices);
    _mesh->SetUVs(_progressUvs);
    _mesh->SetColors(_mesh->colors());
    _mesh->SetTriangles(_mesh->triangles());
    _mesh->RecalculateBounds();
    _mesh->RecalculateNormals();
}
