#include "runtime/services/AttributionSink.h"

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"

namespace rt {
namespace {

std::shared_ptr<AttributionService>& Installed() {
    static std::shared_ptr<AttributionService> service = std::make_shared<AttributionRecorder>();
    return service;
}

}  // namespace

void AttributionRecorder::Configure(const nlohmann::json& settings) {
    if (!settings.is_object()) return;
    if (auto it = settings.find("enabled"); it != settings.end() && it->is_boolean()) enabled_ = it->get<bool>();
}

void AttributionRecorder::Start(const std::string& appId) {
    Log::Info("Attribution: Start " + appId);
    started_ = true;
}

void AttributionRecorder::TrackEvent(const AttributionEvent& event) {
    std::string text = "Attribution: " + event.name;
    for (const auto& [k, v] : event.parameters) text += " " + k + "=" + v;
    Log::Info(text);
    if (enabled_) events_.push_back(event);
}

void AttributionSink::Start(const std::string& appId) { Service().Start(appId); }
void AttributionSink::TrackEvent(const std::string& name, std::vector<std::pair<std::string, std::string>> parameters) {
    Service().TrackEvent(AttributionEvent{name, std::move(parameters)});
}
AttributionService& AttributionSink::Service() { return *Installed(); }
void AttributionSink::SetService(std::shared_ptr<AttributionService> service) {
    Installed() = service ? std::move(service) : std::make_shared<AttributionRecorder>();
}
AttributionRecorder* AttributionSink::Recorder() { return dynamic_cast<AttributionRecorder*>(Installed().get()); }
void AttributionSink::Configure(const nlohmann::json& settings) {
    if (auto* r = Recorder()) r->Configure(settings);
}
void AttributionSink::Reset() { Installed() = std::make_shared<AttributionRecorder>(); }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("AttributionSink", [] { AttributionSink::Reset(); });
}  // namespace

}  // namespace rt
