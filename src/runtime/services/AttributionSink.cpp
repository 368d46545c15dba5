#include "runtime/services/AttributionSink.h"

#include "runtime/services/ServiceSlot.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"

namespace rt {
namespace {

ServiceSlot<AttributionService, AttributionRecorder>& Slot() {
    static ServiceSlot<AttributionService, AttributionRecorder> slot;
    return slot;
}

}  // namespace

void AttributionRecorder::Configure(const nlohmann::json& settings) {
    if (!settings.is_object()) return;
    // A missing or non-boolean value leaves the current state. Switching off does not remove
    // events already recorded.
    if (auto it = settings.find("enabled"); it != settings.end() && it->is_boolean()) enabled_ = it->get<bool>();
}

void AttributionRecorder::Start(const std::string& appId) {
    Log::Info("Attribution: Start " + appId);
    // Set whether or not recording is enabled; the app id is only logged.
    started_ = true;
}

void AttributionRecorder::TrackEvent(const AttributionEvent& event) {
    // An event "level" with parameters a=1 and b=2 logs "Attribution: level a=1 b=2". The line is
    // written before enabled_ is checked, so a disabled recorder still shows the traffic.
    std::string text = "Attribution: " + event.name;
    for (const auto& [k, v] : event.parameters) text += " " + k + "=" + v;
    Log::Info(text);
    if (enabled_) events_.push_back(event);
}

void AttributionSink::Start(const std::string& appId) { Service().Start(appId); }
void AttributionSink::TrackEvent(const std::string& name, std::vector<std::pair<std::string, std::string>> parameters) {
    Service().TrackEvent(AttributionEvent{name, std::move(parameters)});
}
AttributionService& AttributionSink::Service() { return Slot().service(); }
void AttributionSink::SetService(std::shared_ptr<AttributionService> service) { Slot().Install(std::move(service)); }
AttributionRecorder* AttributionSink::Recorder() { return Slot().standIn(); }
void AttributionSink::Configure(const nlohmann::json& settings) { Slot().Configure(settings); }
void AttributionSink::Reset() { Slot().Reset(); }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("AttributionSink", [] { AttributionSink::Reset(); });
}  // namespace

}  // namespace rt
