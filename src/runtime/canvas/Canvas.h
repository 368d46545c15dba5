#pragma once
// The minimal canvas: the root of a tree of rectangle-laid-out widgets.
//
// Canvas render modes:
//  - ScreenSpaceOverlay: the canvas covers the screen; one canvas unit is scaleFactor pixels and
//    world space equals screen pixels (origin bottom-left). The canvas's RectTransform gets the
//    screen size / scaleFactor, its centre at the screen centre and a scale of scaleFactor.
//  - ScreenSpaceCamera: the same rectangle placed planeDistance in front of worldCamera, scaled
//    so that it fills that camera's view (without a camera it behaves as an overlay).
//  - WorldSpace: the canvas's transform and rectangle are left as set.
// A root canvas refreshes that placement when it wakes, when it is enabled, when its settings
// change and in every Update (cheap: it only writes when something differs).
// scaleFactor comes from a CanvasScaler on the same object when there is one.
//
// Graphic is the base of the drawn widgets (Image, Text): colour, raycast target, material and
// the alpha the canvas renderer multiplies in (CrossFadeAlpha sets it at once: the headless
// backend has nothing to animate).
#include <memory>
#include <string>

#include "runtime/canvas/CanvasEvent.h"
#include "runtime/render/Material.h"
#include "runtime/kernel/Object.h"
#include "runtime/canvas/RectTransform.h"

namespace rt {

class Camera;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
    RT_COMPONENT(Canvas, Component, "rt.Canvas")
public:
    RenderMode renderMode() const { return mode_; }
    void SetRenderMode(RenderMode m);
    Ref<Camera> worldCamera() const { return camera_; }
    void SetWorldCamera(const Ref<Camera>& c);
    float planeDistance() const { return planeDistance_; }
    void SetPlaneDistance(float d);
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int o) { sortingOrder_ = o; }
    // Pixels per canvas unit: the scaler's when there is one, else the value set (default 1).
    float scaleFactor() const;
    void SetScaleFactor(float f);
    float referencePixelsPerUnit() const;

    bool isRootCanvas() const { return rootCanvas() == this; }
    // The outermost canvas above (or at) this one.
    const Canvas* rootCanvas() const;
    // Applies the placement rules above now.
    void Refresh();

    // The nearest canvas at or above the object, or none.
    static Ref<Canvas> Find(const GameObject& go);

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    RenderMode mode_ = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> camera_;
    float planeDistance_ = 100;
    int sortingOrder_ = 0;
    float scaleFactor_ = 1;
};

class CanvasScaler : public Component {
    RT_COMPONENT(CanvasScaler, Component, "rt.UI.CanvasScaler")
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;  // ConstantPixelSize
    Vec2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;  // 0 width, 1 height
    float referencePixelsPerUnit = 100;
    float defaultSpriteDPI = 96;  // ConstantPhysicalSize: one unit is 1/96 inch
    float fallbackScreenDPI = 96;

    // The canvas scale factor for the current screen (1 where a division would be by zero).
    float ComputeScaleFactor() const;
};

class CanvasGroup : public Component {
    RT_COMPONENT(CanvasGroup, Component, "rt.CanvasGroup")
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // False when this group or an enclosing one (up to one that ignores its parents) turns
    // interaction off; true for an object under no group.
    static bool InteractableAt(const GameObject& go);
};

class CanvasRenderer : public Component {
    RT_COMPONENT(CanvasRenderer, Component, "rt.CanvasRenderer")
public:
    float GetAlpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a; }

private:
    float alpha_ = 1;
};

class Graphic : public Component {
    RT_COMPONENT(Graphic, Component, "rt.UI.Graphic")
public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }
    const std::shared_ptr<Material>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }

    // The alpha multiplied in by the canvas renderer; set at once.
    float canvasAlpha() const { return canvasAlpha_; }
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    // A tint over the colour (the colour itself is kept), set at once.
    Color canvasTint() const { return canvasTint_; }
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);

    // The object's RectTransform (added when the graphic wakes, or on this first call).
    RectTransform& rectTransform();
    Ref<Canvas> canvas() const { return Canvas::Find(gameObject()); }

protected:
    void Awake() override;

private:
    Color color_ = Color::White();
    bool raycastTarget_ = true;
    std::shared_ptr<Material> material_;
    float canvasAlpha_ = 1;
    Color canvasTint_ = Color::White();
};

}  // namespace rt
