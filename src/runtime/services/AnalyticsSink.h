#pragma once
// The analytics event service: events by name with ordered, typed parameters. The stand-in, the
// recorder, keeps every event for tests and, when its settings ("AnalyticsSink") name a file,
// appends one JSON line per event to that file beside the store file (none while the store is
// in memory). Every event is logged with the prefix "Analytics: ".
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace rt {

using AnalyticsValue = std::variant<std::string, double, int64_t>;

struct AnalyticsParameter {
    std::string name;
    AnalyticsValue value;
    bool operator==(const AnalyticsParameter&) const = default;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;  // in the order given
    bool operator==(const AnalyticsEvent&) const = default;
    // {"name":"...","parameters":{"a":"text","b":1.5}} on one line, parameters in order.
    std::string ToJsonLine() const;
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void LogEvent(const AnalyticsEvent& event) = 0;
};

class AnalyticsRecorder : public AnalyticsService {
public:
    ~AnalyticsRecorder() override;
    // {"file": "analytics.jsonl"}: a plain file name in the folder of the open store file (no
    // file while the store is in memory, so open the store first); empty or absent: no file.
    // Other names are refused (logged).
    void Configure(const nlohmann::json& settings);
    // Writes the JSON lines to this exact path (tests); empty: no file.
    bool OpenFile(const std::string& path);

    void LogEvent(const AnalyticsEvent& event) override;

    const std::vector<AnalyticsEvent>& Events() const { return events_; }
    std::vector<std::string> Names() const;
    void Clear() { events_.clear(); }

private:
    std::vector<AnalyticsEvent> events_;
    std::ofstream file_;
};

class AnalyticsSink {
public:
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::string& parameter, double value);
    static void LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters);

    static AnalyticsService& Service();
    static void SetService(std::shared_ptr<AnalyticsService> service);
    // The recorder when it is the installed service, else null.
    static AnalyticsRecorder* Recorder();
    static void Configure(const nlohmann::json& settings);
    static void Reset();  // a fresh recorder without a file
};

}  // namespace rt
