#pragma once
// A canvas image: a sprite drawn into its rectangle, optionally filled to a fraction.
// fillAmount is kept in 0..1 (NaN stores 0); it only shapes the drawing when type is Filled.
#include <memory>

#include "runtime/canvas/Canvas.h"
#include "runtime/render/Sprite.h"

namespace rt {

class Image : public Graphic {
    RT_COMPONENT(Image, Graphic, "rt.UI.Image")
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    // fillOrigin values per method: Horizontal 0 left / 1 right; Vertical 0 bottom / 1 top;
    // radial methods 0..3 bottom, right, top, left (Radial90: corners from bottom-left).

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    const std::shared_ptr<Sprite>& overrideSprite() const { return override_ ? override_ : sprite_; }
    void SetOverrideSprite(std::shared_ptr<Sprite> s) { override_ = std::move(s); }

    // (type() is the component type name; the image kind is imageType.)
    Type imageType() const { return type_; }
    void SetImageType(Type t) { type_ = t; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int o) { fillOrigin_ = o; }
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float f);
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool on) { fillClockwise_ = on; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on) { preserveAspect_ = on; }
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool on) { fillCenter_ = on; }

    // Sprite pixels per canvas unit: sprite pixelsPerUnit / the canvas's reference (1 without).
    float pixelsPerUnit() const;
    // The sprite's size in canvas units (zero without a sprite).
    Vec2 nativeSize() const;
    // Sizes the rectangle to nativeSize() (nothing without a sprite).
    void SetNativeSize();

private:
    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<Sprite> override_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    float fillAmount_ = 1;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
};

}  // namespace rt
