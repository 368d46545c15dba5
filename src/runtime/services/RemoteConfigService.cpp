/*
 * Values pass through stages: Fetch copies server_ to fetched_, Activate moves fetched_ to
 * active_, and GetString reads active_ before defaults_. Each request is logged at once, but apart
 * from the Pending mark its effect happens in a delayed answer. A caller should therefore wait for
 * Fetch's callback before it calls Activate. The static service functions forward to one slot that
 * owns the current provider.
 */
#include "runtime/services/RemoteConfigService.h"

#include <iterator>

#include "runtime/services/ServiceSlot.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/kernel/ServiceEvent.h"
#include "runtime/kernel/Resets.h"

namespace rt {
namespace {

// Indexed by the value of DependencyStatus, so the order must match the enum: value 3 is
// UnavailableMissing in both.
constexpr const char* kStatusNames[] = {"Available",
                                        "UnavailableDisabled",
                                        "UnavailableInvalid",
                                        "UnavailableMissing",
                                        "UnavailablePermission",
                                        "UnavailableUpdaterequired",
                                        "UnavailableUpdating",
                                        "UnavailableOther"};

ServiceSlot<RemoteConfigProvider, RemoteConfigStandIn>& Slot() {
    static ServiceSlot<RemoteConfigProvider, RemoteConfigStandIn> slot;
    return slot;
}

// A string is taken bare, since dump() would put quotes around it. Other values become their JSON
// text: 5 gives "5" and true gives "true".
std::string AsText(const nlohmann::ordered_json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    const auto i = static_cast<size_t>(status);
    // A value outside the table is reported as UnavailableOther instead of reading past the array.
    return i < std::size(kStatusNames) ? kStatusNames[i] : "UnavailableOther";
}

// The match is exact, including case; an unknown name gives none, so the caller can keep its old
// setting.
std::optional<DependencyStatus> ParseDependencyStatus(const std::string& name) {
    for (size_t i = 0; i < std::size(kStatusNames); ++i)
        if (name == kStatusNames[i]) return static_cast<DependencyStatus>(i);
    return std::nullopt;
}

// Members are checked one by one, and one of the wrong type is skipped without stopping the rest.
// Server values are merged into the existing ones, so a second call keeps keys that it does not
// mention.
void RemoteConfigStandIn::Configure(const nlohmann::json& s) {
    if (!s.is_object()) return;
    if (auto it = s.find("answerDelayFrames"); it != s.end() && it->is_number_integer())
        SetAnswerDelayFrames(it->get<int>());
    if (auto it = s.find("dependencyStatus"); it != s.end() && it->is_string()) {
        if (auto st = ParseDependencyStatus(it->get<std::string>()))
            dependency_ = *st;
        else
            Log::Warning("RemoteConfig: unknown dependency status " + it->get<std::string>());
    }
    if (auto it = s.find("fetchSucceeds"); it != s.end() && it->is_boolean()) fetchSucceeds_ = it->get<bool>();
    if (auto it = s.find("valuesResource"); it != s.end() && it->is_string()) {
        if (auto values = Resources::LoadJson(it->get<std::string>()); values && values->is_object()) {
            for (auto& [k, v] : values->items()) server_[k] = AsText(v);
        } else {
            Log::Warning("RemoteConfig: no values file " + it->get<std::string>());
        }
    }
    // This runs after the resource is loaded, so the inline value wins: a resource with {"a": "1"}
    // and values with {"a": "2"} leave "2".
    if (auto it = s.find("values"); it != s.end() && it->is_object())
        for (auto& [k, v] : it->items()) server_[k] = v.is_string() ? v.get<std::string>() : v.dump();
}

void RemoteConfigStandIn::Call(const std::string& text) {
    calls_.push_back(text);
    Log::Info("RemoteConfig: " + text);
}

void RemoteConfigStandIn::Answer(std::function<void(RemoteConfigStandIn&)> fn) {
    std::weak_ptr<RemoteConfigProvider> weak = weak_from_this();
    ServiceAnswers::Later(delay_, [weak, fn = std::move(fn)] {
        if (auto self = weak.lock()) fn(static_cast<RemoteConfigStandIn&>(*self));
    });
}

void RemoteConfigStandIn::CheckDependencies(std::function<void(DependencyStatus)> done) {
    Call("CheckDependencies");
    Answer([done = std::move(done)](RemoteConfigStandIn& s) {
        // The status is read when the answer runs, so a change made during the delay is what the
        // caller sees.
        if (done) done(s.dependency_);
    });
}

void RemoteConfigStandIn::SetDefaults(RemoteConfigDefaults defaults, std::function<void()> done) {
    Call("SetDefaults (" + std::to_string(defaults.size()) + " keys)");
    Answer([defaults = std::move(defaults), done = std::move(done)](RemoteConfigStandIn& s) {
        // The new table replaces the old defaults as a whole; nothing is merged.
        s.defaults_ = defaults;
        if (done) done();
    });
}

void RemoteConfigStandIn::Fetch(std::chrono::seconds cacheExpiration, std::function<void()> done) {
    Call("Fetch (cache " + std::to_string(cacheExpiration.count()) + " s)");
    // Set before the delay, so lastFetchStatus shows Pending until the answer arrives.
    status_ = LastFetchStatus::Pending;
    Answer([done = std::move(done)](RemoteConfigStandIn& s) {
        if (s.fetchSucceeds_) {
            // A copy of the server values at answer time; later changes to server_ need another
            // fetch to be seen.
            s.fetched_ = s.server_;
            s.status_ = LastFetchStatus::Success;
        } else {
            // fetched_ is left alone, so values from an earlier successful fetch can still be
            // activated.
            s.status_ = LastFetchStatus::Failure;
        }
        if (done) done();
    });
}

void RemoteConfigStandIn::Activate(std::function<void(bool)> done) {
    Call("Activate");
    Answer([done = std::move(done)](RemoteConfigStandIn& s) {
        bool changed = false;
        if (s.fetched_) {
            // The comparison must come before the move empties the fetched map. The active map is
            // replaced whole, so a key absent from the fetch falls back to its default. A second
            // Activate without a new fetch finds nothing and reports false.
            changed = *s.fetched_ != s.active_;
            s.active_ = std::move(*s.fetched_);
            s.fetched_.reset();
        }
        if (done) done(changed);
    });
}

std::string RemoteConfigStandIn::GetString(const std::string& key) const {
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    // Defaults are searched in list order, so the first entry wins if a key appears twice.
    for (const auto& [k, v] : defaults_)
        if (k == key) return v;
    return {};
}

RemoteConfigProvider& RemoteConfigService::Service() { return Slot().service(); }
void RemoteConfigService::SetService(std::shared_ptr<RemoteConfigProvider> service) {
    Slot().Install(std::move(service));
}
RemoteConfigStandIn* RemoteConfigService::StandIn() { return Slot().standIn(); }
void RemoteConfigService::Configure(const nlohmann::json& settings) { Slot().Configure(settings); }
void RemoteConfigService::Reset() { Slot().Reset(); }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("RemoteConfigService", [] { RemoteConfigService::Reset(); });
}  // namespace

}  // namespace rt
