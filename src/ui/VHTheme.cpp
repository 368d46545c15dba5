/*
 * Holds one lazily created settings object and passes its current theme name to the registered
 * components. Loading parses the JSON first and then runs OnEnable, since the fallback name comes
 * from the parsed list. SetThemeName stores the name before Change walks the registry, so a
 * component registering during that walk gets the new theme too. GetCollection is a separate
 * lookup that swaps a collection for its counterpart in another theme.
 */
#include "ui/VHTheme.h"

#include <algorithm>

#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "ui/VHThemeBase.h"

namespace {
std::unique_ptr<VHTheme>& Slot() {
    static std::unique_ptr<VHTheme> s;
    return s;
}
}  // namespace

std::unique_ptr<VHTheme> VHTheme::FromJson(const nlohmann::ordered_json& json) {
    auto t = std::make_unique<VHTheme>();
    if (!json.is_object()) return t;
    if (auto it = json.find("currentThemeName"); it != json.end() && it->is_string()) {
        t->currentThemeName = it->get<std::string>();
        t->hasCurrentThemeName = true;
    }
    if (auto it = json.find("themeInfos"); it != json.end() && it->is_array()) {
        t->hasThemeInfos = true;
        for (const auto& info : *it) {
            if (!info.is_object()) continue;
            ThemeInfo ti;
            if (auto n = info.find("themeName"); n != info.end() && n->is_string()) ti.themeName = n->get<std::string>();
            // A name that is not a string still takes a slot, as null, because themes are paired
            // by index: in ["A", 5, "C"], C stays at index 2.
            if (auto c = info.find("collections"); c != info.end() && c->is_array())
                for (const auto& name : *c)
                    ti.collections.push_back(name.is_string() ? rt::SpriteCollection::Load(name.get<std::string>())
                                                              : nullptr);
            t->themeInfos.push_back(std::move(ti));
        }
    }
    return t;
}

VHTheme& VHTheme::Instance() {
    auto& s = Slot();
    if (!s) {
        auto json = rt::Resources::LoadSettings(themeSettingsAssetName);
        s = FromJson(json);
        s->OnEnable();
    }
    return *s;
}

void VHTheme::SetInstance(std::unique_ptr<VHTheme> theme) {
    Slot() = std::move(theme);
    if (Slot()) Slot()->OnEnable();
}

void VHTheme::OnEnable() {
    // The flag, not the text, decides the fallback, so a name given in the settings is kept even
    // when no listed theme has it.
    if (!hasCurrentThemeName && !themeInfos.empty()) {
        currentThemeName = themeInfos.front().themeName;
        hasCurrentThemeName = true;
    }
}

void VHTheme::SetThemeName(const std::string& name) {
    // Setting the current name again does nothing; call Change directly to re-apply it. Change
    // itself leaves currentThemeName as it was.
    if (hasCurrentThemeName && name == currentThemeName) return;
    currentThemeName = name;
    hasCurrentThemeName = true;
    Change(name);
}

void VHTheme::Change(const std::string& themeName) {
    // A theme may show objects whose components then register: walk a copy.
    const auto items = themeItems;
    for (const auto& item : items)
        if (item) item->Change(themeName);
}

void VHTheme::Register(VHThemeBase& component) {
    const rt::Ref<VHThemeBase> ref = rt::RefOf(&component);
    themeItems.erase(std::remove_if(themeItems.begin(), themeItems.end(), [](const auto& r) { return !r; }),
                     themeItems.end());
    if (std::find(themeItems.begin(), themeItems.end(), ref) == themeItems.end()) themeItems.push_back(ref);
    // This runs for a component already in the list too, so registering again brings it up to date
    // without adding a duplicate.
    if (!currentThemeName.empty()) component.Change(currentThemeName);
}

void VHTheme::Unregister(VHThemeBase& component) {
    const VHThemeBase* p = &component;
    themeItems.erase(std::remove_if(themeItems.begin(), themeItems.end(),
                                    [p](const auto& r) { return !r || r.get() == p; }),
                     themeItems.end());
}

bool VHTheme::ContainsTheme(std::string_view name) const {
    return std::any_of(themeInfos.begin(), themeInfos.end(), [&](const ThemeInfo& t) { return t.themeName == name; });
}

std::shared_ptr<rt::SpriteCollection> VHTheme::GetCollection(
    std::string_view themeName, const std::shared_ptr<rt::SpriteCollection>& current) const {
    if (!hasThemeInfos) {
        rt::Log::Warning("Can't find theme item.");
        return current;
    }
    for (const ThemeInfo& info : themeInfos) {
        for (size_t i = 0; i < info.collections.size(); ++i) {
            // Matching is by pointer identity, and the first match in any theme fixes the index.
            // If current is entry 1 of Day and Night is asked for, the result is entry 1 of Night.
            // An unknown theme name gives current back without a warning.
            if (info.collections[i] != current) continue;
            auto target = std::find_if(themeInfos.begin(), themeInfos.end(),
                                       [&](const ThemeInfo& t) { return t.themeName == themeName; });
            if (target == themeInfos.end()) return current;
            // A theme listing fewer collections has no pair at this index.
            if (i >= target->collections.size()) {
                rt::Log::Warning("Can't find pair theme collection.");
                return current;
            }
            return target->collections[i];
        }
    }
    rt::Log::Warning("Can't find pair theme collection.");
    return current;
}
