/*
 * Reads the scene list from JSON and writes it back. Get loads the text and passes it to Parse,
 * which works in two stages: syntax first, then shape. A failure in either is logged and gives no
 * list at all, so callers do not see a half-read one.
 */
#include "ui/SceneGraph.h"

#include <nlohmann/json.hpp>

#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"

namespace VHCommon {
namespace {
const char* kError = "SceneGraph JsonDeserializationException : ";

// Line and column (1-based) of a byte offset.
void LineCol(std::string_view text, size_t byte, size_t& line, size_t& col) {
    line = 1;
    col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
}

std::vector<std::string> Strings(const nlohmann::json& obj, const char* key) {
    std::vector<std::string> out;
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return out;
    // Thrown as the library's own exception type so that the handler in Parse catches it together
    // with the errors of get.
    if (!it->is_array()) throw nlohmann::json::type_error::create(302, std::string(key) + " is not an array", nullptr);
    for (const auto& s : *it) out.push_back(s.get<std::string>());  // a wrong type throws
    return out;
}
}  // namespace

std::optional<SceneGraph> SceneGraph::Parse(std::string_view text) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        size_t line = 0, col = 0;
        // The library counts the error byte from 1 and LineCol takes an offset from 0, hence the
        // step back; 0 is left alone because an unsigned value would wrap round.
        LineCol(text, e.byte > 0 ? e.byte - 1 : 0, line, col);
        rt::Log::Error(std::string(kError) + e.what() + " on Line:" + std::to_string(line) + "  Col:" +
                       std::to_string(col));
        return std::nullopt;
    }
    try {
        // The shape checks throw inside this block so that they share the handler below with wrong
        // value types.
        if (!json.is_object()) throw nlohmann::json::type_error::create(302, "the scene list is not an object", nullptr);
        SceneGraph g;
        auto list = json.find("uScenes");
        if (list != json.end() && !list->is_null()) {
            if (!list->is_array()) throw nlohmann::json::type_error::create(302, "uScenes is not an array", nullptr);
            for (const auto& e : *list) {
                if (!e.is_object()) throw nlohmann::json::type_error::create(302, "an engine scene is not an object", nullptr);
                EngineScene s;
                // A missing or null name leaves the name empty, while a value of another type
                // throws and rejects the whole list.
                if (auto n = e.find("name"); n != e.end() && !n->is_null()) s.name = n->get<std::string>();
                s.scenes = Strings(e, "scenes");
                s.popups = Strings(e, "popups");
                g.uScenes.push_back(std::move(s));
            }
        }
        return g;
    } catch (const nlohmann::json::exception& e) {
        // The parsed values carry no text position, so the line and column are written as 0.
        rt::Log::Error(std::string(kError) + e.what() + " on Line:0  Col:0");
        return std::nullopt;
    }
}

std::optional<SceneGraph> SceneGraph::Get() {
    auto text = rt::Resources::LoadText("SceneGraph");
    if (!text) {
        rt::Log::Error("SceneGraph.txt is not exist");
        return std::nullopt;
    }
    return Parse(*text);
}

std::string SceneGraph::ToJson() const {
    // The ordered kind writes members as they are added: name, scenes, popups. The plain kind
    // would sort them by key.
    nlohmann::ordered_json root;
    // Made an array up front, so an empty list is written as [] instead of being left out.
    root["uScenes"] = nlohmann::ordered_json::array();
    for (const auto& s : uScenes) {
        nlohmann::ordered_json e;
        e["name"] = s.name;
        e["scenes"] = s.scenes;
        e["popups"] = s.popups;
        root["uScenes"].push_back(std::move(e));
    }
    return root.dump();
}

}  // namespace VHCommon
