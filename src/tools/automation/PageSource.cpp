// The page source: the canvas interface's objects as an XML tree for the test driver.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "runtime/render/Renderer.h"
#include "tools/automation/Element.h"
#include "tools/automation/Requests.h"
#include "tools/automation/Sticky.h"

namespace QTR::Requests {

namespace {

// --- XML names -------------------------------------------------------------------------------

bool IsNameStart(char32_t c) {
    // These are the ranges XML 1.0 allows at the start of a name. The gaps are deliberate: 0xD7
    // and 0xF7, the multiplication and division signs, are no name characters.
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
    return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// One UTF-8 character from s at i: its code point, or none (advancing one byte) when the bytes
// are no well-formed character.
std::optional<char32_t> NextChar(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length. A continuation byte or an impossible lead gives 0, and the
    // next test also refuses a character cut off by the end of the text.
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return std::nullopt;
    }
    // The lead byte's payload bits come first, then six bits from each following byte: 0xC3 0xA9
    // gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
    char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        // Only the lead byte is given up, so a good character right after it is still read: 0xC3
        // followed by "A" yields none and then "A".
        if ((b >> 6) != 0x2) {
            ++i;
            return std::nullopt;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // The smallest code point that needs each length, indexed by `len`. It refuses overlong forms
    // such as 0xC0 0x80, which decodes to 0 but needs at least 0x80; surrogates and values past
    // 0x10FFFF are refused as well.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return std::nullopt;
    }
    i += len;
    return c;
}

bool IsBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// --- the tree --------------------------------------------------------------------------------

bool IsInteresting(const rt::Component& c) {
    // Tested before the type name, so a renderer is left out even if its name starts with
    // "rt.UI.".
    if (c.isDestroyed() || dynamic_cast<const rt::Renderer*>(&c)) return false;
    const std::string& type = c.fullTypeName();
    if (type == "rt.Canvas" || type == "rt.CanvasGroup") return true;
    return type.rfind("rt.UI.", 0) == 0;
}

// Compares exact type names, so a component derived from a listed type under a name of its own
// does not count.
bool Carries(const rt::GameObject& g, std::initializer_list<std::string_view> fullNames) {
    for (const auto& c : g.components())
        if (!c->isDestroyed())
            for (std::string_view n : fullNames)
                if (c->fullTypeName() == n) return true;
    return false;
}

bool HasInteresting(const rt::GameObject& g) {
    for (const auto& c : g.components())
        if (IsInteresting(*c)) return true;
    return false;
}

// Text for an attribute value: characters XML 1.0 has no room for (control characters, bytes
// that are no UTF-8) become ".", as in the element names; the rest goes out as it is.
std::string AttributeText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        std::optional<char32_t> c = NextChar(text, i);
        // Each undecodable byte becomes its own ".", because NextChar moves on by one byte. Markup
        // characters such as "&" and "<" pass here, since pugixml escapes them when the document
        // is saved.
        const bool valid = c && (*c >= 0x20 || *c == '\t' || *c == '\n' || *c == '\r') && *c != 0xFFFE && *c != 0xFFFF;
        if (valid)
            out.append(text.substr(start, i - start));
        else
            out += '.';
    }
    return out;
}

// The object or an active descendant carries an interesting component (inactive ones hide
// everything below them).
bool SubtreeInteresting(const rt::GameObject& g) {
    if (!g.activeInHierarchy()) return false;
    bool found = false;
    // The callback's assignment carries the result out of the search, which ends at the first
    // object that matches.
    g.FindFirst(false, [&](const rt::GameObject& d) { return found = HasInteresting(d); });
    return found;
}

void Describe(rt::GameObject& go, int index, pugi::xml_node parent) {
    // An object with nothing interesting writes no node but is still walked: its children then
    // hang on the nearest ancestor that was written.
    if (HasInteresting(go)) {
        const ElementRef self = ElementRef::TransformOf(go);
        const ScreenRect r = Element::ConstructScreenRect(self);
        // Cuts toward zero instead of rounding: 10.9 gives 10 and -0.5 gives 0.
        auto whole = [](float v) { return static_cast<long long>(std::trunc(v)); };
        auto sticky = go.GetComponent<Sticky>();
        pugi::xml_node node = parent.append_child(PageSource::ElementName(go.name()).c_str());
        node.append_attribute("class") = "SceneObject";
        node.append_attribute("package") = "SceneObject";
        node.append_attribute("isQTR") = "true";
        node.append_attribute("name") = AttributeText(go.name()).c_str();
        node.append_attribute("xpath") = AttributeText(Element::ConstructXPath(self)).c_str();
        node.append_attribute("index") = std::to_string(index).c_str();
        node.append_attribute("resource-id") = sticky ? sticky->Id().c_str() : "";
        node.append_attribute("enabled") = go.activeSelf() ? "true" : "false";
        node.append_attribute("displayed") = go.activeInHierarchy() ? "true" : "false";
        // The second pair is width and height, not the far corner: a 100 by 50 area at 10,20 reads
        // "[10,20][100,50]".
        node.append_attribute("bounds") =
            fmt::format("[{},{}][{},{}]", whole(r.x), whole(r.y), whole(r.width), whole(r.height)).c_str();
        node.append_attribute("clickable") =
            Carries(go, {"rt.UI.Button", "rt.UI.InputField", "rt.UI.Toggle"}) ? "true" : "false";
        node.append_attribute("checkable") = Carries(go, {"rt.UI.Toggle"}) ? "true" : "false";
        // `parent` is this call's own copy of the handle, so the change reaches the children below
        // but not the caller's next sibling.
        parent = node;
    }
    for (size_t i = 0; i < go.childCount(); ++i) {
        rt::Ref<rt::GameObject> child = go.GetChild(i);
        // The index is the place among all children, including those skipped here, so siblings in
        // the XML may read 0 and 2. Inactive objects are left out with their whole subtree.
        if (child && SubtreeInteresting(*child)) Describe(*child, static_cast<int>(i), parent);
    }
}

}  // namespace

std::string PageSource::ElementName(std::string_view objectName) {
    std::string out;
    bool first = true, prefix = false;
    for (size_t i = 0; i < objectName.size();) {
        const size_t start = i;
        std::optional<char32_t> c = NextChar(objectName, i);
        // Of the blanks, only 0x1680 would pass IsNameChar; the separate blank test is what turns
        // it into ".". "Button (1)" becomes "Button..1.", so different objects can share an
        // element name and the "name" attribute keeps the original apart.
        const bool valid = c && !IsBlank(*c) && *c != '(' && *c != ')' && IsNameChar(*c);
        // Decided on the original first character: "7up" becomes "_7up", and a leading blank gives
        // "_." because "." may not start a name either.
        if (first) prefix = !(valid && IsNameStart(*c));
        first = false;
        if (valid)
            out.append(objectName.substr(start, i - start));
        else
            out += '.';
    }
    // An empty object name still needs an element name and becomes "_".
    return prefix || out.empty() ? "_" + out : out;
}

std::optional<JobResponse> PageSource::Process() {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("hierarchy");
    // Counts the active roots only, including one that writes no node of its own.
    int index = 0;
    for (const auto& top : rt::AllRootObjects())
        if (top && top->activeInHierarchy()) Describe(*top, index++, root);
    std::ostringstream text;
    // Raw format adds no indentation or line breaks, and without the declaration the answer starts
    // directly at the "hierarchy" element.
    doc.save(text, "", pugi::format_raw | pugi::format_no_declaration);
    return Responses::StringResponse(text.str());
}

}  // namespace QTR::Requests
