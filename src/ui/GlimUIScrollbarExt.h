#pragma once
// GlimUIScrollbarExt: the thin bar at the right edge of the screen that shows a scroll area's
// position. Its thumb is three cubes (centre and two caps) under "Thumb"/"Pivot"; it fades in
// while the content moves and out when it stops, and squashes while the content is pulled
// beyond an end. Every bar draws with the one shared material "autoScrollMat", so all bars
// fade together.
//
// Thumb placement: the thumb's local y (x for the X axis, sign reversed) is
// -(bar length - thumb length) * clamped value, with thumb length = visible / content * visible.
#include <memory>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/Material.h"
#include "runtime/tween/Tween.h"

class GlimUIScrollbarExt : public rt::Component {
    RT_COMPONENT(GlimUIScrollbarExt, rt::Component, "GlimUIScrollbarExt")
public:
    static constexpr float SCROLLBAR_OFFSET_MULIPLE = 0.05f;
    static constexpr const char* MATERIAL_NAME = "autoScrollMat";
    static constexpr const char* MAIN_COLOR = "Main Color";
    static constexpr float WIDTH_MILLIMETER = 0.5f;

    enum class Axis { X = 0, Y = 1 };
    Axis axis = Axis::Y;

    void InitScrollBar(float visible, float content);
    void UpdateScrollBar(float visible, float content);
    void AnimateShow();
    void AnimateHide();
    // The scroll value (raw may leave 0..1; the thumb follows the clamped one).
    void SetValue(float raw);
    float rawValue() const { return rawValue_; }
    float clampedValue() const { return rt::mathf::Clamp01(rawValue_); }
    void PlaceThumb();

    float barLength() const { return barLength_; }
    float thumbLength() const { return thumbLength_; }
    float thumbImageLength() const { return thumbImageLength_; }
    float rightOffset() const { return rightOffset_; }
    float pivotRestY() const { return pivotRestY_; }
    rt::Color fadeColor() const { return fadeColor_; }
    float Width();
    const std::shared_ptr<rt::Material>& material() const { return material_; }
    rt::Ref<rt::GameObject> thumb() const { return thumb_; }
    rt::Ref<rt::GameObject> pivot() const { return pivot_; }
    rt::Ref<rt::GameObject> centre() const { return centre_; }
    rt::Ref<rt::GameObject> top() const { return top_; }
    rt::Ref<rt::GameObject> bottom() const { return bottom_; }

    // Squashes the thumb by f (the value's overshoot beyond an end).
    void Squash(float f);

protected:
    void Awake() override;
    void Update() override;

private:
    bool SetBarData(float visible, float content);
    void BuildThumb();
    void Reshape();
    void PlaceCaps(float centreLength);
    void CopyFade();

    std::shared_ptr<rt::Material> material_;
    rt::Color fadeColor_ = rt::Color::Clear();
    rt::Ref<rt::GameObject> thumb_, pivot_, centre_, top_, bottom_;
    float barLength_ = 0;
    float thumbLength_ = 0;
    float thumbImageLength_ = 0;
    float rightOffset_ = 0;
    float pivotRestY_ = 0;
    float width_ = 0;
    float rawValue_ = 0;
};
