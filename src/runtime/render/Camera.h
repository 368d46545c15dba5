#pragma once
// Orthographic cameras.
//
// Spaces:
//  - screen: pixels, origin at the bottom-left corner of the screen (rt::Screen), y up; z is a
//    distance in world units in front of the camera.
//  - viewport: 0..1 across the camera's own rectangle (its rect on the screen), y up; z as above.
//  - world: the camera sits at its transform's world position and looks along its local +z;
//    local x is right, local y is up. Only position and rotation place the view: the
//    transform's scale does not change it.
// The view is the camera-local rectangle viewRect(): by default the box of half-height
// orthographicSize and half-width orthographicSize * aspect centred on the camera; a 2D toolkit
// camera (Camera2D) may set an off-centre rectangle instead.
// A degenerate view (zero pixel size, zero orthographic size) maps every point to its centre;
// no conversion divides by zero.
//
// Enabled cameras on active objects are listed by allCameras() in ascending depth (equal depths
// in the order they were enabled); main() is the first of them tagged "MainCamera".
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/physics/Physics.h"

namespace rt {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
    RT_COMPONENT(Camera, Component, "rt.Camera")
public:
    ~Camera() override;

    float depth() const { return depth_; }
    void SetDepth(float d) { depth_ = d; }
    // Layers this camera renders (bit 1 << layer); all by default.
    int cullingMask() const { return cullingMask_; }
    void SetCullingMask(int mask) { cullingMask_ = mask; }
    bool orthographic() const { return true; }
    // Half the view's height in world units. Default 5.
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float s);  // NaN refused
    // Width over height. Follows the pixel rectangle until set; ResetAspect follows it again.
    float aspect() const;
    void SetAspect(float a);  // non-finite or non-positive values refused
    void ResetAspect() { aspectSet_ = false; }
    float nearClipPlane() const { return near_; }
    void SetNearClipPlane(float d) { near_ = d; }
    float farClipPlane() const { return far_; }
    void SetFarClipPlane(float d) { far_ = d; }
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags f) { clearFlags_ = f; }
    Color backgroundColor() const { return background_; }
    void SetBackgroundColor(Color c) { background_ = c; }

    // A render root: the camera then draws (and the touch dispatcher casts through it to) only
    // that object's subtree, the root included. The screens of one world each see their own
    // objects this way, whatever their layers. None (the default): everything on its layers.
    const Ref<GameObject>& renderRoot() const { return renderRoot_; }
    void SetRenderRoot(Ref<GameObject> root) {
        renderRoot_ = std::move(root);
        hasRenderRoot_ = bool(renderRoot_);
    }
    // Whether the render root (if any) holds go. A root that is gone holds nothing.
    bool Sees(const GameObject& go) const;

    // The camera's part of the screen, 0..1 (clamped into the screen). Default the whole screen.
    Rect rect() const { return rect_; }
    void SetRect(Rect r);
    // The same in screen pixels.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // Camera-local rectangle of the view (x right, y up, world units).
    Rect viewRect() const;
    // An off-centre view (left, right, bottom, top in camera-local units); used by Camera2D.
    void SetOrthographicOffCenter(float left, float right, float bottom, float top);
    void ResetProjectionMatrix() { customView_ = false; }
    bool hasCustomProjection() const { return customView_; }

    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
    // The ray through a screen point: it starts on the near plane and runs along the camera's
    // forward direction (the z of the point is ignored).
    Ray ScreenPointToRay(Vec3 screen) const;
    Ray ViewportPointToRay(Vec3 viewport) const;
    Vec3 forward() const;

    static std::vector<Ref<Camera>> allCameras();
    static int allCamerasCount();
    static Ref<Camera> main();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<GameObject> renderRoot_;
    bool hasRenderRoot_ = false;
    float depth_ = 0;
    int cullingMask_ = -1;
    float orthographicSize_ = 5;
    float aspect_ = 1;
    bool aspectSet_ = false;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
    Color background_ = Color::Black();
    Rect rect_{0, 0, 1, 1};
    bool customView_ = false;
    Rect custom_{};
    bool registered_ = false;
};

}  // namespace rt
