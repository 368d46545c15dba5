/*
 * A canvas pointer press and a press by code both end in Click(), which tests interactability at
 * that moment.
 */
#include "tools/debug_panel/PanelButton.h"

bool PanelButton::IsInteractable() const {
    return interactable && isActiveAndEnabled() && rt::CanvasGroup::InteractableAt(gameObject());
}

void PanelButton::OnPointerClick(rt::PointerEventData& e) {
    if (e.button != rt::PointerEventData::InputButton::Left) return;
    Click();
}

void PanelButton::Click() {
    if (IsInteractable()) onClick.Invoke();
}
