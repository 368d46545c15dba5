/*
 * Works out which way the screen is held and carries a change through to the camera, the banners
 * and the open scenes. DeviceScreen answers from one shared DeviceState, and OrientationObserver
 * compares that answer each frame with the orientation it last switched to. A difference changes
 * the camera at once and starts a coroutine that announces the turn later, when the screen's size
 * agrees.
 */
#include "input/OrientationObserver.h"

#include "runtime/kernel/Resets.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Camera2D.h"
#include "runtime/render/Screen.h"
#include "scene/IHandlerBase.h"
#include "ui/BannerAnchor.h"
#include "scene/Scene.h"

namespace {

struct DeviceState {
    std::optional<ScreenOrientation> requested;
    bool followShape = false;
};

// Built on first use, so it is ready even for a call made while other files' statics are still
// being set up.
DeviceState& D() {
    static DeviceState d;
    return d;
}

ScreenOrientation FromRuntime(rt::ScreenOrientation o) {
    switch (o) {
        case rt::ScreenOrientation::Portrait: return ScreenOrientation::Portrait;
        case rt::ScreenOrientation::PortraitUpsideDown: return ScreenOrientation::PortraitUpsideDown;
        case rt::ScreenOrientation::LandscapeLeft: return ScreenOrientation::LandscapeLeft;
        case rt::ScreenOrientation::LandscapeRight: return ScreenOrientation::LandscapeRight;
    }
    return ScreenOrientation::Portrait;
}

[[maybe_unused]] const bool kReset = rt::Resets::Add("DeviceScreen", [] { DeviceScreen::Reset(); }, rt::Resets::World);

}  // namespace

// A requested orientation wins over the window's shape, and that over the runtime's setting. A
// request stays in force until another replaces it or Reset clears it.
ScreenOrientation DeviceScreen::orientation() {
    if (D().requested) return *D().requested;
    // A square window counts as portrait.
    if (D().followShape)
        return rt::Screen::width() > rt::Screen::height() ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
    return FromRuntime(rt::Screen::orientation());
}

void DeviceScreen::SetOrientation(ScreenOrientation o) { D().requested = o; }
void DeviceScreen::SetFollowWindowShape(bool on) { D().followShape = on; }
bool DeviceScreen::followWindowShape() { return D().followShape; }

void DeviceScreen::Reset() {
    D() = DeviceState{};
    autorotateToPortrait = autorotateToPortraitUpsideDown = autorotateToLandscapeLeft = autorotateToLandscapeRight = true;
}

void OrientationObserver::OrientationLock(bool lock) {
    // While androidLock is set an unlock is refused, but a lock still goes through.
    if (androidLock && !lock) return;
    DeviceScreen::autorotateToPortrait = !lock;
    DeviceScreen::autorotateToPortraitUpsideDown = !lock;
    DeviceScreen::autorotateToLandscapeLeft = !lock;
    DeviceScreen::autorotateToLandscapeRight = !lock;
    // Locking leaves the request alone. After an unlock the request is AutoRotation with landscape
    // allowed, which Update takes as landscape; a later lock forbids landscape, so the same
    // request then gives portrait.
    if (!lock) DeviceScreen::SetOrientation(ScreenOrientation::AutoRotation);
}

void OrientationObserver::ResetStatics() {
    onChange.Clear();
    orientation = ScreenOrientation::Portrait;
    androidLock = false;
}

// Takes the starting orientation without announcing it; Update announces only a difference from
// this one.
void OrientationObserver::Awake() {
    orientation = DeviceScreen::orientation();
    ApplyCameraResolution(orientation);
}

void OrientationObserver::Update() {
    const ScreenOrientation s = DeviceScreen::orientation();
    const bool landscapeAllowed = DeviceScreen::autorotateToLandscapeLeft || DeviceScreen::autorotateToLandscapeRight;
    const bool isLandscape = s == ScreenOrientation::LandscapeLeft || s == ScreenOrientation::LandscapeRight;
    const bool isAuto = s == ScreenOrientation::AutoRotation;
    // Portrait is decided first and is also the fallback: androidLock forces it, and Unknown ends
    // here too.
    bool portrait = androidLock || s == ScreenOrientation::Portrait || s == ScreenOrientation::PortraitUpsideDown ||
                    (!isLandscape && !isAuto) || (isAuto && !landscapeAllowed);
    const bool landscape = !portrait && (isLandscape || (isAuto && landscapeAllowed));
    // Both landscape directions are held as LandscapeLeft, so turning from one to the other
    // announces nothing.
    if (portrait && orientation != ScreenOrientation::Portrait) SwitchTo(ScreenOrientation::Portrait);
    else if (landscape && orientation != ScreenOrientation::LandscapeLeft) SwitchTo(ScreenOrientation::LandscapeLeft);
}

void OrientationObserver::SwitchTo(ScreenOrientation o) {
    orientation = o;
    // Stops the wait of an earlier turn, so a quick turn there and back doesn't announce the
    // orientation already given up.
    StopCoroutine(turn_);
    turn_ = StartCoroutine(WaitForTurn(o), "WaitForTurn");
}

rt::Task OrientationObserver::WaitForTurn(ScreenOrientation o) {
    ApplyCameraResolution(o);
    auto turned = [o] {
        // Equal width and height match neither orientation, so the wait goes on.
        if (o == ScreenOrientation::LandscapeLeft) return rt::Screen::height() < rt::Screen::width();
        if (o == ScreenOrientation::Portrait) return rt::Screen::width() < rt::Screen::height();
        return false;
    };
    while (!turned()) co_await rt::NextFrame{};
    co_await rt::NextFrame{};
    onChange.Invoke(o);
    BannerAnchor::OrientationChanged(static_cast<int>(o));
    CustomBannerAnchor::OrientationChanged(static_cast<int>(o));
    Scene::SendMessage<IHandlerBase>("OnOrientationChanged", rt::Value::Enum("ScreenOrientation", static_cast<int>(o)));
}

void OrientationObserver::ApplyCameraResolution(ScreenOrientation o) {
    auto main = rt::Camera::main();
    if (!main) return;
    auto tk = main->GetComponent<rt::Camera2D>();
    if (!tk) return;
    rt::Camera2D* target = tk.get();
    // A camera that inherits its settings has them changed at their source, not on itself.
    if (auto from = tk->inheritSettings()) target = from.get();
    if (o == ScreenOrientation::Portrait) target->SetNativeResolution(640, 960);
    else if (o == ScreenOrientation::LandscapeLeft) target->SetNativeResolution(960, 640);
    else return;
    target->UpdateCameraMatrices();
}
