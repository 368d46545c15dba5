/*
 * Builds the links afresh on each call, starting from the defaults and replacing those for which
 * the resource holds usable text.
 */
#include "core/PlatformLinks.h"

#include <nlohmann/json.hpp>

#include "runtime/store/Resources.h"

namespace Vornhale {
namespace {

void Read(const nlohmann::ordered_json& j, const char* name, std::string& field) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_string()) return;
    // Callers append paths that begin with a slash; "host//" becomes "host", and slashes alone
    // keep the default.
    std::string v = it->get<std::string>();
    while (!v.empty() && v.back() == '/') v.pop_back();
    if (!v.empty()) field = std::move(v);
}

}  // namespace

PlatformLinks PlatformLinks::Load() {
    PlatformLinks links;
    const auto j = rt::Resources::LoadSettings(kResource);
    Read(j, "storeWebHost", links.storeWebHost);
    Read(j, "supportSite", links.supportSite);
    return links;
}

}  // namespace Vornhale
