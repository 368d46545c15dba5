/*
 * Reads the message service's settings from a resource at first use and keeps them in one cached
 * record. Current fills the cache, Configure replaces it, and Reset empties it so that the next
 * Current loads again.
 */
#include "services/ControlCenterSetting.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "runtime/kernel/Resets.h"
#include "runtime/store/Resources.h"

namespace Vornhale {
namespace {

std::optional<ControlCenterSetting>& Cached() {
    static std::optional<ControlCenterSetting> settings;
    return settings;
}

}  // namespace

ControlCenterSetting ControlCenterSetting::Load() {
    ControlCenterSetting s;
    const auto j = rt::Resources::LoadSettings(kResource);
    // A result that is not an object yields the defaults, so Load has no failure to report.
    if (!j.is_object()) return s;
    if (auto it = j.find("cipherKey"); it != j.end() && it->is_string()) s.cipherKey = it->get<std::string>();
    if (auto it = j.find("messageUrl"); it != j.end() && it->is_string()) s.messageUrl = it->get<std::string>();
    // Zero and negative limits are ignored, which leaves the default of 10.
    if (auto it = j.find("timeoutSeconds"); it != j.end() && it->is_number() && it->get<double>() > 0)
        s.timeoutSeconds = it->get<double>();
    return s;
}

const ControlCenterSetting& ControlCenterSetting::Current() {
    auto& cached = Cached();
    if (!cached) cached = Load();
    // The reference points into the cache, so it must not be held across Configure or Reset.
    return *cached;
}

void ControlCenterSetting::Configure(ControlCenterSetting settings) { Cached() = std::move(settings); }

void ControlCenterSetting::Reset() { Cached().reset(); }

namespace {
[[maybe_unused]] const bool kReset = rt::Resets::Add("ControlCenterSetting", [] { ControlCenterSetting::Reset(); });
}  // namespace

}  // namespace Vornhale
