#pragma once
// The attribution service: the level-flow screens report their events to it directly, with
// ordered text parameters. The stand-in records them (for tests) and logs each call with the
// prefix "Attribution: "; its settings ("AttributionSink") can switch it off.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace rt {

struct AttributionEvent {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters;
    bool operator==(const AttributionEvent&) const = default;
};

class AttributionService {
public:
    virtual ~AttributionService() = default;
    virtual void Start(const std::string& appId) = 0;
    virtual void TrackEvent(const AttributionEvent& event) = 0;
};

class AttributionRecorder : public AttributionService {
public:
    // {"enabled": true}; a switched-off recorder logs the calls and keeps nothing.
    void Configure(const nlohmann::json& settings);
    void Start(const std::string& appId) override;
    void TrackEvent(const AttributionEvent& event) override;

    bool started() const { return started_; }
    const std::vector<AttributionEvent>& Events() const { return events_; }
    void Clear() { events_.clear(); }

private:
    bool enabled_ = true;
    bool started_ = false;
    std::vector<AttributionEvent> events_;
};

class AttributionSink {
public:
    static void Start(const std::string& appId);
    static void TrackEvent(const std::string& name, std::vector<std::pair<std::string, std::string>> parameters = {});

    static AttributionService& Service();
    static void SetService(std::shared_ptr<AttributionService> service);
    static AttributionRecorder* Recorder();
    static void Configure(const nlohmann::json& settings);
    static void Reset();
};

}  // namespace rt
