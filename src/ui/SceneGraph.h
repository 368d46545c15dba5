#pragma once
// The scene list: for each engine scene of the game, the screens and popups it holds. Read
// afresh from the text resource "SceneGraph" on every Get; the automation server hands it to the
// UI-test driver as compact JSON.
//   { "uScenes": [ { "name": "Main", "scenes": ["LevelScene"], "popups": ["ReadyPopup"] } ] }
// Unknown members are ignored; an absent or null array reads as empty and is written as [].
// Text that is no JSON, or JSON of another shape, is unreadable: logged, none.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VHCommon {

class SceneGraph {
public:
    struct EngineScene {
        std::string name;
        std::vector<std::string> scenes;
        std::vector<std::string> popups;
        bool operator==(const EngineScene&) const = default;
    };
    std::vector<EngineScene> uScenes;

    static std::optional<SceneGraph> Get();
    static std::optional<SceneGraph> Parse(std::string_view text);
    std::string ToJson() const;
};

}  // namespace VHCommon
