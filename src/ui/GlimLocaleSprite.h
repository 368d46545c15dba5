#pragma once
// Marks a sprite whose image depends on the language; it behaves as a plain sprite.
#include "runtime/render/SpriteRenderer.h"

class GlimLocaleSprite : public rt::SpriteRenderer {
    RT_COMPONENT(GlimLocaleSprite, rt::SpriteRenderer, "GlimLocaleSprite")
public:
    using rt::SpriteRenderer::SpriteRenderer;
};
