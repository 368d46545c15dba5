#pragma once
// Themes: named looks of the interface. A themed component (VHThemeBase) lists, per theme name,
// whether its object is shown, its colour, an offset of its position and, for sprites, another
// image or collection. VHTheme is the settings object ("VHThemeSettings") listing the themes and
// the registry of every themed component; setting its ThemeName re-applies the named theme to
// all of them at once. A component registers when first enabled (getting the current theme at
// once) and leaves the registry when destroyed; a disabled component keeps receiving themes,
// which may show its object again.
//
// The settings resource (JSON):
//   { "currentThemeName": "Day",                 (optional: the first theme otherwise)
//     "themeInfos": [ { "themeName": "Day", "collections": ["UI_Day", "Icons_Day"] }, ... ] }
// The collections of the themes are paired by index.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteCollection.h"

class VHThemeBase;

struct ThemeInfo {
    std::string themeName;
    std::vector<std::shared_ptr<rt::SpriteCollection>> collections;
};

struct ThemeItem {
    virtual ~ThemeItem() = default;
    std::string themeName;
    bool enabled = true;
    rt::Color color = rt::Color::White();
    rt::Vec2 offset{};
};
struct ThemeItemColorUpDown : ThemeItem {
    rt::Color downColor = rt::Color::White();
};
struct ThemeItemSprite : ThemeItem {
    std::shared_ptr<rt::SpriteCollection> collection;
    std::string spriteName;
};

class VHTheme {
public:
    static constexpr const char* themeSettingsAssetName = "VHThemeSettings";

    // The settings instance, loaded from the resource on first use (an empty one when missing).
    static VHTheme& Instance();
    // Replaces the instance (tests, tools); none drops it so the next use loads it again.
    static void SetInstance(std::unique_ptr<VHTheme> theme);
    // Reads the settings JSON; `hasThemeInfos` false when the list is absent.
    static std::unique_ptr<VHTheme> FromJson(const nlohmann::ordered_json& json);

    const std::string& ThemeName() const { return currentThemeName; }
    void SetThemeName(const std::string& name);
    void Change(const std::string& themeName);
    void Register(VHThemeBase& component);
    void Unregister(VHThemeBase& component);
    bool ContainsTheme(std::string_view name) const;
    std::shared_ptr<rt::SpriteCollection> GetCollection(std::string_view themeName,
                                                        const std::shared_ptr<rt::SpriteCollection>& current) const;
    // The settings object has been loaded: pick the first theme when none is named.
    void OnEnable();

    std::string currentThemeName;
    bool hasCurrentThemeName = false;
    std::vector<rt::Ref<VHThemeBase>> themeItems;
    std::vector<ThemeInfo> themeInfos;
    bool hasThemeInfos = false;
};

class VHThemeHelper {
public:
    static std::string ThemeName() { return VHTheme::Instance().ThemeName(); }
    static void SetThemeName(const std::string& name) { VHTheme::Instance().SetThemeName(name); }
    static bool ContainsTheme(std::string_view name) { return VHTheme::Instance().ContainsTheme(name); }
};
