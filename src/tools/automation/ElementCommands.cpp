// The element commands: finding elements, reading their facts and texts, and pointer events.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "runtime/canvas/Text.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Time.h"
#include "tools/automation/CommandKit.h"
#include "tools/automation/Requests.h"
#include "ui/GlimUIItem.h"

namespace QTR {

namespace Kit {

// A missing id and an id that doesn't resolve both end in an exception, so commands can use the
// result at once without testing it.
ElementRef RequestElement(const JobRequest& request) {
    std::optional<std::string> id = request.Text("elementId");
    if (!id) throw std::runtime_error("No elementId given");
    return Elements::Lookup(*id);
}

// A canvas text takes precedence when the object has both kinds. The lambdas keep handles rather
// than references and test them on each call: after the widget is destroyed, get returns an empty
// string and set does nothing.
std::optional<TextSlot> TextWidget(rt::GameObject& object) {
    if (auto text = object.GetComponent<rt::Text>())
        return TextSlot{[text] { return text ? text->text() : std::string(); },
                        [text](std::string t) {
                            if (text) text->SetText(std::move(t));
                        }};
    if (auto mesh = object.GetComponent<rt::TextMesh>())
        return TextSlot{[mesh] { return mesh ? mesh->text() : std::string(); },
                        [mesh](std::string t) {
                            if (mesh) mesh->SetText(std::move(t));
                        }};
    return std::nullopt;
}

rt::PointerEventData Pointer(float x, float y, bool withPress) {
    rt::PointerEventData e;
    e.pointerId = -1;
    e.position = {x, y};
    // The press position is filled only on request and then equals the current position, so the
    // event shows no movement since the press. Otherwise it keeps its default.
    if (withPress) e.pressPosition = e.position;
    return e;
}

}  // namespace Kit

namespace Requests {

namespace {

// Turns the optional slot into an exception that names the object by its path, without a component
// suffix.
Kit::TextSlot RequireText(const ElementRef& e) {
    std::optional<Kit::TextSlot> slot = Kit::TextWidget(e.Object());
    if (!slot)
        throw std::runtime_error("No text widget on " + Element::ConstructXPath(ElementRef::TransformOf(e.Object())));
    return *slot;
}

// Cuts towards zero instead of rounding: 12.9 gives "12" and -3.7 gives "-3". Going through an
// integer also makes -0.5 a plain "0".
std::string Whole(float v) { return std::to_string(static_cast<long long>(std::trunc(v))); }

Json ElementObject(const std::string& id) {
    Json j = Json::object();
    j["ELEMENT"] = id;
    return j;
}

// The first loaded object, active or not, for which pred holds.
rt::Ref<rt::GameObject> FindAny(const std::function<bool(const rt::GameObject&)>& pred) {
    return rt::FindFirstInScenes(true, pred);
}

// Separates a mistyped class name, which throws here, from a known class that has no components at
// the moment, which gives an empty list in ComponentsOf.
const rt::TypeInfo& ComponentClass(const std::string& name) {
    const rt::TypeInfo* t = rt::Classes::Find(name);
    if (!t || !t->isComponent) throw std::runtime_error("FindElement - no component class named " + name);
    return *t;
}

// Every component of that class on the active objects, in scene order.
std::vector<rt::Ref<rt::Component>> ComponentsOf(const rt::TypeInfo& type) {
    // IsA also accepts subclasses, so asking for a base class collects the derived components too.
    std::vector<rt::Ref<rt::Component>> out;
    for (const auto& root : rt::AllRootObjects()) {
        if (!root) continue;
        root->Walk(false, [&](const rt::GameObject& g) {
            for (const auto& c : g.components())
                if (!c->isDestroyed() && c->type().IsA(type)) out.emplace_back(c);
        });
    }
    return out;
}

// Resolves the selector to an object first and then to one of its components, except for "class
// name", which goes straight to a component. All successful paths meet at the end, where the
// element gets its id, enters the cache and is returned.
std::optional<JobResponse> FindOne(const std::string& strategy, const std::string& selector) {
    const std::optional<std::string> objectPart = ElementId::ObjectPart(selector);
    // "Play:Text" searches for the object Play and takes its Text; "Play" alone takes the
    // transform.
    const std::string componentPart = ElementId::ComponentPart(selector);
    std::optional<ElementRef> element;
    if (strategy == "class name") {
        // The class already determines the component, so a second component name after a colon
        // would be ambiguous.
        if (ElementId::HasComponentPart(selector))
            throw std::runtime_error("Find strategy type class name cannot have component part: " + selector);
        if (objectPart) {
            auto found = ComponentsOf(ComponentClass(*objectPart));
            if (!found.empty()) element = ElementRef::Of(*found.front());
        }
    } else {
        rt::Ref<rt::GameObject> object;
        if (strategy == "name") {
            if (objectPart) object = FindAny([&](const rt::GameObject& g) { return g.name() == *objectPart; });
            if (object) rt::Log::Info(object->name());
        } else if (strategy == "id") {
            // Lookup throws by itself on an unknown id. Only the object is kept from its answer,
            // and the component part decides again: the bare instance id of a component has no
            // colon, so it leads to the transform of that component's object.
            if (objectPart) object = Elements::Lookup(*objectPart).object;
        } else if (strategy == "tag name") {
            if (objectPart) object = FindAny([&](const rt::GameObject& g) { return g.tag() == *objectPart; });
        } else if (strategy == "xpath") {
            if (objectPart) object = rt::GameObject::Find(*objectPart);
        } else {
            throw std::runtime_error("Find strategy type unsupported: " + strategy);
        }
        // An object without the requested component leaves element empty and ends in the same
        // error as an object that wasn't found.
        if (object) element = Elements::On(*object, componentPart);
    }
    if (!element)
        throw std::runtime_error("Could not find <" + componentPart + "> on <" + objectPart.value_or("") + ">");
    // The id returned is built anew and may differ from the selector. Registering it lets the
    // driver's next command find the element in the cache without a search of the scenes.
    const std::string id = Elements::ConstructId(*element);
    Elements::Register(id, *element);
    return Responses::JSONResponse(ElementObject(id));
}

// Lists whole objects: each entry is a transform's id, whatever the strategy. No match gives an
// empty array, where FindOne would throw. The ids aren't put in the cache here, so the first
// command that uses one goes through the search in Lookup.
std::optional<JobResponse> FindMany(const std::string& strategy, const std::string& selector) {
    if (selector.find(':') != std::string::npos)
        throw std::runtime_error("FindElement - Multiple strategy does not currently support component selection");
    const std::optional<std::string> objectPart = ElementId::ObjectPart(selector);
    Json list = Json::array();
    auto add = [&](rt::GameObject& g) {
        list.push_back(ElementObject(Elements::ConstructId(ElementRef::TransformOf(g))));
    };
    if (strategy == "name" || strategy == "tag name") {
        const bool byName = strategy == "name";
        if (objectPart)
            for (const auto& root : rt::AllRootObjects()) {
                if (!root) continue;
                // This walk includes inactive objects, while the class search below covers active
                // ones only.
                root->WalkMutable(true, [&](rt::GameObject& g) {
                    if ((byName ? g.name() : g.tag()) == *objectPart) add(g);
                });
            }
    } else if (strategy == "class name") {
        // Entries follow the components, so an object carrying two components of the class appears
        // twice.
        if (objectPart)
            for (const auto& c : ComponentsOf(ComponentClass(*objectPart))) add(c->gameObject());
    } else if (strategy == "id") {
        throw std::runtime_error("FindElement - You cannot find multiple of the same id");
    } else if (strategy == "xpath") {
        throw std::runtime_error("FindElement - Do not currently support xpath");
    } else {
        throw std::runtime_error("Find strategy type unsupported: " + strategy);
    }
    return Responses::JSONResponse(std::move(list));
}

}  // namespace

// Missing parameters become empty strings. An empty strategy matches none of the known ones and
// ends in the "unsupported" error, so it needs no check here.
std::optional<JobResponse> FindElement::Process() {
    const std::string strategy = Text("strategy").value_or("");
    const std::string selector = Text("selector").value_or("");
    return Flag("multiple") ? FindMany(strategy, selector) : FindOne(strategy, selector);
}

std::optional<JobResponse> GetElementAttribute::Process() {
    const ElementRef e = Kit::RequestElement(*this);
    const std::string attribute = Text("attribute").value_or("");
    if (attribute == "name") return Responses::StringResponse(Element::GetName(e));
    if (attribute == "className") return Responses::StringResponse(Element::GetClassName(e));
    // Attribute values are lower-case "true" and "false", not the capitalised form that reflection
    // returns.
    auto flag = [](bool on) { return Responses::StringResponse(on ? "true" : "false"); };
    if (attribute == "displayed") return flag(Element::DetermineDisplayed(e));
    if (attribute == "enabled") return flag(Element::GetEnabled(e));
    if (attribute == "selected") return flag(Element::GetSelected(e));
    throw std::runtime_error("Unsupported element request");
}

// Reports the top-left corner of the rectangle, measured from the top-left of the screen.
// Coordinates are sent as strings of whole pixels, and z is fixed because the rectangle is flat.
std::optional<JobResponse> GetElementLocation::Process() {
    const ScreenRect r = Element::ConstructScreenRect(Kit::RequestElement(*this));
    Json j = Json::object();
    j["x"] = Whole(r.x);
    j["y"] = Whole(r.y);
    j["z"] = "0";
    return Responses::JSONResponse(std::move(j));
}

std::optional<JobResponse> GetElementSize::Process() {
    // Width and height are cut separately from the position, so x plus width can fall a pixel
    // short of the true right edge: 10.6 and 20.6 give 10 and 20, though the edge lies at 31.2.
    const ScreenRect r = Element::ConstructScreenRect(Kit::RequestElement(*this));
    Json j = Json::object();
    j["width"] = Whole(r.width);
    j["height"] = Whole(r.height);
    j["depth"] = "0";
    return Responses::JSONResponse(std::move(j));
}

std::optional<JobResponse> GetElementText::Process() {
    return Responses::StringResponse(RequireText(Kit::RequestElement(*this)).get());
}

std::optional<JobResponse> SetElementText::Process() {
    Kit::TextSlot slot = RequireText(Kit::RequestElement(*this));
    const std::string text = Text("text").value_or("");
    // Without "replace" the new text is appended: "ab" followed by "c" becomes "abc". With
    // "replace" and no text given, the widget is emptied.
    slot.set(Flag("replace") ? text : slot.get() + text);
    return Responses::StringResponse();
}

std::optional<JobResponse> ClearElementText::Process() {
    RequireText(Kit::RequestElement(*this)).set("");
    return Responses::StringResponse();
}

std::optional<JobResponse> ElementReflection::Process() {
    // The element is resolved before the type is examined, so a bad id is reported ahead of an
    // unsupported type. A name that isn't readable still produces a normal response carrying an
    // explanation.
    const ElementRef e = Kit::RequestElement(*this);
    const std::string type = Text("type").value_or("");
    const std::string name = Text("name").value_or("");
    if (type == "property") return Responses::StringResponse(Element::ReflectProperty(e, name));
    if (type == "method0") return Responses::StringResponse(Element::ReflectMethod0(e, name));
    throw std::runtime_error("Unsupported element request");
}

std::optional<JobResponse> ClickElement::Process() {
    const ElementRef e = Kit::RequestElement(*this);
    // One event object is shared by all click handlers on the element, so a change made by one is
    // visible to the next.
    rt::PointerEventData data = Kit::Pointer(Number("x"), Number("y"), true);
    // One click drives both kinds of button: the canvas's and the world-space touch items.
    Kit::Deliver<rt::IPointerClickHandler>(e.Object(), [&](rt::IPointerClickHandler& h) { h.OnPointerClick(data); });
    // A click handler may have destroyed the element, for instance by closing its popup, so the
    // handle is tested again before the object is used for the second kind of button.
    if (e.Alive())
        if (auto item = e.Object().GetComponent<GlimUIItem>()) item->SimulateClick();
    return Responses::StringResponse();
}

// A tap at screen coordinates would need a hit test of the interface; the command is accepted
// and reaches nothing, as drivers expect of it.
std::optional<JobResponse> ComplexTapElement::Process() { return Responses::StringResponse(); }

std::optional<JobResponse> TouchDownElement::Process() {
    const ElementRef e = Kit::RequestElement(*this);
    rt::PointerEventData data = Kit::Pointer(Number("x"), Number("y"), false);
    // The number of handlers reached is ignored: an object that handles no press still gets a
    // success response. The release command behaves the same way.
    Kit::Deliver<rt::IPointerDownHandler>(e.Object(), [&](rt::IPointerDownHandler& h) { h.OnPointerDown(data); });
    return Responses::StringResponse();
}

std::optional<JobResponse> TouchUpElement::Process() {
    const ElementRef e = Kit::RequestElement(*this);
    rt::PointerEventData data = Kit::Pointer(Number("x"), Number("y"), false);
    Kit::Deliver<rt::IPointerUpHandler>(e.Object(), [&](rt::IPointerUpHandler& h) { h.OnPointerUp(data); });
    return Responses::StringResponse();
}

// The canvas's move event is a navigation event that no widget of the runtime handles; the
// element is still looked up, so a bad id fails as with every element command.
std::optional<JobResponse> TouchMoveElement::Process() {
    Kit::RequestElement(*this);
    return Responses::StringResponse();
}

// The stage is derived from m_endTime alone, with 0 meaning that no press has begun. With an end
// time of 12.5 the press is still held at 12.4 and is due for release at exactly 12.5.
TouchLongClickElement::EState TouchLongClickElement::State() const {
    if (m_endTime == 0) return EState::STAGE_1;
    return m_endTime > rt::Time::time() ? EState::STAGE_2 : EState::STAGE_3;
}

// One long click spans several calls on the same request object, with the press times kept in its
// members. An empty result means the click isn't finished and Process has to be called again; a
// response ends it. The element is looked up on every call, so one that can no longer be found
// while held makes the command fail instead of being released.
std::optional<JobResponse> TouchLongClickElement::Process() {
    const ElementRef e = Kit::RequestElement(*this);
    switch (State()) {
        case EState::STAGE_1: {
            m_startTime = rt::Time::time();
            // A driver's long press lasts seconds; a minute at most keeps a huge or negative
            // duration from holding the queue for good.
            m_endTime = m_startTime + std::clamp(Number("duration"), 0.0f, kMaxLongClickSeconds);
            // An end time of 0 would read as "not pressed": keep it past the start.
            if (m_endTime == 0) m_endTime = -1;
            rt::PointerEventData data = Kit::Pointer(Number("x"), Number("y"), true);
            Kit::Deliver<rt::IPointerDownHandler>(e.Object(),
                                                  [&](rt::IPointerDownHandler& h) { h.OnPointerDown(data); });
            // Even a duration of 0 returns here first, so the release comes in a later call and
            // never together with the press.
            return std::nullopt;
        }
        case EState::STAGE_2: return std::nullopt;
        case EState::STAGE_3: break;
    }
    // Cleared before the release is delivered, so the request is back in its first stage even if a
    // handler throws.
    m_startTime = m_endTime = 0;
    // The release repeats the requested coordinates as both current and press position, so
    // handlers see a press that didn't move.
    rt::PointerEventData data = Kit::Pointer(Number("x"), Number("y"), true);
    Kit::Deliver<rt::IPointerUpHandler>(e.Object(), [&](rt::IPointerUpHandler& h) { h.OnPointerUp(data); });
    return Responses::StringResponse();
}

}  // namespace Requests

}  // namespace QTR
