#pragma once
// The 2D toolkit camera: sits beside a Camera (one is added when missing) and sets its view from
// a design ("native") resolution, so that art laid out in native pixels fills the screen the
// same way on every device.
//
// The model:
//  - native resolution (nw x nh): the design size in pixels, e.g. 640 x 960.
//  - pixels per meter (ppm): native pixels per world unit. In the OrthographicSize mode it is
//    derived instead: the native height spans 2 * orthographicSize world units.
//  - target resolution (tw x th): the pixel size of the host camera on the screen.
//  - resolution overrides: the first override whose width and height match the target
//    (-1 matches any) is the current one; a camera starts with one catch-all override
//    ("Default", fit visible). Its auto-scale mode gives screen pixels per native pixel:
//        None          s = override scale (1 unless set)     PixelPerfect  s = 1
//        FitWidth      s = tw / nw                           FitHeight     s = th / nh
//        FitVisible    s = min(tw / nw, th / nh)             Fill          s = max(tw / nw, th / nh)
//        StretchToFit  sx = tw / nw, sy = th / nh (the view is squeezed to the native box)
//  - zoom factor z (own, never inherited): world view = target / s / ppm / z.
//  - origin: Center puts the native box's centre on the camera (the box spans
//    -nw/2ppm .. nw/2ppm); BottomLeft puts its bottom-left corner on the camera (0 .. nw/ppm).
//  - screen extents: the visible world rectangle, relative to the camera's position, centred on
//    the native box: (cx - W/2, cy - H/2, W, H) with (cx, cy) the native box's centre. So with a
//    BottomLeft origin on a screen taller than the design, extents y is below 0.
//  - inherited settings: a camera may take its native resolution, overrides, origin and scale
//    settings from another Camera2D (followed to the end of the chain; a loop falls back to the
//    camera's own settings). Its target resolution and zoom stay its own.
// The host camera gets the extents as an off-centre orthographic view and half the extents'
// height as its orthographic size, when the camera is enabled, when a setting is changed through
// this class, once per frame in Update, and on UpdateCameraMatrices(). The getters below always
// compute from the current screen, so they never lag.
// Degenerate inputs (zero or negative resolutions, ppm or zoom) use 1 in the divisions.
#include <string>
#include <vector>

#include "runtime/render/Camera.h"

namespace rt {

class Camera2D : public Component {
    RT_COMPONENT(Camera2D, Component, "rt.Camera2D")
public:
    enum class AutoScale { None = 0, FitWidth = 1, FitHeight = 2, FitVisible = 3, StretchToFit = 4, Fill = 5, PixelPerfect = 6 };
    enum class Origin { BottomLeft = 0, Center = 1 };
    enum class SizeMode { PixelsPerMeter = 0, OrthographicSize = 1 };

    struct ResolutionOverride {
        std::string name = "Default";
        int width = -1;   // -1: any width
        int height = -1;  // -1: any height
        AutoScale autoScaleMode = AutoScale::FitVisible;
        float scale = 1;  // screen pixels per native pixel for AutoScale::None
        bool Match(int w, int h) const { return (width == -1 || width == w) && (height == -1 || height == h); }
    };

    Camera2D();
    ~Camera2D() override;

    // --- own settings (used unless settings are inherited) ---
    int nativeResolutionWidth() const { return nativeWidth_; }
    int nativeResolutionHeight() const { return nativeHeight_; }
    Vec2 nativeResolution() const { return {static_cast<float>(nativeWidth_), static_cast<float>(nativeHeight_)}; }
    void SetNativeResolution(int width, int height);
    Origin orthographicOrigin() const { return origin_; }
    void SetOrthographicOrigin(Origin o);
    SizeMode sizeMode() const { return sizeMode_; }
    void SetSizeMode(SizeMode m);
    float pixelsPerMeter() const { return pixelsPerMeter_; }
    void SetPixelsPerMeter(float ppm);
    float orthographicSize() const { return orthoSize_; }  // for SizeMode::OrthographicSize
    void SetOrthographicSize(float s);
    const std::vector<ResolutionOverride>& resolutionOverrides() const { return overrides_; }
    void SetResolutionOverrides(std::vector<ResolutionOverride> list);

    // --- own, never inherited ---
    float zoomFactor() const { return zoom_; }
    void SetZoomFactor(float z);

    // --- inheritance ---
    Ref<Camera2D> inheritSettings() const { return inherit_; }
    void SetInheritSettings(const Ref<Camera2D>& from);
    // The camera whose settings count: the end of the inheritance chain, or this one.
    const Camera2D& settingsCamera() const;

    // --- results (from the effective settings and the current screen) ---
    Vec2 targetResolution() const;
    const ResolutionOverride& currentResolutionOverride() const;
    AutoScale autoScaleMode() const { return currentResolutionOverride().autoScaleMode; }
    // Screen pixels per native pixel, per axis.
    Vec2 scale() const;
    // Effective native pixels per world unit.
    float effectivePixelsPerMeter() const;
    // The native box and the visible rectangle, in world units relative to the camera position.
    Rect nativeScreenExtents() const;
    Rect screenExtents() const;

    Ref<Camera> camera() const { return camera_; }
    // Pushes the view to the host camera.
    void UpdateCameraMatrices();

    // The first enabled 2D camera (in the order they were enabled), or none.
    static Ref<Camera2D> Instance();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    int nativeWidth_ = 640;
    int nativeHeight_ = 960;
    Origin origin_ = Origin::Center;
    SizeMode sizeMode_ = SizeMode::PixelsPerMeter;
    float pixelsPerMeter_ = 100;
    float orthoSize_ = 5;
    float zoom_ = 1;
    std::vector<ResolutionOverride> overrides_;
    Ref<Camera2D> inherit_;
    Ref<Camera> camera_;
    bool registered_ = false;
};

}  // namespace rt
