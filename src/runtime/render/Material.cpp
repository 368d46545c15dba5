/*
 * Stores colour properties as a list searched by name from the front, and keeps a process-wide
 * table of named materials. SetColor overwrites a match before it would append, so each name
 * occurs once.
 */
#include "runtime/render/Material.h"

#include <map>
#include <mutex>

namespace rt {

Material::Material(std::string name, std::string shader, bool hasMainColor)
    : name_(std::move(name)), shader_(std::move(shader)) {
    if (hasMainColor) colors_.emplace_back(kMainColor, Color::White());
}

std::shared_ptr<Material> Material::Create(std::string name) { return std::make_shared<Material>(std::move(name)); }

std::shared_ptr<Material> Material::Shared(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> table;
    // One lock covers both lookup and insertion, so two threads asking for a new name get the same
    // material.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = table.find(name);
    if (it != table.end()) return it->second;
    auto m = std::make_shared<Material>(std::string(name));
    // The key is the requested name, so a later SetName on the material does not move its table
    // entry.
    table.emplace(std::string(name), m);
    return m;
}

bool Material::HasProperty(std::string_view name) const {
    for (auto& [n, c] : colors_)
        if (n == name) return true;
    return false;
}

Color Material::GetColor(std::string_view name) const {
    for (auto& [n, c] : colors_)
        if (n == name) return c;
    return Color::Clear();
}

void Material::SetColor(std::string_view name, Color c) {
    for (auto& [n, v] : colors_)
        if (n == name) {
            v = c;
            return;
        }
    colors_.emplace_back(std::string(name), c);
}

}  // namespace rt
