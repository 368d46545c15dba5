#include "runtime/services/AdMediation.h"

#include <iterator>
#include <utility>

#include "runtime/services/ServiceSlot.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"

namespace rt {
namespace {

// Indexed by the numeric value of AdErrorCode, so the order must match the enum: NoFill is 1 and
// finds the second name. Both the lookup by code and the parsing by name depend on it.
constexpr const char* kErrorNames[] = {"Unspecified",   "NoFill",  "NetworkError", "NetworkTimeout",
                                       "NoNetwork",     "FullscreenAdAlreadyShowing", "FullscreenAdNotReady"};

std::optional<AdShowOutcome> ParseOutcome(const std::string& word) {
    if (word == "complete") return AdShowOutcome::Complete;
    if (word == "skip") return AdShowOutcome::Skip;
    if (word == "hiddenBeforeReward") return AdShowOutcome::HiddenBeforeReward;
    if (word == "displayFailed") return AdShowOutcome::DisplayFailed;
    if (word == "hold") return AdShowOutcome::Hold;
    return std::nullopt;
}

// A function-local static is built on first use, so a call made during static initialization of
// another source file still finds a constructed slot.
ServiceSlot<AdMediationService, AdMediationStandIn>& Slot() {
    static ServiceSlot<AdMediationService, AdMediationStandIn> slot;
    return slot;
}

}  // namespace

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "Banner";
        case AdFormat::Interstitial: return "Interstitial";
        case AdFormat::Rewarded: return "Rewarded";
    }
    return "Unknown";
}

const char* AdErrorCodeName(AdErrorCode code) {
    const auto i = static_cast<size_t>(code);
    // A number cast to the enum from outside its range gets the first name instead of reading past
    // the table.
    return i < std::size(kErrorNames) ? kErrorNames[i] : "Unspecified";
}

std::optional<AdErrorCode> ParseAdErrorCode(const std::string& name) {
    for (size_t i = 0; i < std::size(kErrorNames); ++i)
        if (name == kErrorNames[i]) return static_cast<AdErrorCode>(i);
    return std::nullopt;
}

// --- stand-in ---------------------------------------------------------------------------------

void AdMediationStandIn::Configure(const nlohmann::json& s) {
    // Each member is checked for its type before get, because the JSON library throws on a
    // mismatch; a member of the wrong type is skipped and the current value stays.
    if (!s.is_object()) return;
    if (auto it = s.find("answerDelayFrames"); it != s.end() && it->is_number_integer())
        SetAnswerDelayFrames(it->get<int>());
    if (auto it = s.find("initializes"); it != s.end() && it->is_boolean()) initializes_ = it->get<bool>();
    if (auto it = s.find("networkName"); it != s.end() && it->is_string()) network_ = it->get<std::string>();
    if (auto it = s.find("revenue"); it != s.end() && it->is_number()) revenue_ = it->get<double>();
    const std::pair<const char*, AdFormat> groups[] = {
        {"banner", AdFormat::Banner}, {"interstitial", AdFormat::Interstitial}, {"rewarded", AdFormat::Rewarded}};
    for (const auto& [name, format] : groups) {
        auto g = s.find(name);
        // A format without its own object keeps all its settings, so a partial configuration
        // changes only what it names.
        if (g == s.end() || !g->is_object()) continue;
        FormatState& f = F(format);
        if (auto it = g->find("fill"); it != g->end() && it->is_boolean()) f.fill = it->get<bool>();
        if (auto it = g->find("error"); it != g->end() && it->is_string()) {
            if (auto code = ParseAdErrorCode(it->get<std::string>()))
                f.error = *code;
            else
                Log::Warning("AdMediation: unknown error code " + it->get<std::string>());
        }
        if (auto it = g->find("show"); it != g->end() && it->is_string()) {
            if (auto outcome = ParseOutcome(it->get<std::string>()))
                f.outcome = *outcome;
            else
                Log::Warning("AdMediation: unknown show outcome " + it->get<std::string>());
        }
    }
}

void AdMediationStandIn::Call(const std::string& text) {
    calls_.push_back(text);
    Log::Info("AdMediation: " + text);
}

void AdMediationStandIn::Answer(std::function<void(AdMediationStandIn&)> fn) {
    std::weak_ptr<AdMediationService> weak = weak_from_this();
    ServiceAnswers::Later(delay_, [weak, fn = std::move(fn)] {
        if (auto self = weak.lock()) fn(static_cast<AdMediationStandIn&>(*self));
    });
}

void AdMediationStandIn::SetSdkKey(const std::string& key) {
    sdkKey_ = key;
    // The log and the recorded calls tell only whether a key was given, not its text.
    Call(key.empty() ? "SetSdkKey (empty)" : "SetSdkKey (set)");
}

void AdMediationStandIn::InitializeSdk() {
    Call("InitializeSdk");
    if (initialized_ || initializing_) return;
    // Leaves initializing_ false, so a later call can still start the service after
    // SetInitializes(true).
    if (!initializes_) return;  // a service that never reports ready
    initializing_ = true;
    Answer([](AdMediationStandIn& s) {
        s.initializing_ = false;
        // Set before the event, so that a listener which asks IsInitialized or starts loading sees
        // a ready service.
        s.initialized_ = true;
        Log::Info("AdMediation: initialized");
        s.sdkInitialized.Invoke();
    });
}

void AdMediationStandIn::SetFill(AdFormat format, bool fill, AdErrorCode error) {
    F(format).fill = fill;
    F(format).error = error;
}

void AdMediationStandIn::QueueLoadResults(AdFormat format, std::vector<bool> results) {
    auto& q = F(format).queued;
    // Appends to results not yet used. Queueing {false, true} makes the next load fail and the one
    // after it fill; then the fill setting applies again.
    q.insert(q.end(), results.begin(), results.end());
}

void AdMediationStandIn::SetShowOutcome(AdFormat format, AdShowOutcome outcome) { F(format).outcome = outcome; }

// Raises no event and leaves the load count alone. For a banner, the map access adds an entry when
// the unit has none.
void AdMediationStandIn::MakeReady(AdFormat format, const std::string& unitId) {
    if (format == AdFormat::Banner)
        banners_[unitId].loaded = true;
    else
        F(format).ready.insert(unitId);
}

// Called when a load is answered, not when it is requested, so queued results go to loads in the
// order of their answers. A load answered before initialization returns earlier and uses up no
// result.
bool AdMediationStandIn::NextLoadFills(AdFormat format) {
    FormatState& f = F(format);
    if (!f.queued.empty()) {
        const bool fill = f.queued.front();
        f.queued.erase(f.queued.begin());
        return fill;
    }
    return f.fill;
}

// --- banner

void AdMediationStandIn::CreateBanner(const std::string& unitId, BannerPosition position) {
    Call("CreateBanner " + unitId);
    // Creating the same unit again reuses its entry: the position changes, while the colour and
    // the loaded and shown flags stay.
    BannerState& b = banners_[unitId];
    b.position = position;
    ++F(AdFormat::Banner).loads;
    // The unit is captured by value, since the caller's string may be gone when the answer runs.
    Answer([unitId](AdMediationStandIn& s) {
        if (!s.initialized_) {
            s.banner.loadFailed.Invoke(unitId, AdError{AdErrorCode::Unspecified, "The service is not initialized"});
            return;
        }
        if (s.NextLoadFills(AdFormat::Banner)) {
            // Marked before the event, so the state is already up to date when listeners run.
            s.banners_[unitId].loaded = true;
            s.banner.loaded.Invoke(unitId, s.Info(unitId));
        } else {
            const AdErrorCode code = s.F(AdFormat::Banner).error;
            s.banner.loadFailed.Invoke(unitId, AdError{code, AdErrorCodeName(code)});
        }
    });
}

void AdMediationStandIn::SetBannerBackgroundColor(const std::string& unitId, Color color) {
    Call("SetBannerBackgroundColor " + unitId);
    banners_[unitId].color = color;
}

void AdMediationStandIn::ShowBanner(const std::string& unitId) {
    Call("ShowBanner " + unitId);
    auto it = banners_.find(unitId);
    if (it == banners_.end()) return;  // never created: nothing to show
    const bool wasShown = it->second.shown;
    it->second.shown = true;
    // Counts each call for a created banner, even when it is already visible, whereas revenue is
    // queued only on the change from hidden to shown. Show, Show, Hide, Show gives three shows and
    // at most two revenue reports.
    ++F(AdFormat::Banner).shows;
    if (wasShown) return;
    Answer([unitId](AdMediationStandIn& s) {
        // Looked at again because the banner may have been hidden, or may still be loading, when
        // the answer runs. If its load fills later, no revenue follows by itself until the banner
        // is hidden and shown again.
        auto b = s.banners_.find(unitId);
        if (b != s.banners_.end() && b->second.shown && b->second.loaded)
            s.banner.revenuePaid.Invoke(unitId, s.Info(unitId));
    });
}

void AdMediationStandIn::HideBanner(const std::string& unitId) {
    Call("HideBanner " + unitId);
    if (auto it = banners_.find(unitId); it != banners_.end()) it->second.shown = false;
}

bool AdMediationStandIn::IsBannerCreated(const std::string& unitId) const { return banners_.count(unitId) > 0; }
bool AdMediationStandIn::IsBannerShown(const std::string& unitId) const {
    auto it = banners_.find(unitId);
    return it != banners_.end() && it->second.shown;
}
std::optional<Color> AdMediationStandIn::BannerColor(const std::string& unitId) const {
    auto it = banners_.find(unitId);
    // Empty for an unknown unit as well as for a banner whose colour was never set.
    return it == banners_.end() ? std::nullopt : it->second.color;
}
std::optional<BannerPosition> AdMediationStandIn::BannerPositionOf(const std::string& unitId) const {
    auto it = banners_.find(unitId);
    if (it == banners_.end()) return std::nullopt;
    return it->second.position;
}

// --- interstitial and rewarded

void AdMediationStandIn::Load(AdFormat format, const std::string& unitId) {
    FormatState& f = F(format);
    // One load per unit and format runs at a time. A second request is dropped without its own
    // event and without counting in loads, though the public method has already recorded the call.
    if (f.loading.count(unitId)) {
        Log::Info("AdMediation: a load of " + unitId + " is already running");
        return;
    }
    ++f.loads;
    f.loading.insert(unitId);
    Answer([format, unitId](AdMediationStandIn& s) {
        FormatState& st = s.F(format);
        // Cleared before any event, so a listener of loadFailed can request the same unit again
        // from inside its handler.
        st.loading.erase(unitId);
        auto& loaded = format == AdFormat::Interstitial ? s.interstitial.loaded : s.rewarded.loaded;
        auto& failed = format == AdFormat::Interstitial ? s.interstitial.loadFailed : s.rewarded.loadFailed;
        if (!s.initialized_) {
            failed.Invoke(unitId, AdError{AdErrorCode::Unspecified, "The service is not initialized"});
            return;
        }
        if (s.NextLoadFills(format)) {
            // Added before the event, so a listener can show the advert straight away. The set
            // holds a unit once: two loads without a show between them still allow only one show.
            st.ready.insert(unitId);
            loaded.Invoke(unitId, s.Info(unitId));
        } else {
            failed.Invoke(unitId, AdError{st.error, AdErrorCodeName(st.error)});
        }
    });
}

void AdMediationStandIn::LoadInterstitial(const std::string& unitId) {
    Call("LoadInterstitial " + unitId);
    Load(AdFormat::Interstitial, unitId);
}
bool AdMediationStandIn::IsInterstitialReady(const std::string& unitId) const {
    return F(AdFormat::Interstitial).ready.count(unitId) > 0;
}
void AdMediationStandIn::ShowInterstitial(const std::string& unitId) {
    Call("ShowInterstitial " + unitId);
    Show(AdFormat::Interstitial, unitId);
}

void AdMediationStandIn::LoadRewardedAd(const std::string& unitId) {
    Call("LoadRewardedAd " + unitId);
    Load(AdFormat::Rewarded, unitId);
}
bool AdMediationStandIn::IsRewardedAdReady(const std::string& unitId) const {
    return F(AdFormat::Rewarded).ready.count(unitId) > 0;
}
void AdMediationStandIn::ShowRewardedAd(const std::string& unitId) {
    Call("ShowRewardedAd " + unitId);
    Show(AdFormat::Rewarded, unitId);
}

// Decides the result at once but reports it only through Answer, so no event is raised inside the
// call. With a delay of 1, a completed rewarded advert reports displayed and revenue in the first
// answer, and that answer queues the reward and the close with another delay of 1.
void AdMediationStandIn::Show(AdFormat format, const std::string& unitId) {
    FormatState& f = F(format);
    const bool rewarded = format == AdFormat::Rewarded;
    AdError error;
    // The hold is kept per format, so a held interstitial does not block a rewarded advert. A
    // refused show leaves the ready set and the show count untouched.
    if (f.held) {
        error = {AdErrorCode::FullscreenAdAlreadyShowing, "Another advert is on screen"};
    } else if (!f.ready.count(unitId)) {
        error = {AdErrorCode::FullscreenAdNotReady, "No advert is ready"};
    } else {
        // The advert is used up even if it then fails to display; another show of the unit needs a
        // new load.
        f.ready.erase(unitId);
        ++f.shows;
        // Copied now, so a change by SetShowOutcome affects later shows and not the one under way.
        const AdShowOutcome outcome = f.outcome;
        if (outcome == AdShowOutcome::DisplayFailed) {
            error = {AdErrorCode::Unspecified, "The advert failed to display"};
        } else {
            // Set before the answer, so a second show of this format is refused at once, even
            // before the first one's events are raised.
            if (outcome == AdShowOutcome::Hold) f.held = unitId;
            Answer([format, unitId, outcome, rewarded](AdMediationStandIn& s) {
                if (rewarded) s.rewarded.displayed.Invoke(unitId, s.Info(unitId));
                if (rewarded)
                    s.rewarded.revenuePaid.Invoke(unitId, s.Info(unitId));
                else
                    s.interstitial.revenuePaid.Invoke(unitId, s.Info(unitId));
                // No close is queued for a held advert; FinishHeldShow raises its closing events.
                if (outcome == AdShowOutcome::Hold) return;
                s.Answer([format, unitId, outcome](AdMediationStandIn& s2) { s2.EndShow(format, unitId, outcome); });
            });
            return;
        }
    }
    // Shared by the three failures: one already held, none ready, and a scripted display failure.
    Answer([rewarded, unitId, error](AdMediationStandIn& s) {
        auto& ev = rewarded ? s.rewarded.displayFailed : s.interstitial.displayFailed;
        ev.Invoke(unitId, error, s.Info(unitId));
    });
}

// Raises the closing events, either from the second answer of Show or directly from
// FinishHeldShow. Show reports DisplayFailed and stops at Hold by itself, so those two outcomes
// arrive here only through FinishHeldShow.
void AdMediationStandIn::EndShow(AdFormat format, const std::string& unitId, AdShowOutcome outcome) {
    const AdInfo info = Info(unitId);
    if (format == AdFormat::Interstitial) {
        if (outcome == AdShowOutcome::DisplayFailed)
            interstitial.displayFailed.Invoke(unitId, AdError{AdErrorCode::Unspecified, "The advert failed to display"},
                                              info);
        else
            interstitial.hidden.Invoke(unitId, info);
        // An interstitial has no reward, so every outcome other than DisplayFailed ends in a plain
        // hidden event.
        return;
    }
    const AdReward reward{"reward", 1};
    switch (outcome) {
        case AdShowOutcome::Complete:
        case AdShowOutcome::Hold:
            rewarded.rewardReceived.Invoke(unitId, reward, info);
            rewarded.hidden.Invoke(unitId, info);
            break;
        case AdShowOutcome::Skip: rewarded.hidden.Invoke(unitId, info); break;
        // The reverse of the Complete order, which exercises listeners that settle the reward as
        // soon as the advert closes.
        case AdShowOutcome::HiddenBeforeReward:
            rewarded.hidden.Invoke(unitId, info);
            rewarded.rewardReceived.Invoke(unitId, reward, info);
            break;
        case AdShowOutcome::DisplayFailed:
            rewarded.displayFailed.Invoke(unitId, AdError{AdErrorCode::Unspecified, "The advert failed to display"},
                                          info);
            break;
    }
}

bool AdMediationStandIn::FinishHeldShow(AdFormat format, AdShowOutcome outcome) {
    FormatState& f = F(format);
    if (!f.held) return false;
    // The name is copied and the hold cleared before the events, because reset destroys the stored
    // string and a listener may want to show the next advert of this format. The events are raised
    // inside this call, without the answer delay.
    const std::string unit = *f.held;
    f.held.reset();
    Call(std::string("FinishHeldShow ") + AdFormatName(format) + " " + unit);
    EndShow(format, unit, outcome);
    return true;
}

bool AdMediationStandIn::HasHeldShow(AdFormat format) const { return F(format).held.has_value(); }

// Raises the event whatever the state of the unit, loaded or not, and changes nothing but the
// recorded calls.
void AdMediationStandIn::Click(AdFormat format, const std::string& unitId) {
    Call(std::string("Click ") + AdFormatName(format) + " " + unitId);
    const AdInfo info = Info(unitId);
    switch (format) {
        case AdFormat::Banner: banner.clicked.Invoke(unitId, info); break;
        case AdFormat::Interstitial: interstitial.clicked.Invoke(unitId, info); break;
        case AdFormat::Rewarded: rewarded.clicked.Invoke(unitId, info); break;
    }
}

// Reports the currently configured revenue without a show, and adds to what Show or ShowBanner
// report by themselves.
void AdMediationStandIn::PayRevenue(AdFormat format, const std::string& unitId) {
    Call(std::string("PayRevenue ") + AdFormatName(format) + " " + unitId);
    const AdInfo info = Info(unitId);
    switch (format) {
        case AdFormat::Banner: banner.revenuePaid.Invoke(unitId, info); break;
        case AdFormat::Interstitial: interstitial.revenuePaid.Invoke(unitId, info); break;
        case AdFormat::Rewarded: rewarded.revenuePaid.Invoke(unitId, info); break;
    }
}

int AdMediationStandIn::LoadCount(AdFormat format) const { return F(format).loads; }
int AdMediationStandIn::ShowCount(AdFormat format) const { return F(format).shows; }

// --- accessor ---------------------------------------------------------------------------------

AdMediationService& AdMediation::Service() { return Slot().service(); }

void AdMediation::SetService(std::shared_ptr<AdMediationService> service) { Slot().Install(std::move(service)); }

AdMediationStandIn* AdMediation::StandIn() { return Slot().standIn(); }

void AdMediation::Configure(const nlohmann::json& settings) { Slot().Configure(settings); }

void AdMediation::Reset() { Slot().Reset(); }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("AdMediation", [] { AdMediation::Reset(); });
}  // namespace

}  // namespace rt
