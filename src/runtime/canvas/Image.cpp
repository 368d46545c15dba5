/*
 * Derives an image's scale and natural size from its sprite and canvas, and can size the rectangle
 * to match.
 */
#include "runtime/canvas/Image.h"

#include <cmath>

namespace rt {

void Image::SetFillAmount(float f) { fillAmount_ = std::isnan(f) ? 0.0f : mathf::Clamp01(f); }

float Image::pixelsPerUnit() const {
    const auto& s = overrideSprite();
    const float sppu = s ? s->pixelsPerUnit() : 100.0f;
    auto c = canvas();
    const float ref = c ? c->referencePixelsPerUnit() : 100.0f;
    return ref > 0 ? sppu / ref : 1.0f;
}

Vec2 Image::nativeSize() const {
    const auto& s = overrideSprite();
    if (!s) return {};
    const float ppu = pixelsPerUnit();
    // The negated test rejects NaN too.
    if (!(ppu > 0)) return {};
    return {s->rect().width / ppu, s->rect().height / ppu};
}

void Image::SetNativeSize() {
    if (!overrideSprite()) return;
    RectTransform& r = rectTransform();
    const Vec2 size = nativeSize();
    // With both anchors at one point the anchor box is empty, so sizeDelta is the whole size.
    r.SetAnchorMax(r.anchorMin());
    r.SetSizeDelta(size);
}

}  // namespace rt
