/*
 * Derives a template name from a type name, then instantiates that template without a parent, at
 * the origin and unrotated.
 */
#include "ui/Widget.h"

std::string Widget::TemplateName(const std::string& typeName) {
    std::string name = typeName;
    // Erases the seven letters of each match, so "PopupHandler" becomes "Popup".
    for (size_t at = name.find("Handler"); at != std::string::npos; at = name.find("Handler", at))
        name.erase(at, 7);
    return name;
}

rt::Ref<rt::GameObject> Widget::Instantiate(const std::string& name) {
    const std::string path = "widgets/" + name;
    if (!resourceCache.count(name)) {
        if (!rt::Templates::Has(path)) {
            rt::Log::Error("Widget.Create : no widget template " + path);
            return {};
        }
        // Only names that were found are remembered, sparing later calls the registry check.
        resourceCache.insert(name);
    }
    auto go = rt::Templates::Instantiate(path);
    if (!go) return {};
    go->SetParent({}, false);
    go->transform().SetPosition({0, 0, 0});
    go->transform().SetRotation(rt::Quat::Identity());
    return go;
}
