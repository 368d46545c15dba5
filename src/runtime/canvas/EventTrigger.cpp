/*
 * Stores callbacks by event type and runs the matching ones when an event arrives.
 */
#include "runtime/canvas/EventTrigger.h"

namespace rt {

void EventTrigger::Add(EventTriggerType type, std::function<void(PointerEventData&)> fn) {
    // A repeated type gets another entry, not a shared one.
    Entry e{type, {}};
    e.callback.AddListener(std::move(fn));
    triggers.push_back(std::move(e));
}

void EventTrigger::Run(EventTriggerType type, PointerEventData& e) {
    for (size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i].eventID == type) triggers[i].callback.Invoke(e);
}

}  // namespace rt
