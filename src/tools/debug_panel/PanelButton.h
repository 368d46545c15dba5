#pragma once
// A canvas button for the testers' panel: a click (the canvas's pointer click with the left
// button, or Click() by code) raises onClick while the button is active, enabled and
// interactable (enclosing canvas groups included).
#include "runtime/canvas/Canvas.h"
#include "runtime/canvas/CanvasEvent.h"

class PanelButton : public rt::Component, public rt::IPointerClickHandler {
    RT_COMPONENT(PanelButton, rt::Component, "PanelButton")
public:
    rt::UIEvent<> onClick;
    bool interactable = true;

    bool IsInteractable() const;
    void OnPointerClick(rt::PointerEventData& e) override;
    void Click();
};
