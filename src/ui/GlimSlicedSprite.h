#pragma once
// The nine-slice sprite: drawn at any size in pixels, its four borders kept at their size and the
// middle stretched; or, tiled, with the edges and the centre repeating the middle of the image;
// or tiled and fit, the size snapped to a whole number of middle tiles.
// Every change of geometry is a full rebuild (the tile count may change with the dimensions).
// The collider bounds (boundsCenter, boundsExtents) follow the anchor; with CreateBoxCollider a
// BoxCollider on the object gets them.
#include "runtime/kernel/Math.h"
#include "runtime/render/SpriteRenderer.h"

class GlimSlicedSprite : public rt::SpriteRenderer {
    RT_COMPONENT(GlimSlicedSprite, rt::SpriteRenderer, "GlimSlicedSprite")
public:
    // Where the object's origin sits on the box (the mesh builder's anchor numbers 0..8).
    enum Anchor : int { LowerLeft, LowerCenter, LowerRight, MiddleLeft, MiddleCenter, MiddleRight, UpperLeft, UpperCenter, UpperRight };

    GlimSlicedSprite() = default;
    // The base constructor lays out a plain quad; the sliced mesh is built here, once the
    // fields exist.
    explicit GlimSlicedSprite(std::shared_ptr<rt::SpriteCollection> c, std::string_view spriteName = {})
        : rt::SpriteRenderer(std::move(c), spriteName) {
        ForceBuild();
    }

    rt::Vec2 dimensions() const { return _dimensions; }
    void SetDimensions(rt::Vec2 d);
    int anchor() const { return _anchor; }
    void SetAnchor(int a);
    bool BorderOnly() const { return _borderOnly; }
    void SetBorderOnly(bool on);
    bool IsTiled() const { return _isTiled; }
    void SetIsTiled(bool on);
    bool IsFit() const { return _isFit; }
    void SetIsFit(bool on);
    bool CreateBoxCollider() const { return _createBoxCollider; }
    void SetCreateBoxCollider(bool on);
    void SetBorder(float left, float bottom, float right, float top);

    // The fields as scene data sets them; change them through the setters above to rebuild.
    rt::Vec2 _dimensions{50, 50};
    int _anchor = 0;
    bool _borderOnly = false;
    bool _isTiled = false;
    bool _isFit = false;
    bool legacyMode = false;
    float borderTop = 0.2f, borderBottom = 0.2f, borderLeft = 0.2f, borderRight = 0.2f;
    bool _createBoxCollider = false;
    rt::Vec3 boundsCenter{}, boundsExtents{};

protected:
    void Build() override;
    void BuildColors() override;

private:
    void UpdateCollider();
};
