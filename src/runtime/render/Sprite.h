#pragma once
// A sprite of the canvas: a region of a texture with a pivot and a pixel density.
// Canvas images show sprites; their native size is the region in pixels scaled by
// referencePixelsPerUnit / pixelsPerUnit (so 1 : 1 at the default 100).
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/kernel/Math.h"

namespace rt {

class Texture2D;
class SpriteCollection;

class Sprite {
public:
    // `rect` in texture pixels, `pivot` as a fraction of the rect, `pixelsPerUnit` > 0 (100 if not).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100);
    // The image of a sprite collection (its atlas box, pivot, borders, the collection's pixel
    // density and texture); none when the collection lacks it.
    static std::shared_ptr<Sprite> FromCollection(const std::shared_ptr<SpriteCollection>& collection,
                                                  std::string_view spriteName);

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Rect textureRect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }                 // fraction of the rect
    Vec2 pivotPixels() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
    float pixelsPerUnit() const { return ppu_; }
    // Nine-slice borders in pixels: left, bottom, right, top (zero when not sliced).
    const std::array<float, 4>& border() const { return border_; }
    void SetBorder(const std::array<float, 4>& b) { border_ = b; }
    // Local units: centre offset by the pivot, size = rect / pixelsPerUnit.
    Bounds bounds() const;

private:
    std::string name_;
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vec2 pivot_{0.5f, 0.5f};
    float ppu_ = 100;
    std::array<float, 4> border_{};
};

}  // namespace rt
