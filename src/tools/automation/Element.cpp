/*
 * Implements what the automation can say about an element: its handle, the splitting of its id,
 * its path, its screen rectangle and a fixed set of readable values. An ElementRef points either
 * at a component or, through its flag, at the object's transform, and most functions here branch
 * on that difference first. ConstructScreenRect does the geometry, and DetermineDisplayed builds
 * on its result. Reflection requests go through Reflect, which searches a static table and answers
 * with text even when nothing matches. Apart from Alive, the functions that take a handle expect a
 * living one, so callers check or look it up beforehand.
 */
#include "tools/automation/Element.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <fmt/format.h>

#include "runtime/canvas/Canvas.h"
#include "runtime/canvas/RectTransform.h"
#include "runtime/canvas/Text.h"
#include "runtime/canvas/Toggle.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Screen.h"
#include "runtime/render/TextMesh.h"
#include "ui/GlimUIItem.h"

namespace QTR {

// Capitalised for reflected values; the GetElementAttribute command writes its own lower-case
// words instead.
std::string BoolText(bool value) { return value ? "True" : "False"; }

// --- ElementRef ------------------------------------------------------------------------------

ElementRef ElementRef::Of(rt::Component& component) {
    // The object handle is taken from the component itself, so the two always belong together.
    // transform_ stays false.
    ElementRef e;
    e.object = component.gameObjectRef();
    e.component = rt::RefOf(component);
    return e;
}

// The flag marks a transform, not the empty component handle. A default-constructed ElementRef has
// neither an object nor the flag and therefore reads as dead.
ElementRef ElementRef::TransformOf(rt::GameObject& object) {
    ElementRef e;
    e.object = rt::RefOf(object);
    e.transform_ = true;
    return e;
}

// A component element needs both handles alive: a component destroyed on a surviving object makes
// its element dead, while the transform element of that object lives on.
bool ElementRef::Alive() const {
    if (!object || object->isDestroyed()) return false;
    return transform_ || (component && !component->isDestroyed());
}

std::string ElementRef::TypeName() const { return transform_ ? "Transform" : component->typeName(); }

std::string ElementRef::FullTypeName() const { return transform_ ? "rt.Transform" : component->fullTypeName(); }

// --- ids -------------------------------------------------------------------------------------

namespace ElementId {

// For "::Menu:Text" start is 2 and end is 6, which gives "Menu". An empty id, or one made of
// colons alone, gives nothing.
std::optional<std::string> ObjectPart(std::string_view id) {
    const size_t start = id.find_first_not_of(':');
    if (start == std::string_view::npos) return std::nullopt;
    const size_t end = id.find(':', start);
    return std::string(id.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string ComponentPart(std::string_view id) {
    if (id.find(':') == std::string_view::npos) return "Transform";
    // Scans backwards, so the last usable colon wins. "Menu:Text[2]" yields "Text", the bracket
    // cutting off the index. A colon at the very end or directly before a bracket is passed over,
    // so "Menu:" and "Menu:[0]" leave the loop without a result. The i-- > 0 form keeps the
    // unsigned index from wrapping.
    for (size_t i = id.size(); i-- > 0;) {
        if (id[i] != ':' || i + 1 >= id.size() || id[i + 1] == '[') continue;
        std::string_view rest = id.substr(i + 1);
        return std::string(rest.substr(0, rest.find('[')));
    }
    // Reached when no colon introduces a type name: "Menu:" gives "Menu", the object part standing
    // in for the component's type. An id of colons alone gives an empty string.
    return ObjectPart(id).value_or(std::string());
}

bool HasComponentPart(std::string_view id) { return id.find(':') != std::string_view::npos; }

bool IsSticky(std::string_view id) { return id.find('-') != std::string_view::npos; }

}  // namespace ElementId

// --- facts -----------------------------------------------------------------------------------

namespace {

// The camera that draws a world-space object: the deepest enabled one whose culling mask has
// the object's layer and whose render root, when it has one, holds the object.
rt::Ref<rt::Camera> DrawingCamera(const rt::GameObject& go) {
    // The list is walked from its end, so of several cameras that fit, the one listed last is
    // taken.
    std::vector<rt::Ref<rt::Camera>> cams = rt::Camera::allCameras();
    for (auto it = cams.rbegin(); it != cams.rend(); ++it) {
        const rt::Ref<rt::Camera>& cam = *it;
        // The mask holds one bit per layer: an object on layer 5 needs bit value 32 to be set.
        if (!cam || !(cam->cullingMask() & (1 << go.layer()))) continue;
        if (!cam->Sees(go)) continue;
        return cam;
    }
    return {};
}

// Without a camera the point comes back unchanged, still in world units.
rt::Vec3 Project(const rt::Ref<rt::Camera>& cam, rt::Vec3 p) { return cam ? cam->WorldToScreenPoint(p) : p; }

}  // namespace

// Parents are collected from the object outwards and then read in reverse. A Text on Button under
// Menu gives "/Menu/Button:Text", and its transform gives "/Menu/Button". A component whose type
// name equals the object's name leaves just the colon at the end, which still tells it apart from
// the transform.
std::string Element::ConstructXPath(const ElementRef& element) {
    std::vector<const rt::GameObject*> chain;
    for (const rt::GameObject* g = &element.Object(); g; g = g->parentPtr()) chain.push_back(g);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += "/" + (*it)->name();
    if (!element.IsTransform()) {
        path += ":";
        if (element.TypeName() != element.Object().name()) path += element.TypeName();
    }
    return path;
}

// Both branches produce two corners with y pointing up; the flip to the driver's downward y
// happens once, at the end. Keep new branches in the same form.
ScreenRect Element::ConstructScreenRect(const ElementRef& element) {
    const rt::GameObject& go = element.Object();
    rt::Vec3 topLeft, bottomRight;  // screen pixels, y up
    if (auto rect = go.GetComponent<rt::RectTransform>()) {
        // Index 1 is read as the top-left corner and index 3 as the bottom-right one, the opposite
        // ends of one diagonal.
        const auto corners = rect->GetWorldCorners();
        topLeft = corners[1];
        bottomRight = corners[3];
        if (auto canvas = rt::Canvas::Find(go)) {
            // For a nested canvas the root canvas decides the mode and the camera, and the canvas
            // found is asked only when it reports no root.
            const rt::Canvas* root = canvas->rootCanvas();
            const rt::RenderMode mode = root ? root->renderMode() : canvas->renderMode();
            rt::Ref<rt::Camera> cam = root ? root->worldCamera() : canvas->worldCamera();
            if (mode == rt::RenderMode::WorldSpace && !cam) cam = rt::Camera::main();
            // Overlay corners are already screen pixels and must not be projected again. A canvas
            // of another mode that ends up without a camera keeps its corners as they are too.
            if (mode != rt::RenderMode::ScreenSpaceOverlay && cam) {
                topLeft = cam->WorldToScreenPoint(topLeft);
                bottomRight = cam->WorldToScreenPoint(bottomRight);
            }
        }
    } else {
        // World-space pictures and texts go through the camera that draws them, so that the
        // driver gets pixels like everywhere else; the box is taken corner to corner.
        rt::Vec3 a = go.transform().position(), b = a;
        // An object without a renderer keeps a and b at its position, so its rectangle has no
        // width or height.
        if (auto r = go.GetComponent<rt::Renderer>()) {
            const rt::Bounds bounds = r->bounds();
            a = bounds.min();
            b = bounds.max();
        }
        const rt::Ref<rt::Camera> cam = DrawingCamera(go);
        a = Project(cam, a);
        b = Project(cam, b);
        // Projection can swap which corner is left or upper, so the box is sorted again. From a =
        // (300, 200) and b = (100, 400) come topLeft (100, 400) and bottomRight (300, 200).
        topLeft = {std::min(a.x, b.x), std::max(a.y, b.y), 0};
        bottomRight = {std::max(a.x, b.x), std::min(a.y, b.y), 0};
    }
    // On a screen 1080 high, a top at 1000 and a bottom at 900 become y1 = 80 and y2 = 180, hence
    // a height of 100.
    const float h = static_cast<float>(rt::Screen::height());
    const float y1 = h - topLeft.y, y2 = h - bottomRight.y;
    return {topLeft.x, y1, bottomRight.x - topLeft.x, y2 - y1};
}

bool Element::DetermineDisplayed(const ElementRef& element) {
    // Corners computed through a camera land a rounding error off the screen's edge.
    constexpr float slack = 0.01f;
    const ScreenRect r = ConstructScreenRect(element);
    const float w = static_cast<float>(rt::Screen::width()), h = static_cast<float>(rt::Screen::height());
    // The whole rectangle must fit: a left edge at -0.005 passes within the slack, one at -1 does
    // not, even if the rest is visible. An empty rectangle on the screen passes as well.
    const bool onScreen = r.x >= -slack && r.y >= -slack && r.x + r.width <= w + slack && r.y + r.height <= h + slack;
    return onScreen && element.Object().activeInHierarchy();
}

bool Element::GetEnabled(const ElementRef& element) {
    // The transform test comes first because a transform element has no component to query.
    // Renderers are reported as enabled without reading their own flag.
    if (element.IsTransform() || element.component.As<rt::Renderer>()) return true;
    return element.component->enabled();
}

// The runtime's canvas event system keeps no selected object, so nothing is ever selected.
bool Element::GetSelected(const ElementRef&) { return false; }

// --- reflection through an allow-list ----------------------------------------------------------

namespace {

// Rounds to two decimals, as in "(1.00, 0.50, -2.25)", so small differences are lost to the
// driver.
std::string VecText(rt::Vec3 v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }

struct Reflected {
    const char* type;  // full type name the entry serves (subclasses too); "*" for every element
    const char* name;
    bool method;  // a parameterless operation; else a property
    std::function<std::string(const ElementRef&)> read;
};

// The cast is unchecked. It holds because Reflect calls read only after Serves has matched the
// row's type against the component, so the type string in a row and the T used in its lambda must
// name the same class.
template <class T>
T& As(const ElementRef& e) {
    return static_cast<T&>(*e.component);
}

// Nothing outside these rows can be read by reflection, so exposing another value means adding
// one. Each read runs with an element that Serves accepted, which is why the Transform rows use
// the object and the component rows cast freely.
const std::vector<Reflected>& AllowList() {
    static const std::vector<Reflected> list = {
        {"*", "name", false, [](const ElementRef& e) { return e.Object().name(); }},
        {"*", "tag", false, [](const ElementRef& e) { return e.Object().tag(); }},
        {"*", "activeSelf", false, [](const ElementRef& e) { return BoolText(e.Object().activeSelf()); }},
        {"*", "activeInHierarchy", false, [](const ElementRef& e) { return BoolText(e.Object().activeInHierarchy()); }},
        {"*", "GetInstanceID", true,
         [](const ElementRef& e) {
             return std::to_string(e.IsTransform() ? e.Object().GetInstanceID() : e.component->GetInstanceID());
         }},
        {"rt.Transform", "position", false,
         [](const ElementRef& e) { return VecText(e.Object().transform().position()); }},
        {"rt.Transform", "localPosition", false,
         [](const ElementRef& e) { return VecText(e.Object().transform().localPosition()); }},
        {"rt.Transform", "childCount", false,
         [](const ElementRef& e) { return std::to_string(e.Object().childCount()); }},
        {"rt.UI.Text", "text", false, [](const ElementRef& e) { return As<rt::Text>(e).text(); }},
        {"rt.UI.Text", "fontSize", false,
         [](const ElementRef& e) { return std::to_string(As<rt::Text>(e).fontSize()); }},
        {"rt.TextMesh", "text", false, [](const ElementRef& e) { return As<rt::TextMesh>(e).text(); }},
        {"rt.UI.Toggle", "isOn", false, [](const ElementRef& e) { return BoolText(As<rt::Toggle>(e).isOn()); }},
        {"rt.UI.Toggle", "interactable", false,
         [](const ElementRef& e) { return BoolText(As<rt::Toggle>(e).interactable()); }},
        {"rt.UI.Toggle", "IsInteractable", true,
         [](const ElementRef& e) { return BoolText(As<rt::Toggle>(e).IsInteractable()); }},
        {"GlimUIItem", "IsPressed", true, [](const ElementRef& e) { return BoolText(As<GlimUIItem>(e).IsPressed()); }},
    };
    return list;
}

// A transform has no component, so its case must be settled before the type chain is read. For
// components the walk from the actual type to its bases lets a row for a base class serve its
// subclasses.
bool Serves(const Reflected& r, const ElementRef& e) {
    const std::string_view type = r.type;
    if (type == "*") return true;
    if (e.IsTransform()) return type == "rt.Transform";
    for (const rt::TypeInfo* t = &e.component->type(); t; t = t->base)
        if (t->fullName == type) return true;
    return false;
}

// The first row that matches in kind, name and type answers. Kind counts: "IsPressed" asked for as
// a property finds no row, since it is listed as an operation. A std::exception from a read
// becomes part of the returned text, so callers can't tell failure from success except by its
// wording.
std::string Reflect(const ElementRef& e, std::string_view name, bool method) {
    const char* kind = method ? "operation" : "property";
    for (const Reflected& r : AllowList()) {
        if (r.method != method || r.name != name || !Serves(r, e)) continue;
        try {
            return r.read(e);
        } catch (const std::exception& ex) {
            return fmt::format("Reading {} {} of {} failed: {}", kind, name, e.FullTypeName(), ex.what());
        }
    }
    return fmt::format("No readable {} {} on {}", kind, name, e.FullTypeName());
}

}  // namespace

std::string Element::ReflectProperty(const ElementRef& element, std::string_view name) {
    return Reflect(element, name, false);
}

std::string Element::ReflectMethod0(const ElementRef& element, std::string_view name) {
    return Reflect(element, name, true);
}

}  // namespace QTR
