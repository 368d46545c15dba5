#pragma once
// Canvas toggles and toggle groups.
//
// Toggle: isOn with a value-changed event. Setting isOn to the value it has does nothing; a
// change runs onValueChanged(isOn) (not with SetIsOnWithoutNotify). In an active group that does
// not allow switching off, a toggle cannot be switched off while it is the only one on: it stays
// on, the group is told again and its event runs with true. Switching one on switches the
// others of the group off (their events run when the change was notified). A click
// (OnPointerClick with the left button, or Click) flips isOn when the toggle is active, enabled
// and interactable (enclosing canvas groups included). The on-graphic's canvas alpha follows
// isOn (1 on, 0 off).
// ToggleGroup: the toggles register while they are enabled. When the group starts and does not
// allow switching off, it switches its first toggle on if none is.
#include <vector>

#include "runtime/canvas/Canvas.h"
#include "runtime/canvas/CanvasEvent.h"

namespace rt {

class ToggleGroup;

class Toggle : public Component, public IPointerClickHandler {
    RT_COMPONENT(Toggle, Component, "rt.UI.Toggle")
public:
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };

    UIEvent<bool> onValueChanged;
    Transition transition = Transition::ColorTint;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool IsInteractable() const;

    Ref<ToggleGroup> group() const { return group_; }
    void SetGroup(const Ref<ToggleGroup>& g);
    Ref<Graphic> graphic() const { return graphic_; }
    void SetGraphic(const Ref<Graphic>& g);

    void OnPointerClick(PointerEventData& e) override;
    // A click by code (what a tap does).
    void Click();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void PlayEffect();

    bool isOn_ = false;
    bool interactable_ = true;
    Ref<ToggleGroup> group_;
    Ref<Graphic> graphic_;
};

class ToggleGroup : public Component {
    RT_COMPONENT(ToggleGroup, Component, "rt.UI.ToggleGroup")
public:
    bool allowSwitchOff = false;

    void RegisterToggle(Toggle& t);
    void UnregisterToggle(Toggle& t);
    // Switches every registered toggle but `on` off.
    void NotifyToggleOn(Toggle& on, bool notify = true);
    bool AnyTogglesOn() const;
    std::vector<Ref<Toggle>> ActiveToggles() const;
    Ref<Toggle> GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool notify = true);
    // Registered toggles, in registration order.
    std::vector<Ref<Toggle>> toggles() const;
    void EnsureValidState();

protected:
    void Start() override;

private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace rt
