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
    for (size_t k = 0; k < quads; ++k) {
        const size_t a = 4 * k;
        if (eStyle == eSTYLE::eLANDSCAPE) {
            v[a + 1].x = mixf(v[a].x, v[a + 1].x);
            v[a + 3].x = mixf(v[a + 2].x, v[a + 3].x);
            if (!_flipTextureY) {
                uv[a + 1].x = mixf(uv[a].x, uv[a + 1].x);
                uv[a + 3].x = mixf(uv[a + 2].x, uv[a + 3].x);
            } else {
                uv[a + 1].y = mixf(uv[a].y, uv[a + 1].y);
                uv[a + 3].y = mixf(uv[a + 2].y, uv[a + 3].y);
            }
        } else {
            v[a + 2].y = mixf(v[a].y, v[a + 2].y);
            v[a + 3].y = mixf(v[a + 1].y, v[a + 3].y);
            if (!_flipTextureY) {
                uv[a + 2].y = mixf(uv[a].y, uv[a + 2].y);
                uv[a + 3].y = mixf(uv[a + 1].y, uv[a + 3].y);
            } else {
                uv[a + 2].x = mixf(uv[a].x, uv[a + 2].x);
                uv[a + 3].x = mixf(uv[a + 1].x, uv[a + 3].x);
            }
        }
    }
    _mesh->SetVertices(_progressVertices);
    _mesh->SetUVs(_progressUvs);
    _mesh->SetColors(_mesh->colors());
    _mesh->SetTriangles(_mesh->triangles());
    _mesh->RecalculateBounds();
    _mesh->RecalculateNormals();
}
