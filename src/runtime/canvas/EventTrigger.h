#pragma once
// EventTrigger: forwards the pointer events of its object to callbacks listed per event type,
// in the order they were added (a widget's scene data adds its entries).
#include <vector>

#include "runtime/canvas/CanvasEvent.h"
#include "runtime/kernel/Object.h"

namespace rt {

enum class EventTriggerType { PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3, PointerClick = 4 };

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
    RT_COMPONENT(EventTrigger, Component, "rt.EventSystems.EventTrigger")
public:
    struct Entry {
        EventTriggerType eventID;
        UIEvent<PointerEventData&> callback;
    };
    std::vector<Entry> triggers;

    void Add(EventTriggerType type, std::function<void(PointerEventData&)> fn);

    void OnPointerEnter(PointerEventData& e) override { Run(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Run(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Run(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Run(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Run(EventTriggerType::PointerClick, e); }

private:
    void Run(EventTriggerType type, PointerEventData& e);
};

}  // namespace rt
