#include "ui/GlimSlicedSprite.h"

rt::Bounds GlimSlicedSprite::localBounds() const {
    rt::Vec2 texel{0.01f, 0.01f};
    if (const rt::SpriteDefinition* d = CurrentSprite()) texel = d->texelSize;
    const float w = dimensions_.x * texel.x, h = dimensions_.y * texel.y;
    const int a = static_cast<int>(anchor_);
    const int col = a % 3, row = a / 3;  // 0 left / lower, 1 centre, 2 right / upper
    const float cx = col == 0 ? w / 2 : (col == 2 ? -w / 2 : 0);
    const float cy = row == 0 ? h / 2 : (row == 2 ? -h / 2 : 0);
    return {{cx, cy, 0}, {w / 2, h / 2, 0}};
}
