/*
 * Keeps on/off switches and makes those that share a group exclusive. A change stores the new
 * value, lets the group switch its other members off through the same setter, then fades the
 * graphic and runs the event. Toggles are in the group's list while enabled, and the group finds
 * out what is on by asking them.
 */
#include "runtime/canvas/Toggle.h"

#include <algorithm>

namespace rt {

// --- Toggle ----------------------------------------------------------------------------------

bool Toggle::IsInteractable() const { return interactable_ && CanvasGroup::InteractableAt(gameObject()); }

void Toggle::Set(bool on, bool notify) {
    // This also ends the recursion: a toggle the group has switched off already returns here.
    if (isOn_ == on) return;
    isOn_ = on;
    ToggleGroup* g = group_.get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // The new value must be stored before the group is asked. When B goes on while A is on,
        // A's own switch-off finds B on and is accepted. When A goes off alone, none is found and
        // A goes back on.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(*this, notify);
        }
    }
    PlayEffect();
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::PlayEffect() {
    if (Graphic* g = graphic_.get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, 0.1f, true);
}

void Toggle::SetGraphic(const Ref<Graphic>& g) {
    graphic_ = g;
    PlayEffect();
}

void Toggle::SetGroup(const Ref<ToggleGroup>& g) {
    // Leave the old group while group_ still refers to it.
    if (ToggleGroup* old = group_.get()) old->UnregisterToggle(*this);
    group_ = g;
    ToggleGroup* fresh = group_.get();
    if (fresh && isActiveAndEnabled()) fresh->RegisterToggle(*this);
    if (fresh && isOn_ && isActiveAndEnabled()) fresh->NotifyToggleOn(*this);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    Click();
}

void Toggle::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    if (ToggleGroup* g = group_.get()) {
        g->RegisterToggle(*this);
        if (isOn_ && g->isActiveAndEnabled()) g->NotifyToggleOn(*this);
    }
    PlayEffect();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(*this);
}

// --- ToggleGroup -----------------------------------------------------------------------------

void ToggleGroup::RegisterToggle(Toggle& t) {
    // SetGroup and OnEnable can both register the same toggle, so a second entry is refused.
    for (auto& r : toggles_)
        if (r.get() == &t) return;
    toggles_.push_back(RefOf(&t));
}

void ToggleGroup::UnregisterToggle(Toggle& t) {
    // Entries whose toggle is gone are dropped in the same pass.
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                  [&t](const Ref<Toggle>& r) { return !r || r.get() == &t; }),
                   toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle& on, bool notify) {
    auto list = toggles_;  // a listener may change the group
    for (auto& r : list) {
        Toggle* t = r.get();
        if (!t || t == &on) continue;
        if (notify) t->SetIsOn(false);
        else t->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    for (auto& r : toggles_)
        if (r && r->isOn()) return true;
    return false;
}

std::vector<Ref<Toggle>> ToggleGroup::ActiveToggles() const {
    std::vector<Ref<Toggle>> out;
    for (auto& r : toggles_)
        if (r && r->isOn()) out.push_back(r);
    return out;
}

Ref<Toggle> ToggleGroup::GetFirstActiveToggle() const {
    for (auto& r : toggles_)
        if (r && r->isOn()) return r;
    return {};
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool old = allowSwitchOff;
    // Without this, the last toggle to go off would be switched back on by its setter.
    allowSwitchOff = true;
    // Work on a copy, since listeners run inside the loop and may register or unregister toggles.
    auto list = toggles_;
    for (auto& r : list) {
        if (!r) continue;
        if (notify) r->SetIsOn(false);
        else r->SetIsOnWithoutNotify(false);
    }
    allowSwitchOff = old;
}

std::vector<Ref<Toggle>> ToggleGroup::toggles() const {
    std::vector<Ref<Toggle>> out;
    for (auto& r : toggles_)
        if (r) out.push_back(r);
    return out;
}

void ToggleGroup::EnsureValidState() {
    if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty()) {
        for (auto& r : toggles_)
            if (r) {
                r->SetIsOn(true);
                // Stopping at the first live toggle also means the list is not walked further
                // after its listeners may have changed it.
                break;
            }
    }
}

void ToggleGroup::Start() { EnsureValidState(); }

}  // namespace rt
