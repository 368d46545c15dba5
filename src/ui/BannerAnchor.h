#pragma once
// Keeps an object `offsetMilli` millimetres above the bottom edge of the view of the camera that
// draws it, placed one frame after it is enabled and after every orientation change. No room is
// left for a banner advert: the place is the same whether BannerActive is on or off.
// CustomBannerAnchor also stops following the bottom edge on views 20 units tall or more: there
// it is never placed lower than 10 units below the camera.
//
// The camera that draws an object is the camera of its nearest ancestor (itself included) that
// holds one in its hierarchy, which for a screen member is the member's own "cam". Without a
// camera, or on a camera without a 2D toolkit camera, the placement is skipped.
// The orientation observer of the input area reaches the anchors through OrientationChanged.
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/render/Camera.h"
#include "runtime/time/Routine.h"

class BannerAnchorBase : public rt::Component {
    RT_COMPONENT(BannerAnchorBase, rt::Component, "BannerAnchorBase")
public:
    float offsetMilli = 0;

    void UpdatePosition();
    void UpdatePosition(int orientation);
    void UpdatePositionInternal(int orientation);

    static rt::Ref<rt::Camera> CameraFor(const rt::GameObject& go);

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The world y to place at, from the computed one and the camera's view.
    virtual float Adjust(float y, float camY, float viewHeight) const {
        (void)camY;
        (void)viewHeight;
        return y;
    }
    virtual std::vector<rt::Ref<BannerAnchorBase>>& Registry() const = 0;

private:
    rt::Task CoPlace(int orientation);
};

class BannerAnchor : public BannerAnchorBase {
    RT_COMPONENT(BannerAnchor, BannerAnchorBase, "BannerAnchor")
public:
    static inline bool bannerActive = true;
    static inline std::vector<rt::Ref<BannerAnchorBase>> bannerAnchors;
    static bool BannerActive() { return bannerActive; }
    // A change places every enabled anchor of this class at once.
    static void SetBannerActive(bool on);
    // Schedules a placement of every enabled anchor of this class.
    static void OrientationChanged(int orientation);

protected:
    std::vector<rt::Ref<BannerAnchorBase>>& Registry() const override { return bannerAnchors; }
};

class CustomBannerAnchor : public BannerAnchorBase {
    RT_COMPONENT(CustomBannerAnchor, BannerAnchorBase, "CustomBannerAnchor")
public:
    static inline bool bannerActive = true;
    static inline std::vector<rt::Ref<BannerAnchorBase>> bannerAnchors;
    static bool BannerActive() { return bannerActive; }
    static void SetBannerActive(bool on);
    static void OrientationChanged(int orientation);

protected:
    float Adjust(float y, float camY, float viewHeight) const override;
    std::vector<rt::Ref<BannerAnchorBase>>& Registry() const override { return bannerAnchors; }
};
