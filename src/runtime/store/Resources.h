#pragma once
// Shipped resources by logical name, and object templates by name.
// A logical name is a relative path inside the resource roots, without or with its extension:
// "VHSoundSettings" finds "VHSoundSettings.json" (then ".txt", ".bytes", no extension).
// Names are confined to the roots: absolute paths, "..", backslashes and empty parts are refused.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace rt {

class GameObject;
template <class T> class Ref;

class Resources {
public:
    // Roots are searched in order; the first file found wins.
    static void SetRoots(std::vector<std::string> roots);
    static void AddRoot(std::string root);
    static const std::vector<std::string>& Roots();
    // Finds the default roots: next to an installed binary (<exe>/../share/<product folder>/
    // resources), else the product's build-tree resource folders (rt::Product).
    static void UseDefaultRoots();

    static bool IsSafeName(std::string_view name);
    static std::optional<std::string> ResolvePath(std::string_view name);  // full path, or none
    static bool Exists(std::string_view name);
    static std::optional<std::string> LoadText(std::string_view name);
    static std::optional<std::vector<uint8_t>> LoadBytes(std::string_view name);
    // Parsed JSON (ordered), or none when missing or not valid JSON (logged).
    static std::optional<nlohmann::ordered_json> LoadJson(std::string_view name);
    // A settings object: the JSON object of that name, or an empty object when missing.
    static nlohmann::ordered_json LoadSettings(std::string_view name);
};

// Object templates (prefabs): builder functions registered by name.
class Templates {
public:
    using Builder = std::function<Ref<GameObject>()>;
    static void Register(std::string name, Builder builder);
    static bool Has(std::string_view name);
    // Builds a fresh object from the template, or none when the name is unknown.
    static Ref<GameObject> Instantiate(std::string_view name);
    static std::vector<std::string> Names();
    static void Clear();  // tests
};

}  // namespace rt
