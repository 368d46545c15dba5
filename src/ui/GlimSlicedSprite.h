#pragma once
// GlimSlicedSprite, as far as the toggle switch and the colour button need it: a sprite drawn
// at a size of its own (`dimensions`, in sprite pixels) placed by an anchor around the object's
// origin. Its drawn box (and so its bounds) is dimensions x the image's texel size, anchored:
// MiddleLeft puts the box's left edge on the origin, MiddleRight its right edge, and so on.
// The nine-slice mesh itself (border scaling of the image) is not laid out here.
#include "runtime/kernel/Math.h"
#include "runtime/render/SpriteRenderer.h"

class GlimSlicedSprite : public rt::SpriteRenderer {
    RT_COMPONENT(GlimSlicedSprite, rt::SpriteRenderer, "GlimSlicedSprite")
public:
    enum class Anchor { LowerLeft, LowerCenter, LowerRight, MiddleLeft, MiddleCenter, MiddleRight, UpperLeft, UpperCenter, UpperRight };

    using rt::SpriteRenderer::SpriteRenderer;

    rt::Vec2 dimensions() const { return dimensions_; }
    void SetDimensions(rt::Vec2 d) { dimensions_ = d; }
    Anchor anchor() const { return anchor_; }
    void SetAnchor(Anchor a) { anchor_ = a; }

    rt::Bounds localBounds() const override;

private:
    rt::Vec2 dimensions_{100, 100};
    Anchor anchor_ = Anchor::MiddleCenter;
};
