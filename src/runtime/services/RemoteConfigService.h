#pragma once
// The remote-configuration service: a dependency check, defaults as a key-to-value table, a
// fetch with a cache expiry, the status of the last fetch, activation of fetched values, and
// string values by key. The stand-in's "server" values come from a local values file (by
// default the resource "RemoteConfigLocal"); it answers on later frames through the main-thread
// queue. Activated values are kept for the process, as a device keeps them between runs.
// Every call is logged with the prefix "RemoteConfig: ".
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace rt {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);
std::optional<DependencyStatus> ParseDependencyStatus(const std::string& name);

enum class LastFetchStatus { NoFetchYet, Success, Failure, Pending };

using RemoteConfigDefaults = std::vector<std::pair<std::string, std::string>>;

class RemoteConfigProvider : public std::enable_shared_from_this<RemoteConfigProvider> {
public:
    virtual ~RemoteConfigProvider() = default;
    virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual void SetDefaults(RemoteConfigDefaults defaults, std::function<void()> done) = 0;
    virtual void Fetch(std::chrono::seconds cacheExpiration, std::function<void()> done) = 0;
    virtual LastFetchStatus lastFetchStatus() const = 0;
    // `done` receives whether the active values changed.
    virtual void Activate(std::function<void(bool)> done) = 0;
    // The active value, else the default, else the empty text.
    virtual std::string GetString(const std::string& key) const = 0;
};

class RemoteConfigStandIn : public RemoteConfigProvider {
public:
    // Settings (every member optional):
    //   {"answerDelayFrames": 1, "dependencyStatus": "Available", "fetchSucceeds": true,
    //    "valuesResource": "RemoteConfigLocal", "values": {"key": "value", ...}}
    // The values resource is a JSON object of keys to texts; "values" adds to it.
    void Configure(const nlohmann::json& settings);

    void CheckDependencies(std::function<void(DependencyStatus)> done) override;
    void SetDefaults(RemoteConfigDefaults defaults, std::function<void()> done) override;
    void Fetch(std::chrono::seconds cacheExpiration, std::function<void()> done) override;
    LastFetchStatus lastFetchStatus() const override { return status_; }
    void Activate(std::function<void(bool)> done) override;
    std::string GetString(const std::string& key) const override;

    // --- scripting
    void SetAnswerDelayFrames(int frames) { delay_ = frames < 0 ? 0 : frames; }
    void SetDependencyStatus(DependencyStatus status) { dependency_ = status; }
    void SetFetchSucceeds(bool on) { fetchSucceeds_ = on; }
    void SetServerValue(const std::string& key, const std::string& value) { server_[key] = value; }
    void ClearServerValues() { server_.clear(); }
    // Values as if activated in an earlier run.
    void SetActiveValue(const std::string& key, const std::string& value) { active_[key] = value; }

    // --- what happened
    const RemoteConfigDefaults& Defaults() const { return defaults_; }
    const std::vector<std::string>& Calls() const { return calls_; }

private:
    void Call(const std::string& text);
    void Answer(std::function<void(RemoteConfigStandIn&)> fn);

    int delay_ = 1;
    DependencyStatus dependency_ = DependencyStatus::Available;
    bool fetchSucceeds_ = true;
    LastFetchStatus status_ = LastFetchStatus::NoFetchYet;
    RemoteConfigDefaults defaults_;
    std::map<std::string, std::string> server_;
    std::optional<std::map<std::string, std::string>> fetched_;
    std::map<std::string, std::string> active_;
    std::vector<std::string> calls_;
};

class RemoteConfigService {
public:
    static RemoteConfigProvider& Service();
    static void SetService(std::shared_ptr<RemoteConfigProvider> service);
    static RemoteConfigStandIn* StandIn();
    static void Configure(const nlohmann::json& settings);
    static void Reset();  // a fresh stand-in: no server values, nothing activated
};

}  // namespace rt
