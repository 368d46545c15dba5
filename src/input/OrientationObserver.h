#pragma once
// The device orientation and the observer that follows it.
//
// DeviceScreen is what the game knows of the screen's orientation setting: the orientation the
// screen is in (or auto rotation) and which turns auto rotation may make. With a window it is
// read from the window's shape (wider than high: landscape left, else portrait); headless it is
// the setting rt::Screen::orientation() (the --screen option and tests set it) unless code has
// asked for an orientation of its own with SetOrientation.
//
// OrientationObserver switches the 2D camera's native resolution between portrait (640 x 960)
// and landscape (960 x 640) at once when the orientation changes, and, on the frame after the
// screen's width and height first match the new orientation, raises onChange and sends
// "OnOrientationChanged" (with the orientation) to every open screen, no receiver required.
#include <optional>

#include "runtime/kernel/ServiceEvent.h"
#include "runtime/time/Routine.h"
#include "util/SingletonComponent.h"

// The engine's values.
enum class ScreenOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };

class DeviceScreen {
public:
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation o);
    // Follow the window's shape (the window backend switches it on).
    static void SetFollowWindowShape(bool on);
    static bool followWindowShape();

    static inline bool autorotateToPortrait = true;
    static inline bool autorotateToPortraitUpsideDown = true;
    static inline bool autorotateToLandscapeLeft = true;
    static inline bool autorotateToLandscapeRight = true;

    // Everything back to the headless setting (tests).
    static void Reset();
};

class OrientationObserver : public rt::Component {
    RT_COMPONENT(OrientationObserver, rt::Component, "OrientationObserver")
public:
    static inline rt::ServiceEvent<ScreenOrientation> onChange;
    static inline ScreenOrientation orientation = ScreenOrientation::Portrait;
    static inline bool androidLock = false;

    static ScreenOrientation Orientation() { return orientation; }
    static void OrientationLock(bool lock);
    static void ResetStatics();

protected:
    void Awake() override;
    void Update() override;

private:
    void SwitchTo(ScreenOrientation o);
    rt::Task WaitForTurn(ScreenOrientation o);
    static void ApplyCameraResolution(ScreenOrientation o);
    rt::Routine turn_;
};
