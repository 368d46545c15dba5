/*
 * Turns analytics events into single JSON lines, which the recorder logs, keeps in memory and, if
 * a file is open, appends to it. The static AnalyticsSink calls build an event and hand it to the
 * service in the slot. Configure takes the directory from the store's path at that moment, so the
 * store must be chosen first; a later change does not move the file.
 */
#include "runtime/services/AnalyticsSink.h"

#include <filesystem>
#include <utility>

#include "runtime/services/ServiceSlot.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "runtime/kernel/Resets.h"

namespace rt {
namespace {

ServiceSlot<AnalyticsService, AnalyticsRecorder>& Slot() {
    static ServiceSlot<AnalyticsService, AnalyticsRecorder> slot;
    return slot;
}

// Accepts a bare name such as events.txt and refuses a/b or .., which would lead out of the
// store's directory.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

}  // namespace

std::string AnalyticsEvent::ToJsonLine() const {
    // The ordered variant writes parameters in the order given; when a name occurs twice, the
    // later value replaces the earlier one.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& p : parameters)
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    nlohmann::ordered_json j;
    j["name"] = name;
    j["parameters"] = std::move(params);
    // The indent of -1 keeps the output on one line, and the replace handler substitutes invalid
    // UTF-8, where the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

AnalyticsRecorder::~AnalyticsRecorder() = default;

void AnalyticsRecorder::Configure(const nlohmann::json& settings) {
    if (!settings.is_object()) return;
    auto it = settings.find("file");
    if (it == settings.end() || !it->is_string()) return;
    const std::string name = it->get<std::string>();
    if (name.empty()) {
        // An empty name turns file output off and closes a file opened earlier.
        OpenFile("");
        return;
    }
    if (!IsPlainFileName(name)) {
        Log::Error("Analytics: refused file name " + name);
        return;
    }
    // Beside the store the run actually uses: a run on its own store file (a test, a second
    // profile) must not append to the player's events, and a run in memory leaves no file.
    const std::string store = Store::FilePath();
    if (store.empty()) {
        OpenFile("");
        return;
    }
    OpenFile((std::filesystem::path(store).parent_path() / name).string());
}

bool AnalyticsRecorder::OpenFile(const std::string& path) {
    // Opening a stream that is already open fails, so the old file is closed first.
    if (file_.is_open()) file_.close();
    if (path.empty()) return true;
    // Append mode keeps the events of earlier runs, and binary mode keeps the line ending a single
    // character on Windows too.
    file_.open(path, std::ios::out | std::ios::app | std::ios::binary);
    if (!file_) {
        Log::Error("Analytics: cannot open " + path);
        return false;
    }
    return true;
}

void AnalyticsRecorder::LogEvent(const AnalyticsEvent& event) {
    const std::string line = event.ToJsonLine();
    Log::Info("Analytics: " + line);
    events_.push_back(event);
    if (file_.is_open()) {
        file_ << line << '\n';
        // Flushed after each event so that a later crash of the process does not lose lines still
        // in the stream's buffer.
        file_.flush();
    }
}

std::vector<std::string> AnalyticsRecorder::Names() const {
    std::vector<std::string> out;
    out.reserve(events_.size());
    for (const auto& e : events_) out.push_back(e.name);
    return out;
}

void AnalyticsSink::LogEvent(const std::string& name) { Service().LogEvent(AnalyticsEvent{name, {}}); }

void AnalyticsSink::LogEvent(const std::string& name, const std::string& parameter, double value) {
    Service().LogEvent(AnalyticsEvent{name, {{parameter, value}}});
}

void AnalyticsSink::LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters) {
    Service().LogEvent(AnalyticsEvent{name, std::move(parameters)});
}

AnalyticsService& AnalyticsSink::Service() { return Slot().service(); }
void AnalyticsSink::SetService(std::shared_ptr<AnalyticsService> service) { Slot().Install(std::move(service)); }
AnalyticsRecorder* AnalyticsSink::Recorder() { return Slot().standIn(); }
void AnalyticsSink::Configure(const nlohmann::json& settings) { Slot().Configure(settings); }
void AnalyticsSink::Reset() { Slot().Reset(); }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("AnalyticsSink", [] { AnalyticsSink::Reset(); });
}  // namespace

}  // namespace rt
