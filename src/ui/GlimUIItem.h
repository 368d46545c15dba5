#pragma once
// GlimUIItem: the touch item of the world-space interface, a component on an object with a box
// collider that the dispatcher (GlimUIManager) finds under a finger.
//
// It turns the dispatcher's press, follow and release calls into four events, each raised in a
// plain form, then in a form with the item, then as a message by name to `sendMessageTarget`:
//  - down: the item is pressed (a pressed item's box grows by the press expansion);
//  - up: it is no longer pressed (the finger left it, or the touch ended);
//  - click: the touch ended while the item was pressed;
//  - release: the touch that held it ended.
// Items nest: with `isChildOfAnotherUIItem` an item passes presses and touches to its nearest
// ancestor item. Such a child without hover waits until the finger has held still for 0.05 s
// before it goes down, so that a drag over it moves its parent (a scroll area) instead.
// Messages run through a routine; a message whose name begins with "CoOn" is a routine of
// `sendMessageTargetComponent`, and while it runs no other item sends a message and the
// dispatcher raises no OnInputUpdate.
#include <string>

#include "runtime/physics/BoxCollider.h"
#include "runtime/kernel/Object.h"
#include "ui/GlimUIEvent.h"
#include "ui/GlimUITouch.h"

class GlimUIItem : public rt::Component {
    RT_COMPONENT(GlimUIItem, rt::Component, "GlimUIItem")
public:
    static constexpr float DELAYED_PRESS_THRESHOLD = 0.05f;

    // --- scene settings --------------------------------------------------------------------
    rt::Ref<rt::GameObject> sendMessageTarget;
    rt::Ref<rt::Component> sendMessageTargetComponent;
    std::string SendMessageOnDownMethodName;
    std::string SendMessageOnUpMethodName;
    std::string SendMessageOnClickMethodName;
    std::string SendMessageOnReleaseMethodName;
    bool isChildOfAnotherUIItem = false;
    bool registerPressFromChildren = false;
    bool isHoverEnabled = true;

    // --- events ----------------------------------------------------------------------------
    GlimUIEvent<> OnDown, OnUp, OnClick, OnRelease;
    GlimUIEvent<GlimUIItem&> OnDownUIItem, OnUpUIItem, OnClickUIItem, OnReleaseUIItem;

    // --- dispatcher calls ------------------------------------------------------------------
    // A touch began on this item (sender none) or on a child item (sender the child). False when
    // the item was already pressed.
    bool Press(const GlimUITouch& touch, GlimUIItem* sender = nullptr);
    void UpdateTouch(const GlimUITouch& touch);
    // Who follows the touch from now on, given the item under the finger (may be none).
    GlimUIItem* CurrentOverUIItem(GlimUIItem* over);
    void Release();
    // Fires the item as if tapped: down, up, click and release, without touching the pressed
    // state or the parents.
    void SimulateClick();

    void DownUIItem(bool updateCollider);
    void UpUIItem(bool updateCollider, GlimUIItem* upRoot);
    // True when this item is a strict ancestor of `item`.
    bool CheckIsUIItemChildOfMe(const GlimUIItem* item) const;
    void SetColliderSize(float rate);
    void UpdateDefaultColliderSize();
    // When pressed: goes up without updating the box and without a stop item.
    void Exit();

    bool IsPressed() const { return isPressed_; }
    void SetIsPressed(bool on) { isPressed_ = on; }
    const GlimUITouch& Touch() const { return touch_; }
    GlimUIItem* ParentUIItem() const { return parentUIItem_.get(); }
    rt::Vec3 downColliderSize() const { return colliderDownSize_; }
    rt::Vec3 colliderSize() const { return colliderSize_; }
    float stationarySec() const { return stationarySec_; }

    void ManuallySetParent(GlimUIItem* item);
    void RemoveParent();
    void UpdateParent();

    static bool IsExcuteButton() { return isExcuteButton_; }
    static void SetIsExcuteButton(bool on) { isExcuteButton_ = on; }

protected:
    void Awake() override;
    void Start() override;

private:
    enum class Which { Down, Up, Click, Release };
    void Raise(Which which);
    void DoSendMessage(const std::string& name);
    rt::BoxCollider* Box();
    void BeginTracking();
    void EndTracking();
    bool DelayedPressApplies() const;

    bool isPressed_ = false;
    GlimUITouch touch_;
    rt::Ref<GlimUIItem> parentUIItem_;
    rt::Ref<rt::BoxCollider> box_;
    bool boxLooked_ = false;
    rt::Vec3 colliderCenter_;
    rt::Vec3 colliderSize_;
    rt::Vec3 colliderDownSize_;
    float stationarySec_ = 0;

    static inline bool isExcuteButton_ = false;
};
