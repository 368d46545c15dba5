#pragma once
// A blink any caller can put on a sprite: white to 0.3 opacity and back, each half `gapTime`
// seconds, until stopped. The tween id is the sprite's instance number as decimal text.
#include "runtime/render/SpriteRenderer.h"

class CommonAnimation {
public:
    static void StartFadeInOutAnimation(rt::SpriteRenderer& obj, float gapTime);
    // The colour stays where it is.
    static void StopFadeInOutAnimation(rt::SpriteRenderer& obj);
};
