#include "runtime/services/AppOpenAds.h"

#include <utility>

#include "runtime/services/ServiceSlot.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"

namespace rt {
namespace {

ServiceSlot<AppOpenAdsService, AppOpenAdsStandIn>& Slot() {
    static ServiceSlot<AppOpenAdsService, AppOpenAdsStandIn> slot;
    return slot;
}

}  // namespace

class AppOpenAdsStandIn::StandInAd : public AppOpenAd, public std::enable_shared_from_this<StandInAd> {
public:
    StandInAd(std::string unit, std::weak_ptr<AppOpenAdsService> owner) : unit_(std::move(unit)), owner_(std::move(owner)) {}
    const std::string& unitId() const override { return unit_; }
    void Show() override {
        auto owner = owner_.lock();
        if (!owner) return;
        auto& s = static_cast<AppOpenAdsStandIn&>(*owner);
        s.Call("Show " + unit_);
        // An advert can be shown once. A second Show, or one after Destroy, is logged as a call
        // but reports failedToPresent later and leaves ShowCount unchanged.
        if (used_ || destroyed_) {
            auto self = shared_from_this();
            s.Answer([self](AppOpenAdsStandIn&) { self->failedToPresent.Invoke("The ad has already been used."); });
            return;
        }
        used_ = true;
        s.ShowAd(shared_from_this());
    }
    void Destroy() override {
        if (auto owner = owner_.lock()) static_cast<AppOpenAdsStandIn&>(*owner).Call("Destroy " + unit_);
        destroyed_ = true;
    }

private:
    std::string unit_;
    std::weak_ptr<AppOpenAdsService> owner_;
    bool used_ = false;
    bool destroyed_ = false;
};

void AppOpenAdsStandIn::Configure(const nlohmann::json& s) {
    if (!s.is_object()) return;
    if (auto it = s.find("answerDelayFrames"); it != s.end() && it->is_number_integer())
        SetAnswerDelayFrames(it->get<int>());
    if (auto it = s.find("fill"); it != s.end() && it->is_boolean()) fill_ = it->get<bool>();
    if (auto it = s.find("error"); it != s.end() && it->is_string()) error_ = it->get<std::string>();
    // Read after "error" on purpose: listed units copy the message in force now. With "error":
    // "Busy" and "failUnits": ["a"], unit a keeps answering "Busy" even if SetFill later changes
    // the general message.
    if (auto it = s.find("failUnits"); it != s.end() && it->is_array())
        for (const auto& u : *it)
            if (u.is_string()) unitErrors_[u.get<std::string>()] = error_;
    if (auto it = s.find("show"); it != s.end() && it->is_string()) {
        const std::string w = it->get<std::string>();
        if (w == "dismiss")
            outcome_ = AppOpenShowOutcome::Dismiss;
        else if (w == "failToPresent")
            outcome_ = AppOpenShowOutcome::FailToPresent;
        else if (w == "hold")
            outcome_ = AppOpenShowOutcome::Hold;
        else
            Log::Warning("AppOpenAds: unknown show outcome " + w);
    }
    if (auto it = s.find("currency"); it != s.end() && it->is_string()) currency_ = it->get<std::string>();
    if (auto it = s.find("valueMicros"); it != s.end() && it->is_number_integer()) micros_ = it->get<int64_t>();
}

void AppOpenAdsStandIn::Call(const std::string& text) {
    calls_.push_back(text);
    Log::Info("AppOpenAds: " + text);
}

void AppOpenAdsStandIn::Answer(std::function<void(AppOpenAdsStandIn&)> fn) {
    std::weak_ptr<AppOpenAdsService> weak = weak_from_this();
    ServiceAnswers::Later(delay_, [weak, fn = std::move(fn)] {
        if (auto self = weak.lock()) fn(static_cast<AppOpenAdsStandIn&>(*self));
    });
}

void AppOpenAdsStandIn::Initialize(std::function<void()> onReady) {
    Call("Initialize");
    Answer([onReady = std::move(onReady)](AppOpenAdsStandIn& s) {
        s.initialized_ = true;
        if (onReady) onReady();
    });
}

void AppOpenAdsStandIn::Load(const std::string& unitId, AdOrientation orientation, const AdRequest&,
                             LoadCallback done) {
    Call("Load " + unitId + (orientation == AdOrientation::Portrait ? " portrait" : " landscape"));
    loadRequests_.push_back(unitId);
    // Errors are looked up when the answer runs, so scripting done between Load and its answer
    // still counts. The unit's own error comes first, then the empty id, then the general fill: a
    // unit with error "X" fails with "X" even while fill_ is true.
    Answer([unitId, done = std::move(done)](AppOpenAdsStandIn& s) {
        if (!done) return;
        std::optional<std::string> error;
        if (auto it = s.unitErrors_.find(unitId); it != s.unitErrors_.end())
            error = it->second;
        else if (unitId.empty())
            error = "The ad unit id is empty.";
        else if (!s.fill_)
            error = s.error_;
        if (error) {
            done(nullptr, std::move(error));
            return;
        }
        done(std::make_shared<StandInAd>(unitId, s.weak_from_this()), std::nullopt);
    });
}

void AppOpenAdsStandIn::ShowAd(const std::shared_ptr<StandInAd>& ad) {
    ++shows_;
    // The outcome is fixed at the time of Show, so a later SetShowOutcome affects only later
    // shows. Currency and value are read when the answer runs.
    const AppOpenShowOutcome outcome = outcome_;
    Answer([ad, outcome](AppOpenAdsStandIn& s) {
        if (outcome == AppOpenShowOutcome::FailToPresent) {
            ad->failedToPresent.Invoke("The ad failed to present.");
            return;
        }
        ad->presented.Invoke();
        ad->impressionRecorded.Invoke();
        ad->paid.Invoke(AdValue{s.currency_, s.micros_});
        if (outcome == AppOpenShowOutcome::Hold) {
            // Holding the shared pointer keeps the advert alive until DismissHeld, even if the
            // caller has let go of it.
            s.held_ = ad;
            return;
        }
        // Dismissal is a second queued answer: with a delay of 1 it is queued only after the first
        // answer has run, so it follows the other three events.
        s.Answer([ad](AppOpenAdsStandIn&) { ad->dismissed.Invoke(); });
    });
}

bool AppOpenAdsStandIn::DismissHeld() {
    if (!held_) return false;
    // held_ is emptied before the event runs, so a handler sees HasHeld() as false and an advert
    // held meanwhile is not lost.
    auto ad = std::move(held_);
    held_.reset();
    Call("DismissHeld " + ad->unitId());
    ad->dismissed.Invoke();
    return true;
}

void AppOpenAdsStandIn::SetFill(bool fill, std::string error) {
    fill_ = fill;
    error_ = std::move(error);
}

void AppOpenAdsStandIn::SetUnitError(const std::string& unitId, std::optional<std::string> error) {
    if (error)
        unitErrors_[unitId] = *error;
    else
        unitErrors_.erase(unitId);
}

void AppOpenAdsStandIn::SetPaidValue(std::string currency, int64_t micros) {
    currency_ = std::move(currency);
    micros_ = micros;
}

AppOpenAdsService& AppOpenAds::Service() { return Slot().service(); }
void AppOpenAds::SetService(std::shared_ptr<AppOpenAdsService> service) { Slot().Install(std::move(service)); }
AppOpenAdsStandIn* AppOpenAds::StandIn() { return Slot().standIn(); }
void AppOpenAds::Configure(const nlohmann::json& settings) { Slot().Configure(settings); }
void AppOpenAds::Reset() { Slot().Reset(); }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("AppOpenAds", [] { AppOpenAds::Reset(); });
}  // namespace

}  // namespace rt
