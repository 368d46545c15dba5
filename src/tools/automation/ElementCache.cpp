// The element cache and the id lookups. The cache keeps weak handles: an element destroyed
// since it was cached fails its lookup instead of handing out a dangling component.
#include <charconv>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "runtime/kernel/Resets.h"
#include "tools/automation/Element.h"
#include "tools/automation/JobRequest.h"
#include "tools/automation/Sticky.h"

namespace QTR {

namespace {

// Being local to the function, the map is created on first use and doesn't depend on the
// initialisation order of globals in different source files.
std::unordered_map<std::string, ElementRef>& Cache() {
    static std::unordered_map<std::string, ElementRef> cache;
    return cache;
}

// The variable exists for its initialiser, which registers the cache's reset during static
// initialisation; its value isn't read.
[[maybe_unused]] const bool kReset = rt::Resets::Add(
    "QTR.Elements", [] { Elements::Reset(); }, rt::Resets::World);

// For "ab-12:Text" the part "ab-12" is compared with each Sticky's id and "Text" then selects the
// component. Without a colon the result is the transform. If ids repeat, the first match in search
// order wins.
std::optional<ElementRef> FindSticky(const std::string& id) {
    const std::optional<std::string> objectPart = ElementId::ObjectPart(id);
    if (!objectPart) return std::nullopt;
    rt::Ref<Sticky> found;
    rt::FindFirstInScenes(true, [&](const rt::GameObject& g) {
        for (const auto& s : g.GetComponents<Sticky>())
            if (s->Id() == *objectPart) {
                found = s;
                return true;
            }
        return false;
    });
    if (!found) return std::nullopt;
    // A sticky object that lacks the named component gives nothing, just as an unknown sticky id
    // does.
    return Elements::On(found->gameObject(), ElementId::ComponentPart(id));
}

std::optional<ElementRef> FindInstance(const std::string& id) {
    int number = 0;
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), number);
    // from_chars stops at the first character it can't use, so the end check is what rejects
    // "12ab" or "12:Text". A number too large for int sets ec and is rejected as well.
    if (id.empty() || ec != std::errc() || end != id.data() + id.size()) return std::nullopt;
    std::optional<ElementRef> found;
    rt::FindFirstInScenes(true, [&](const rt::GameObject& g) {
        if (g.GetInstanceID() == number) {
            // The search passes const objects, while an ElementRef holds a mutable handle, hence
            // the cast.
            found = ElementRef::TransformOf(const_cast<rt::GameObject&>(g));
            return true;
        }
        for (const auto& c : g.components())
            if (!c->isDestroyed() && c->GetInstanceID() == number) {
                found = ElementRef::Of(*c);
                return true;
            }
        return false;
    });
    return found;
}

}  // namespace

namespace Elements {

std::string ConstructId(const ElementRef& element) {
    // This must precede any use of the handle, because both the object and the component are
    // dereferenced below.
    if (!element.Alive()) throw std::runtime_error("Element no longer exists");
    rt::GameObject& go = element.Object();
    if (auto sticky = go.GetComponent<Sticky>()) return sticky->Id() + ":" + element.TypeName();
    return std::to_string(element.IsTransform() ? go.GetInstanceID() : element.component->GetInstanceID());
}

// An existing entry under the same id is replaced.
void Register(const std::string& id, const ElementRef& element) { Cache()[id] = element; }

ElementRef Lookup(const std::string& id) {
    auto& cache = Cache();
    bool wasCached = false;
    if (auto it = cache.find(id); it != cache.end()) {
        if (it->second.Alive()) return it->second;
        // A sticky object rebuilt since keeps its id: look the id up afresh.
        cache.erase(it);
        // Remembered only to choose the message: an element that was known and has gone is
        // reported differently from an id that never resolved.
        wasCached = true;
    }
    std::optional<ElementRef> found = ElementId::IsSticky(id) ? FindSticky(id) : FindInstance(id);
    if (!found && wasCached) throw std::runtime_error("Element " + id + " no longer exists");
    if (!found) throw std::runtime_error("Could not find element " + id);
    // The key is the id as the caller wrote it. "ab-12" and "ab-12:Transform" therefore become two
    // entries for one transform.
    cache[id] = *found;
    return *found;
}

std::optional<ElementRef> On(rt::GameObject& object, std::string_view componentPart) {
    if (componentPart == "Transform") return ElementRef::TransformOf(object);
    // The type name must match exactly and base classes aren't considered, unlike in reflection.
    // Destroyed components still in the list are skipped.
    for (const auto& c : object.components())
        if (!c->isDestroyed() && c->typeName() == componentPart) return ElementRef::Of(*c);
    return std::nullopt;
}

size_t CacheSize() { return Cache().size(); }

void Reset() { Cache().clear(); }

}  // namespace Elements

// The component forms of the base class: a transform id resolves to no component.
std::string JobRequest::ConstructElementId(rt::Component& component) {
    return Elements::ConstructId(ElementRef::Of(component));
}

void JobRequest::RegisterElement(const std::string& id, rt::Component& component) {
    Elements::Register(id, ElementRef::Of(component));
}

rt::Component& JobRequest::GetElementById(const std::string& id) {
    ElementRef e = Elements::Lookup(id);
    // A transform element's component handle is empty, so this check guards the dereference below.
    if (e.IsTransform()) throw std::runtime_error("Element " + id + " is a transform, not a component");
    return *e.component;
}

}  // namespace QTR
