#pragma once
// GlimUIManager: the single touch dispatcher of the world-space interface.
//
// Once per frame, in the engine's Touch phase (see runtime/kernel/Engine.h), it reads the touches or the
// pointer, finds the GlimUIItem under each touch by casting rays through the interface cameras
// (GlimUICamera, highest depth first; the first camera whose ray hits any collider decides), and
// drives the items' press, tracking and release. It also advances the UI clock, which runs at
// real speed under any time scale, and raises OnInputUpdate after each input pass (the back-key
// poll of the scene manager and the scroll areas' drags hang on it). At a time scale of 0 it
// does nothing at all.
//
// Physical thresholds are converted from millimetres into world lengths once, when the
// dispatcher wakes, through the main camera of that moment: a pressed item's box grows by 9 mm on
// each side, a drag starts scrolling after 1 mm.
#include <array>
#include <vector>

#include "runtime/render/Camera.h"
#include "runtime/kernel/Object.h"
#include "runtime/physics/Physics.h"
#include "ui/GlimUICamera.h"
#include "ui/GlimUIEvent.h"
#include "ui/GlimUITouch.h"

class GlimUIItem;

// What the dispatcher needs to know of a scroll area in its registry; the scroll area
// implements it.
class IGlimUIScrollable {
public:
    virtual ~IGlimUIScrollable() = default;
    // The content is being moved by a drag.
    virtual bool IsMovingByDrag() const = 0;
};

class GlimUIManager : public rt::Component {
    RT_COMPONENT(GlimUIManager, rt::Component, "GlimUIManager")
public:
    static constexpr float BUTTON_EXPAND_THRESHOLD_MILLIMETER = 9;
    static constexpr float SCROLL_BEGIN_THRESHOLD_MILLIMETER = 1;
    static constexpr int MAX_MULTI_TOUCH_COUNT = 5;
    static constexpr const char* MOUSE_WHEEL_AXES_NAME = "Mouse ScrollWheel";

    // The dispatcher: the existing one, else the first found in the loaded scenes, else a new
    // object "GlimUIManager" carrying one.
    static rt::Ref<GlimUIManager> Instance();
    // The dispatcher if there is one, without creating it.
    static rt::Ref<GlimUIManager> Peek();

    // Thresholds in world lengths and the size of a screen pixel in millimetres (set at wake).
    static float buttonExpandThreshold;
    static float scrollBeginThreshold;
    static float PIXEL_TO_MILLIMETER;

    // The UI clock: the frame delta at real speed, and the real time of the last update.
    static float UIDeltaTime();
    static double UILastRealTime();

    // --- scene settings (before the dispatcher wakes) --------------------------------------
    rt::Ref<rt::Camera> uiCamera;  // legacy hook: turned into an interface camera
    int raycastLayerMask = -1;

    // --- input switches --------------------------------------------------------------------
    bool InputEnabled() const { return inputEnabled_; }
    // Switching it off runs one input pass at once, which releases every pressed item.
    void SetInputEnabled(bool on);
    bool UseMultiTouch() const { return useMultiTouch_; }
    void SetUseMultiTouch(bool on);

    // Single-touch mode: the item that tracks the current touch; multi-touch mode: the last
    // entry of the per-touch array.
    GlimUIItem* PressedUIItem() const;
    const std::array<rt::Ref<GlimUIItem>, MAX_MULTI_TOUCH_COUNT>& PressedUIItems() const { return pressedUIItems_; }

    GlimUIEvent<> OnAnyPress;
    GlimUIEvent<> OnInputUpdate;
    GlimUIEvent<float> OnScrollWheelChange;

    // The item hit through the interface cameras at a screen point, or none.
    GlimUIItem* RaycastForUIItem(rt::Vec2 position);
    // The host camera of the first interface camera whose mask holds the object's layer.
    rt::Ref<rt::Camera> GetUICameraForControl(const rt::GameObject& go) const;

    static void RegisterCamera(GlimUICamera& cam);
    static void UnregisterCamera(GlimUICamera& cam);
    static const std::vector<rt::Ref<GlimUICamera>>& AllCameras();

    // The registry of scroll areas being dragged or coasting.
    void RegisterScrollableArea(const rt::Ref<rt::Component>& area);
    void UnRegisterScrollableArea(const rt::Ref<rt::Component>& area);
    // Some other registered area is being moved by a drag.
    bool IsalreadyScrolling(const rt::Component& area) const;
    // A scroll area takes the touch over from the items inside it.
    void OverrideClearAllChildrenPresses(GlimUIItem& item);

    // One frame of the dispatcher (the engine's Touch phase calls it for the instance).
    void Tick();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SortCameras();
    void CheckInputs();
    void CheckMultiTouchInputs();
    void HookUpCamera(const rt::Ref<rt::Camera>& cam);
    static void AdvanceClock();
    static void EnsureHooked();

    bool inputEnabled_ = true;
    bool useMultiTouch_ = false;
    std::vector<rt::Ref<GlimUICamera>> sortedCameras_;
    rt::Ref<GlimUIItem> pressedUIItem_;
    GlimUITouch firstPressedUIItemTouch_;
    std::vector<rt::Ref<rt::Component>> scrollableAreas_;
    std::array<GlimUITouch, MAX_MULTI_TOUCH_COUNT> allTouches_{};
    std::vector<rt::Ref<GlimUIItem>> prevPressedUIItemList_;
    std::array<rt::Ref<GlimUIItem>, MAX_MULTI_TOUCH_COUNT> pressedUIItems_{};
    int touchCounter_ = 0;
    rt::Vec2 mouseDownFirstPos_;
    bool isInstance_ = false;

    // Ray casts of one RaycastForUIItem: cameras that look the same way from the same point (a
    // layered interface) share one cast over the union of their masks.
    struct RayGroup {
        rt::Ray ray;
        float farClip = 0;
        int mask = 0;
        int members = 0;
        bool cast = false;
        std::vector<rt::RaycastHit> hits;
    };
    struct CameraRay {
        rt::Ray ray;
        float farClip = 0;
        int mask = 0;
        size_t group = 0;
        const rt::Camera* cam = nullptr;  // set when the camera sees only its render root
    };
    std::vector<RayGroup> rayGroups_;
    size_t rayGroupCount_ = 0;
    std::vector<CameraRay> cameraRays_;
};
