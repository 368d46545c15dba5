/*
 * Drives the touch items from the fingers, or from the mouse when there are none. In the engine's
 * touch phase Tick advances the interface clock, orders the cameras, collects the touches, casts
 * each into the scene and passes press, follow and release calls to the items. The single-touch
 * and multi-touch passes keep separate records of who holds a touch, so a mode change has to
 * release the old holders first. The instance, the camera list and the clock are function statics
 * shared by all managers, which lets cameras register before a manager exists.
 */
#include "ui/GlimUIManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "runtime/kernel/Engine.h"
#include "runtime/input/Input.h"
#include "runtime/kernel/Log.h"
#include "runtime/physics/Physics.h"
#include "runtime/time/Time.h"
#include "ui/GlimUIItem.h"
#include "util/VHTool.h"

// Awake of the serving manager fills these three in. Until then boxes do not grow and a pixel
// counts as one millimetre.
float GlimUIManager::buttonExpandThreshold = 0;
float GlimUIManager::scrollBeginThreshold = 0;
float GlimUIManager::PIXEL_TO_MILLIMETER = 1;

namespace {

// Function statics are built on first use, so a caller running early never meets an unconstructed
// object.
rt::Ref<GlimUIManager>& InstanceRef() {
    static rt::Ref<GlimUIManager> instance;
    return instance;
}

std::vector<rt::Ref<GlimUICamera>>& Cameras() {
    static std::vector<rt::Ref<GlimUICamera>> cameras;
    return cameras;
}

struct UIClock {
    double lastRealTime = 0;
    float delta = 0;
};
UIClock& Clock() {
    static UIClock c;
    return c;
}

rt::TouchPhase PointerPhase(bool released, rt::Vec2 delta) {
    if (released) return rt::TouchPhase::Ended;
    // The limit is on the squared length: anything shorter than 0.00001 counts as still.
    return delta.SqrLength() < 1e-10f ? rt::TouchPhase::Stationary : rt::TouchPhase::Moved;
}

}  // namespace

// --- instance ----------------------------------------------------------------------------------

rt::Ref<GlimUIManager> GlimUIManager::Peek() { return InstanceRef(); }

rt::Ref<GlimUIManager> GlimUIManager::Instance() {
    if (auto m = InstanceRef()) return m;
    // Finds a manager whose Awake has not yet set the shared reference, which avoids creating a
    // second one.
    if (auto found = rt::FindObjectOfType<GlimUIManager>()) return found;
    rt::Ref<rt::GameObject> go = rt::GameObject::Create("GlimUIManager");
    go->AddComponent<GlimUIManager>();
    return InstanceRef() ? InstanceRef() : go->GetComponent<GlimUIManager>();
}

void GlimUIManager::Awake() {
    rt::Ref<GlimUIManager>& inst = InstanceRef();
    if (!inst) {
        inst = rt::RefOf(this);
        isInstance_ = true;
        if (gameObject().childCount() > 0)
            rt::Log::Error(
                "You should not attach anything to the GlimUIManager object. The GlimUIManager will not get destroyed "
                "between scene switches and any children will persist as well.");
        rt::DontDestroyOnLoad(gameObjectRef());
    } else if (inst.get() != this) {
        rt::Log::Info("Discarding unnecessary GlimUIManager instance.");
        // A surplus manager passes its camera to the serving one before it goes, so that camera
        // still takes touches.
        if (uiCamera) {
            inst->HookUpCamera(uiCamera);
            uiCamera.reset();
        }
        rt::Destroy(rt::RefOf<rt::Component>(this));
        // Leaving here keeps a surplus manager from recomputing the shared thresholds and clock.
        return;
    }

    rt::Ref<rt::Camera> main = rt::Camera::main();
    // A failed conversion (no main camera) reads as no expansion rather than a shrinking box.
    const float w = std::max(0.0f, VHCommon::VHTool::ConvertMillimeterToWorldLength(main.get(), 1));
    // w is the world length of one millimetre as the main camera sees it, so both thresholds are
    // millimetre settings turned into world units.
    buttonExpandThreshold = BUTTON_EXPAND_THRESHOLD_MILLIMETER * w;
    if (buttonExpandThreshold == 0)
        rt::Log::Error(fmt::format("buttonExpandThreshold is {}, make sure your mainCamera is properly set",
                                   buttonExpandThreshold));
    scrollBeginThreshold = SCROLL_BEGIN_THRESHOLD_MILLIMETER * w;
    const float px = VHCommon::VHTool::ConvertPixelToMillimeter(main.get(), 1);
    // A conversion that gives nothing usable falls back to 1; a factor of 0 would make every move
    // in a delayed press count as holding still.
    PIXEL_TO_MILLIMETER = px > 0 ? px : 1;

    Clock().lastRealTime = rt::Time::realtimeSinceStartup();
    // Gives UIDeltaTime a value before the first tick.
    Clock().delta = rt::Time::maximumDeltaTime();
    EnsureHooked();
}

void GlimUIManager::Start() {
    // Only the serving manager goes on; on a surplus one isInstance_ was never set by Awake.
    if (!isInstance_) return;
    if (uiCamera) {
        rt::Log::Info(
            "It is no longer necessary to hook up a camera to the GlimUIManager. You can simply attach a GlimUICamera "
            "script to the cameras that interact with UI.");
        HookUpCamera(uiCamera);
        uiCamera.reset();
    }
    bool any = false;
    for (const auto& c : Cameras()) any = any || bool(c);
    if (!any)
        rt::Log::Warning(
            "Unable to find any GlimUICameras, and no cameras are connected to the GlimUIManager. You will not be able "
            "to interact with the UI.");
}

void GlimUIManager::OnDestroy() {
    // The destruction of a surplus manager must not clear the reference to the serving one.
    if (isInstance_ && InstanceRef().get() == this) InstanceRef().reset();
}

void GlimUIManager::EnsureHooked() {
    // The hook is added once per process and looks the instance up on each run, so it also serves
    // a manager created after the first is gone.
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    rt::Engine::AddPersistentHook(rt::Phase::Touch, [] {
        GlimUIManager* m = InstanceRef().get();
        if (m && m->isActiveAndEnabled()) m->Tick();
    });
}

void GlimUIManager::HookUpCamera(const rt::Ref<rt::Camera>& cam) {
    // A camera that already has the component keeps its own mask.
    if (!cam || cam->GetComponent<GlimUICamera>()) return;
    cam->gameObject().AddComponent<GlimUICamera>(raycastLayerMask);
}

// --- the clock ---------------------------------------------------------------------------------

float GlimUIManager::UIDeltaTime() { return Clock().delta; }
double GlimUIManager::UILastRealTime() { return Clock().lastRealTime; }

void GlimUIManager::AdvanceClock() {
    const double now = rt::Time::realtimeSinceStartup();
    const float scale = rt::Time::timeScale();
    // Near-zero scales would blow up the division, so real time is used there, capped at 0.0666667
    // s because the last reading may be old. Otherwise the scale is taken out again: a deltaTime
    // of 0.008 at scale 0.5 gives 0.016.
    if (scale < 0.001f)
        Clock().delta = std::min(static_cast<float>(now - Clock().lastRealTime), 0.0666667f);
    else
        Clock().delta = rt::Time::deltaTime() / scale;
    Clock().lastRealTime = now;
}

// --- cameras -----------------------------------------------------------------------------------

void GlimUIManager::RegisterCamera(GlimUICamera& cam) {
    auto& all = Cameras();
    // Dead references are dropped on each registration, and a camera already listed is not added
    // twice, so it is never cast through twice.
    all.erase(std::remove_if(all.begin(), all.end(), [](const rt::Ref<GlimUICamera>& c) { return !c; }), all.end());
    for (const auto& c : all)
        if (c.get() == &cam) return;
    all.push_back(rt::RefOf(&cam));
}

void GlimUIManager::UnregisterCamera(GlimUICamera& cam) {
    auto& all = Cameras();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&cam](const rt::Ref<GlimUICamera>& c) { return !c || c.get() == &cam; }),
              all.end());
}

const std::vector<rt::Ref<GlimUICamera>>& GlimUIManager::AllCameras() { return Cameras(); }

void GlimUIManager::SortCameras() {
    // Rebuilt for each pass, since depths and cameras can change between frames. Entries without a
    // host camera are left out, which the comparison below relies on when it reads the depth.
    sortedCameras_.clear();
    for (const auto& c : Cameras())
        if (c && c->hostCamera()) sortedCameras_.push_back(c);
    // Greater depth comes first, and the stable sort keeps cameras of equal depth in the order
    // they registered.
    std::stable_sort(sortedCameras_.begin(), sortedCameras_.end(),
                     [](const rt::Ref<GlimUICamera>& a, const rt::Ref<GlimUICamera>& b) {
                         return a->hostCamera()->depth() > b->hostCamera()->depth();
                     });
}

namespace {

bool SameRay(const rt::Ray& a, const rt::Ray& b) {
    // The match is exact: rays that differ even slightly may hit different colliders and need
    // casts of their own.
    return a.origin == b.origin && a.direction == b.direction;
}

GlimUIItem* ItemOf(const rt::RaycastHit& hit) {
    // An item-less collider in front hides the items behind it.
    rt::GameObject* go = hit.gameObject();
    return go ? go->GetComponent<GlimUIItem>().get() : nullptr;
}

}  // namespace

GlimUIItem* GlimUIManager::RaycastForUIItem(rt::Vec2 position) {
    // Each camera in order casts through the screen point, up to its far clip, on its mask; the
    // first camera whose ray hits anything decides. Cameras with the same ray share one cast of
    // every hit, from which each takes the nearest on its own mask and within its own reach:
    // the same answer as separate casts.
    cameraRays_.clear();
    // Only the count is reset. The group slots and their hit lists stay allocated for the next
    // call, so each field is set afresh when a slot is taken.
    rayGroupCount_ = 0;
    for (const auto& entry : sortedCameras_) {
        GlimUICamera* uiCam = entry.get();
        rt::Camera* cam = uiCam ? uiCam->hostCamera() : nullptr;
        if (!cam) continue;
        CameraRay cr{cam->ScreenPointToRay({position.x, position.y, 0}), cam->farClipPlane(), uiCam->effectiveLayerMask(), 0,
                     cam->renderRoot() ? cam : nullptr};
        size_t g = 0;
        while (g < rayGroupCount_ && !SameRay(rayGroups_[g].ray, cr.ray)) ++g;
        if (g == rayGroupCount_) {
            if (rayGroups_.size() <= g) rayGroups_.emplace_back();
            RayGroup& group = rayGroups_[g];
            group.ray = cr.ray;
            group.farClip = cr.farClip;
            group.mask = 0;
            group.members = 0;
            group.cast = false;
            ++rayGroupCount_;
        }
        RayGroup& group = rayGroups_[g];
        // The shared cast has to cover every member. Cameras with mask 1 to 100 units and mask 2
        // to 50 units give one cast with mask 3 to 100 units, which is narrowed again per camera
        // below.
        group.mask |= cr.mask;
        group.farClip = std::max(group.farClip, cr.farClip);
        ++group.members;
        cr.group = g;
        cameraRays_.push_back(cr);
    }

    // Casting waits for this second loop because a group's mask and reach are complete only once
    // all cameras have been gathered.
    for (const CameraRay& cr : cameraRays_) {
        RayGroup& group = rayGroups_[cr.group];
        // A ray used by one camera without a render root needs no filtering afterwards, so the
        // nearest hit is enough.
        if (group.members == 1 && !cr.cam) {
            if (auto hit = rt::Physics::Raycast(cr.ray, cr.farClip, cr.mask)) return ItemOf(*hit);
            continue;
        }
        // The first member that gets here casts; later members read the same hits.
        if (!group.cast) {
            rt::Physics::RaycastAll(group.ray, group.hits, group.farClip, group.mask);
            group.cast = true;
        }
        for (const rt::RaycastHit& hit : group.hits) {
            // The shared cast may reach farther than this camera does.
            if (hit.distance > cr.farClip) break;  // nearest first: the rest are farther still
            rt::GameObject* go = hit.gameObject();
            // A camera with a render root touches only what it draws.
            if (go && (cr.mask & (1 << go->layer())) && (!cr.cam || cr.cam->Sees(*go))) return ItemOf(hit);
        }
    }
    return nullptr;
}

// Goes through the cameras in the order they registered, not by depth, and takes the first whose
// mask has the object's layer: layer 5 tests bit 32. Callers must expect an empty result, which is
// logged as an error.
rt::Ref<rt::Camera> GlimUIManager::GetUICameraForControl(const rt::GameObject& go) const {
    const int bit = 1 << go.layer();
    for (const auto& c : Cameras())
        if (c && (c->effectiveLayerMask() & bit)) return rt::RefOf(c->hostCamera());
    rt::Log::Error("Unable to find UI camera for " + go.name());
    return {};
}

// --- switches ----------------------------------------------------------------------------------

void GlimUIManager::SetInputEnabled(bool on) {
    if (inputEnabled_ && !on) {
        SortCameras();
        // Cleared before the pass below, which reads it and then collects no touches. The up and
        // release handlers run inside this call.
        inputEnabled_ = false;
        // With input off the pass finds no touch and releases whatever is pressed.
        if (useMultiTouch_)
            CheckMultiTouchInputs();
        else
            CheckInputs();
        return;
    }
    inputEnabled_ = on;
}

void GlimUIManager::SetUseMultiTouch(bool on) {
    if (on == useMultiTouch_) return;
    if (inputEnabled_) {
        // The mode changes only while input is off: switching off releases the items through the
        // old mode's records, which the new mode does not look at.
        SetInputEnabled(false);
        useMultiTouch_ = on;
        SetInputEnabled(true);
    } else {
        useMultiTouch_ = on;
    }
}

GlimUIItem* GlimUIManager::PressedUIItem() const {
    return useMultiTouch_ ? pressedUIItems_[MAX_MULTI_TOUCH_COUNT - 1].get() : pressedUIItem_.get();
}

// --- scroll areas ------------------------------------------------------------------------------

void GlimUIManager::RegisterScrollableArea(const rt::Ref<rt::Component>& area) {
    if (!area) return;
    for (const auto& a : scrollableAreas_)
        if (a == area) return;
    scrollableAreas_.push_back(area);
}

void GlimUIManager::UnRegisterScrollableArea(const rt::Ref<rt::Component>& area) {
    // Areas that are gone are removed along with the given one.
    scrollableAreas_.erase(std::remove_if(scrollableAreas_.begin(), scrollableAreas_.end(),
                                          [&area](const rt::Ref<rt::Component>& a) { return !a || a == area; }),
                           scrollableAreas_.end());
}

bool GlimUIManager::IsalreadyScrolling(const rt::Component& area) const {
    for (const auto& a : scrollableAreas_) {
        // The asking area is skipped, so its own drag does not count as another one scrolling.
        if (!a || a.get() == &area) continue;
        if (auto s = a.As<IGlimUIScrollable>(); s && s->IsMovingByDrag()) return true;
    }
    return false;
}

void GlimUIManager::OverrideClearAllChildrenPresses(GlimUIItem& item) {
    if (!useMultiTouch_) {
        GlimUIItem* pressed = pressedUIItem_.get();
        // Asking the pressed descendant as if the finger were on the given item makes it go up,
        // with the climb ending at that item. A descendant without hover hands the touch over; one
        // with hover goes up but goes on holding it.
        if (pressed && item.CheckIsUIItemChildOfMe(pressed)) pressedUIItem_ = rt::RefOf(pressed->CurrentOverUIItem(&item));
        return;
    }
    for (int i = 0; i < touchCounter_; ++i) {
        GlimUIItem* pressed = pressedUIItems_[i].get();
        if (pressed && item.CheckIsUIItemChildOfMe(pressed)) pressedUIItems_[i] = rt::RefOf(pressed->CurrentOverUIItem(&item));
    }
}

// --- the frame ---------------------------------------------------------------------------------

void GlimUIManager::Tick() {
    // At a scale of 0 nothing runs, neither the clock nor the input.
    if (rt::Time::timeScale() <= 0) return;
    // The clock runs before the input switch is checked, so UIDeltaTime stays current while input
    // is off.
    AdvanceClock();
    if (!inputEnabled_) return;
    SortCameras();
    if (useMultiTouch_)
        CheckMultiTouchInputs();
    else
        CheckInputs();
    if (!GlimUIItem::IsExcuteButton()) OnInputUpdate.Raise();
    // The wheel is read only when someone listens, and a value of 0 is not reported.
    if (!OnScrollWheelChange.empty()) {
        const float value = rt::Input::GetAxis(MOUSE_WHEEL_AXES_NAME);
        if (value != 0) OnScrollWheelChange.Raise(value);
    }
}

void GlimUIManager::CheckInputs() {
    GlimUITouch result;
    bool hasResult = false;
    bool hasPrimary = false;

    if (inputEnabled_) {
        if (rt::Input::multiTouchEnabled() && rt::Input::touchCount() > 0) {
            GlimUITouch primary, secondary;
            bool hasSecondary = false;
            const bool tracking = bool(pressedUIItem_);
            // Many fingers are cut down to one touch: a finger that just landed comes first, then
            // the one that pressed the held item. If finger 0 holds an item and finger 1 lands,
            // finger 1 is the result. Other fingers are ignored.
            for (const rt::Touch& t : rt::Input::touches()) {
                if (t.phase == rt::TouchPhase::Began) {
                    primary = GlimUITouch(t);  // the last touch that began wins
                    hasPrimary = true;
                } else if (tracking && t.fingerId == firstPressedUIItemTouch_.fingerId) {
                    secondary = GlimUITouch(t);
                    hasSecondary = true;
                }
            }
            if (hasPrimary) {
                result = primary;
                hasResult = true;
            } else if (hasSecondary) {
                result = secondary;
                hasResult = true;
            }
        } else {
            const rt::Vec2 pos = rt::Input::mousePosition().xy();
            if (rt::Input::GetMouseButtonDown(0)) {
                result = GlimUITouch(rt::TouchPhase::Began, GlimUITouch::MOUSE_POINTER_FINGER_ID, pos, {}, 0);
                hasPrimary = hasResult = true;
            } else if (rt::Input::GetMouseButton(0) || rt::Input::GetMouseButtonUp(0)) {
                // The delta is the distance from where the press began, pointing back to it.
                const rt::Vec2 delta = pressedUIItem_ ? firstPressedUIItemTouch_.position - pos : rt::Vec2{};
                // As the delta is measured from the press, a pointer that moved away and then
                // stopped still reads as moved. Pressed at (100, 100) and now at (110, 100), the
                // delta is (-10, 0).
                result = GlimUITouch(PointerPhase(rt::Input::GetMouseButtonUp(0), delta),
                                     GlimUITouch::MOUSE_POINTER_FINGER_ID, pos, delta, UIDeltaTime());
                hasResult = true;
            }
        }
    }

    GlimUIItem* pressed = pressedUIItem_.get();
    if (!hasResult) {
        if (pressed) {
            // Going over nothing raises up first, so Release finds the item no longer pressed and
            // the touch ends without a click.
            pressed->CurrentOverUIItem(nullptr);
            pressed->Release();
            pressedUIItem_.reset();
        }
        return;
    }

    GlimUIItem* hit = RaycastForUIItem(result.position);
    switch (result.phase) {
        case rt::TouchPhase::Began:
            if (pressed) {
                // If the new touch lands on the held item itself, it stays pressed, and the Press
                // below returns false without raising down again.
                pressed->CurrentOverUIItem(hit);
                if (pressed != hit) {
                    pressed->Release();
                    pressedUIItem_.reset();  // no longer held while the new item's handlers run
                }
            }
            if (hit) hit->Press(result);
            pressedUIItem_ = rt::RefOf(hit);
            // Kept for later frames: the finger id picks this touch out again and the position is
            // the origin of the mouse delta.
            firstPressedUIItemTouch_ = result;
            break;
        case rt::TouchPhase::Ended:
            if (pressed) {
                // The order decides the click: the item gets the last touch, then goes up if the
                // finger is no longer over it or a descendant, and Release raises click only if it
                // is still pressed.
                pressed->UpdateTouch(result);
                pressed->CurrentOverUIItem(hit);
                pressed->Release();
                pressedUIItem_.reset();
            }
            break;
        default:
            if (pressed) {
                pressed->UpdateTouch(result);
                // The holder can change here: a child the finger has left may give way to an
                // ancestor, or to nothing if no one takes the touch.
                pressedUIItem_ = rt::RefOf(pressed->CurrentOverUIItem(hit));
            }
            break;
    }
    // Raised after the items have been handled, and also when the touch hit nothing.
    if (hasPrimary) OnAnyPress.Raise();
}

void GlimUIManager::CheckMultiTouchInputs() {
    // With input off the count stays 0, so the loop over held items finds no finger for them and
    // releases them all.
    touchCounter_ = 0;
    if (inputEnabled_) {
        if (rt::Input::touchCount() > 0) {
            for (const rt::Touch& t : rt::Input::touches()) {
                if (touchCounter_ >= MAX_MULTI_TOUCH_COUNT) break;  // later touches are ignored
                allTouches_[touchCounter_++] = GlimUITouch(t);
            }
        } else {
            const rt::Vec2 pos = rt::Input::mousePosition().xy();
            if (rt::Input::GetMouseButtonDown(0)) {
                allTouches_[touchCounter_++] =
                    GlimUITouch(rt::TouchPhase::Began, GlimUITouch::MOUSE_POINTER_FINGER_ID, pos, {}, 0);
                mouseDownFirstPos_ = pos;
            } else if (rt::Input::GetMouseButton(0) || rt::Input::GetMouseButtonUp(0)) {
                const rt::Vec2 delta = mouseDownFirstPos_ - pos;
                allTouches_[touchCounter_++] = GlimUITouch(PointerPhase(rt::Input::GetMouseButtonUp(0), delta),
                                                           GlimUITouch::MOUSE_POINTER_FINGER_ID, pos, delta, UIDeltaTime());
            }
        }
    }
    // Slot i belongs to touch i, and slots beyond the count are emptied so that no item from an
    // earlier frame remains in them.
    for (int i = 0; i < MAX_MULTI_TOUCH_COUNT; ++i)
        pressedUIItems_[i] = i < touchCounter_ ? rt::RefOf(RaycastForUIItem(allTouches_[i].position)) : rt::Ref<GlimUIItem>();

    // Items held by earlier touches follow their finger, or are released when it is gone.
    for (size_t i = 0; i < prevPressedUIItemList_.size();) {
        GlimUIItem* entry = prevPressedUIItemList_[i].get();
        if (!entry) {  // an item that let go of its touch (or is gone) is dropped
            prevPressedUIItemList_.erase(prevPressedUIItemList_.begin() + static_cast<long>(i));
            continue;
        }
        // An item finds its finger by the id in its stored touch, not by position in the list,
        // since a touch's index can change between frames.
        int j = -1;
        for (int k = 0; k < touchCounter_; ++k)
            if (allTouches_[k].fingerId == entry->Touch().fingerId) {
                j = k;
                break;
            }
        bool remove = false;
        if (j < 0) {
            // A vanished finger counts as leaving the item, so it gets up and release but no
            // click.
            entry->CurrentOverUIItem(nullptr);
            entry->Release();
            remove = true;
        } else {
            const GlimUITouch& touch = allTouches_[j];
            GlimUIItem* under = pressedUIItems_[j].get();
            // A held finger id that begins anew is a new touch: the old hold ends unless the same
            // item lies under it.
            if (touch.phase == rt::TouchPhase::Began) {
                entry->CurrentOverUIItem(under);
                if (entry != under) {
                    entry->Release();
                    remove = true;
                }
            } else if (touch.phase == rt::TouchPhase::Ended) {
                entry->UpdateTouch(touch);
                entry->CurrentOverUIItem(under);
                entry->Release();
                remove = true;
            } else {
                entry->UpdateTouch(touch);
                // The follower takes over this entry. If there is none, the entry is empty and the
                // next pass drops it.
                prevPressedUIItemList_[i] = rt::RefOf(entry->CurrentOverUIItem(under));
            }
        }
        if (remove)
            prevPressedUIItemList_.erase(prevPressedUIItemList_.begin() + static_cast<long>(i));
        else
            ++i;
    }

    bool anyBegan = false;
    // New presses come after the held items, so an item released above can be pressed again in the
    // same frame and a new entry is not followed until the next one.
    for (int i = 0; i < touchCounter_; ++i) {
        if (allTouches_[i].phase != rt::TouchPhase::Began) continue;
        anyBegan = true;
        GlimUIItem* item = pressedUIItems_[i].get();
        // An item that is already pressed refuses, so a second finger on it adds no second entry.
        if (item && item->Press(allTouches_[i])) prevPressedUIItemList_.push_back(rt::RefOf(item));
    }
    // Raised once however many fingers landed in this pass.
    if (anyBegan) OnAnyPress.Raise();
}
