#pragma once
// The app-open advertising service: start with a ready report, load an advert for a unit id in
// portrait or landscape, show it, and the advert's five events (dismissed, failed to present,
// presented, impression recorded, paid). The stand-in answers on later frames through the
// main-thread queue, from its settings ("AppOpenAdsStandIn") and what a test scripts. Every call
// is logged with the prefix "AppOpenAds: ".
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/kernel/ServiceEvent.h"

namespace rt {

enum class AdOrientation { Portrait, Landscape };

// The value of a paid impression.
struct AdValue {
    std::string currencyCode;
    int64_t valueMicros = 0;  // millionths of the currency unit
};

// The request options of a load; the game sends the default request.
struct AdRequest {};

// One loaded app-open advert.
class AppOpenAd {
public:
    virtual ~AppOpenAd() = default;
    virtual const std::string& unitId() const = 0;
    virtual void Show() = 0;
    // Releases the advert; it can no longer be shown.
    virtual void Destroy() = 0;

    ServiceEvent<> dismissed;
    ServiceEvent<const std::string&> failedToPresent;  // the service's message
    ServiceEvent<> presented;
    ServiceEvent<> impressionRecorded;
    ServiceEvent<const AdValue&> paid;
};

class AppOpenAdsService : public std::enable_shared_from_this<AppOpenAdsService> {
public:
    // Exactly one of the two is set.
    using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, std::optional<std::string> error)>;

    virtual ~AppOpenAdsService() = default;
    // Starts the service; `onReady` runs on a later frame.
    virtual void Initialize(std::function<void()> onReady) = 0;
    virtual void Load(const std::string& unitId, AdOrientation orientation, const AdRequest& request,
                      LoadCallback done) = 0;
};

enum class AppOpenShowOutcome { Dismiss, FailToPresent, Hold };

class AppOpenAdsStandIn : public AppOpenAdsService {
public:
    // Settings (every member optional):
    //   {"answerDelayFrames": 1, "fill": true, "error": "No fill.", "failUnits": ["unit", ...],
    //    "show": "dismiss" | "failToPresent" | "hold", "currency": "USD", "valueMicros": 1500}
    void Configure(const nlohmann::json& settings);

    void Initialize(std::function<void()> onReady) override;
    void Load(const std::string& unitId, AdOrientation orientation, const AdRequest& request,
              LoadCallback done) override;

    // --- scripting
    void SetAnswerDelayFrames(int frames) { delay_ = frames < 0 ? 0 : frames; }
    void SetFill(bool fill, std::string error = "No fill.");
    // A unit that answers every load with this error (none: the general fill applies again).
    void SetUnitError(const std::string& unitId, std::optional<std::string> error);
    void SetShowOutcome(AppOpenShowOutcome outcome) { outcome_ = outcome; }
    void SetPaidValue(std::string currency, int64_t micros);
    // Closes the advert held on screen (its dismissed event runs now). False when none is held.
    bool DismissHeld();
    bool HasHeld() const { return held_ != nullptr; }

    // --- what happened
    bool initialized() const { return initialized_; }
    const std::vector<std::string>& LoadedUnits() const { return loadRequests_; }  // every load, in order
    int ShowCount() const { return shows_; }
    const std::vector<std::string>& Calls() const { return calls_; }

private:
    class StandInAd;
    friend class StandInAd;
    void Call(const std::string& text);
    void Answer(std::function<void(AppOpenAdsStandIn&)> fn);
    void ShowAd(const std::shared_ptr<StandInAd>& ad);

    int delay_ = 1;
    bool fill_ = true;
    std::string error_ = "No fill.";
    std::map<std::string, std::string> unitErrors_;
    AppOpenShowOutcome outcome_ = AppOpenShowOutcome::Dismiss;
    std::string currency_ = "USD";
    int64_t micros_ = 1500;
    bool initialized_ = false;
    std::shared_ptr<StandInAd> held_;
    std::vector<std::string> loadRequests_;
    int shows_ = 0;
    std::vector<std::string> calls_;
};

class AppOpenAds {
public:
    static AppOpenAdsService& Service();
    static void SetService(std::shared_ptr<AppOpenAdsService> service);
    static AppOpenAdsStandIn* StandIn();
    static void Configure(const nlohmann::json& settings);
    static void Reset();
};

}  // namespace rt
