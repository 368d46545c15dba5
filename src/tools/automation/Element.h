#pragma once
// How the test driver names the game's interface: elements, their ids, and the facts the
// commands report about them (path, screen rectangle, displayed / enabled / selected).
//
// An element is one component of an object, or the object's transform. The runtime keeps the
// transform inside its object rather than as a component, so a transform element is the object
// itself: its instance id is the object's (objects and components draw their ids from one
// counter, so the two never collide), its type name "Transform".
#include <optional>
#include <string>
#include <string_view>

#include "runtime/kernel/Object.h"

namespace QTR {

// A weak handle on an element: a destroyed object or component reads as dead.
struct ElementRef {
    rt::Ref<rt::GameObject> object;
    rt::Ref<rt::Component> component;  // none: the object's transform

    static ElementRef Of(rt::Component& component);
    static ElementRef TransformOf(rt::GameObject& object);

    bool IsTransform() const { return transform_; }
    bool Alive() const;
    // Only while Alive().
    rt::GameObject& Object() const { return *object; }
    // The element's type name ("Transform" for a transform) and full type name.
    std::string TypeName() const;
    std::string FullTypeName() const;

private:
    bool transform_ = false;
};

// The splitting rules of element ids and selectors.
namespace ElementId {
// The first run of characters that are not colons; none when there is none.
std::optional<std::string> ObjectPart(std::string_view id);
// After the last colon directly followed by a character other than "[", up to the next "[" or
// the end; the object part when the id has a colon but no such one; "Transform" without colon.
std::string ComponentPart(std::string_view id);
bool HasComponentPart(std::string_view id);
// A hyphen makes an id a stable one (a minus sign counts too).
bool IsSticky(std::string_view id);
}  // namespace ElementId

// Element ids and the cache every command shares (ElementCache.cpp).
namespace Elements {
// The object's sticky id, a colon and the element's type name when the object carries a
// QTR::Sticky; else the instance id in decimal.
std::string ConstructId(const ElementRef& element);
void Register(const std::string& id, const ElementRef& element);
// The cached element, else a search (sticky ids among every sticky component, active or not;
// instance ids among every loaded object and component), cached on success. Throws
// std::runtime_error when nothing is found or the element has been destroyed since.
ElementRef Lookup(const std::string& id);
// The element of `object` named by a component part: its transform for "Transform", else its
// first component of that type name; none when it has none.
std::optional<ElementRef> On(rt::GameObject& object, std::string_view componentPart);
size_t CacheSize();
void Reset();
}  // namespace Elements

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// The element facts the commands and the page source report.
class Element {
public:
    // "/" and the object names from the outermost ancestor down, joined by "/"; for an element
    // that is not a transform ":" and its type name, the type name left out when it equals the
    // object's name.
    static std::string ConstructXPath(const ElementRef& element);
    // Pixels, origin at the top-left of the screen, y downwards.
    static ScreenRect ConstructScreenRect(const ElementRef& element);
    // Wholly on the screen and active in the hierarchy.
    static bool DetermineDisplayed(const ElementRef& element);
    static bool GetEnabled(const ElementRef& element);
    static bool GetSelected(const ElementRef& element);
    static std::string GetName(const ElementRef& element) { return element.TypeName(); }
    static std::string GetClassName(const ElementRef& element) { return element.FullTypeName(); }

    // The reads of ElementReflection, served only from the allow-list in Element.cpp. A refused
    // or failed read gives a text that says so (the command still succeeds).
    static std::string ReflectProperty(const ElementRef& element, std::string_view name);
    static std::string ReflectMethod0(const ElementRef& element, std::string_view name);
};

// The engine's text forms of the values the automation reports.
std::string BoolText(bool value);  // "True" / "False"

}  // namespace QTR
