#pragma once
// What the element commands share: the element a request names, its text widget, and pointer
// events delivered to the element's own object.
#include <functional>
#include <optional>
#include <string>

#include "runtime/canvas/CanvasEvent.h"
#include "runtime/canvas/EventSystem.h"
#include "tools/automation/Element.h"
#include "tools/automation/JobRequest.h"

namespace QTR::Kit {

// The element of the request's "elementId"; throws when it is missing or resolves to nothing.
ElementRef RequestElement(const JobRequest& request);

// The object's text widget: a canvas text, else a world-space text mesh. (The runtime has no
// input field, so the text widget is the only text an element carries.)
struct TextSlot {
    std::function<std::string()> get;
    std::function<void(std::string)> set;
};
std::optional<TextSlot> TextWidget(rt::GameObject& object);

// One pointer event of the canvas at screen pixels (x, y), delivered to every handler of type
// T on the object itself (no bubbling to its parents).
rt::PointerEventData Pointer(float x, float y, bool withPress);
template <class T, class F>
int Deliver(rt::GameObject& object, F&& call) {
    return rt::ExecuteEvent<T>(object, std::forward<F>(call));
}

}  // namespace QTR::Kit
