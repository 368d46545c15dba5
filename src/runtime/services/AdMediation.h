#pragma once
// The advertising mediation service: banner, interstitial and rewarded video behind one small
// interface. No advertising network is linked into the game; the stand-in answers like one, on
// later frames through the main-thread queue, from its settings ("AdMediationStandIn") and from
// what a test scripts. Every call is logged with the prefix "AdMediation: ". The SDK key is never
// written to the log.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/ServiceEvent.h"

namespace rt {

enum class AdFormat { Banner, Interstitial, Rewarded };
const char* AdFormatName(AdFormat format);

enum class AdErrorCode {
    Unspecified,
    NoFill,
    NetworkError,
    NetworkTimeout,
    NoNetwork,
    FullscreenAdAlreadyShowing,
    FullscreenAdNotReady,
};
const char* AdErrorCodeName(AdErrorCode code);
std::optional<AdErrorCode> ParseAdErrorCode(const std::string& name);

// What the service tells about a shown or loaded advert.
struct AdInfo {
    std::string adUnitId;
    std::string networkName;
    double revenue = 0;  // in US dollars
};

struct AdError {
    AdErrorCode code = AdErrorCode::Unspecified;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

enum class BannerPosition { TopCenter, BottomCenter };

class AdMediationService : public std::enable_shared_from_this<AdMediationService> {
public:
    using UnitEvent = ServiceEvent<const std::string&, const AdInfo&>;
    using ErrorEvent = ServiceEvent<const std::string&, const AdError&>;

    struct BannerEvents {
        UnitEvent loaded;
        ErrorEvent loadFailed;
        UnitEvent clicked;
        UnitEvent revenuePaid;
    };
    struct InterstitialEvents {
        UnitEvent loaded;
        ErrorEvent loadFailed;
        UnitEvent clicked;
        ServiceEvent<const std::string&, const AdError&, const AdInfo&> displayFailed;
        UnitEvent hidden;
        UnitEvent revenuePaid;
    };
    struct RewardedEvents {
        UnitEvent loaded;
        ErrorEvent loadFailed;
        ServiceEvent<const std::string&, const AdError&, const AdInfo&> displayFailed;
        UnitEvent displayed;
        UnitEvent clicked;
        UnitEvent hidden;
        ServiceEvent<const std::string&, const AdReward&, const AdInfo&> rewardReceived;
        UnitEvent revenuePaid;
    };

    virtual ~AdMediationService() = default;

    virtual void SetSdkKey(const std::string& key) = 0;
    // Starts the service; `sdkInitialized` is raised on a later frame.
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;

    virtual void CreateBanner(const std::string& unitId, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& unitId, Color color) = 0;
    virtual void ShowBanner(const std::string& unitId) = 0;
    virtual void HideBanner(const std::string& unitId) = 0;

    virtual void LoadInterstitial(const std::string& unitId) = 0;
    virtual bool IsInterstitialReady(const std::string& unitId) const = 0;
    virtual void ShowInterstitial(const std::string& unitId) = 0;

    virtual void LoadRewardedAd(const std::string& unitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& unitId) const = 0;
    virtual void ShowRewardedAd(const std::string& unitId) = 0;

    ServiceEvent<> sdkInitialized;
    BannerEvents banner;
    InterstitialEvents interstitial;
    RewardedEvents rewarded;
};

// How a shown interstitial or rewarded video ends. Complete: watched (a rewarded video earns
// its reward, then closes); Skip: closed without a reward; HiddenBeforeReward: the close is
// reported before the reward; DisplayFailed: it cannot be shown; Hold: it stays on screen
// until FinishHeldShow.
enum class AdShowOutcome { Complete, Skip, HiddenBeforeReward, DisplayFailed, Hold };

class AdMediationStandIn : public AdMediationService {
public:
    // Settings (every member optional):
    //   {"answerDelayFrames": 1, "initializes": true, "networkName": "StandInNetwork",
    //    "revenue": 0.0012,
    //    "banner": {"fill": true, "error": "NoFill"},
    //    "interstitial": {"fill": true, "error": "NoFill", "show": "complete"},
    //    "rewarded": {"fill": true, "error": "NoFill", "show": "complete"}}
    // "show" is one of "complete", "skip", "hiddenBeforeReward", "displayFailed", "hold".
    // Unknown words are logged and leave the setting as it was.
    void Configure(const nlohmann::json& settings);

    void SetSdkKey(const std::string& key) override;
    void InitializeSdk() override;
    bool IsInitialized() const override { return initialized_; }
    void CreateBanner(const std::string& unitId, BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string& unitId, Color color) override;
    void ShowBanner(const std::string& unitId) override;
    void HideBanner(const std::string& unitId) override;
    void LoadInterstitial(const std::string& unitId) override;
    bool IsInterstitialReady(const std::string& unitId) const override;
    void ShowInterstitial(const std::string& unitId) override;
    void LoadRewardedAd(const std::string& unitId) override;
    bool IsRewardedAdReady(const std::string& unitId) const override;
    void ShowRewardedAd(const std::string& unitId) override;

    // --- scripting
    void SetAnswerDelayFrames(int frames) { delay_ = frames < 0 ? 0 : frames; }
    int answerDelayFrames() const { return delay_; }
    void SetInitializes(bool on) { initializes_ = on; }
    void SetFill(AdFormat format, bool fill, AdErrorCode error = AdErrorCode::NoFill);
    // Results of the next loads of that format, used before the fill setting.
    void QueueLoadResults(AdFormat format, std::vector<bool> results);
    void SetShowOutcome(AdFormat format, AdShowOutcome outcome);
    void SetNetworkName(std::string name) { network_ = std::move(name); }
    void SetRevenue(double revenue) { revenue_ = revenue; }
    // Marks an advert of that unit ready at once, as if a load had finished unseen.
    void MakeReady(AdFormat format, const std::string& unitId);

    // --- the player's actions and late reports, raised at once
    void Click(AdFormat format, const std::string& unitId);
    void PayRevenue(AdFormat format, const std::string& unitId);
    // Ends the held show of that format with `outcome` (Hold is treated as Complete).
    // False when none is held.
    bool FinishHeldShow(AdFormat format, AdShowOutcome outcome);
    bool HasHeldShow(AdFormat format) const;

    // --- what happened
    bool sdkKeySet() const { return !sdkKey_.empty(); }
    bool IsBannerCreated(const std::string& unitId) const;
    bool IsBannerShown(const std::string& unitId) const;
    std::optional<Color> BannerColor(const std::string& unitId) const;
    std::optional<BannerPosition> BannerPositionOf(const std::string& unitId) const;
    int LoadCount(AdFormat format) const;
    int ShowCount(AdFormat format) const;
    const std::vector<std::string>& Calls() const { return calls_; }

private:
    struct FormatState {
        bool fill = true;
        AdErrorCode error = AdErrorCode::NoFill;
        AdShowOutcome outcome = AdShowOutcome::Complete;
        std::vector<bool> queued;
        std::set<std::string> ready;
        std::set<std::string> loading;
        std::optional<std::string> held;  // unit of the show on hold
        int loads = 0;
        int shows = 0;
    };
    struct BannerState {
        BannerPosition position = BannerPosition::BottomCenter;
        std::optional<Color> color;
        bool loaded = false;
        bool shown = false;
    };

    void Call(const std::string& text);
    FormatState& F(AdFormat format) { return formats_[static_cast<int>(format)]; }
    const FormatState& F(AdFormat format) const { return formats_[static_cast<int>(format)]; }
    AdInfo Info(const std::string& unitId) const { return AdInfo{unitId, network_, revenue_}; }
    bool NextLoadFills(AdFormat format);
    void Load(AdFormat format, const std::string& unitId);
    void Show(AdFormat format, const std::string& unitId);
    void EndShow(AdFormat format, const std::string& unitId, AdShowOutcome outcome);
    void Answer(std::function<void(AdMediationStandIn&)> fn);

    int delay_ = 1;
    bool initializes_ = true;
    bool initialized_ = false;
    bool initializing_ = false;
    std::string sdkKey_;
    std::string network_ = "StandInNetwork";
    double revenue_ = 0.0012;
    FormatState formats_[3];
    std::map<std::string, BannerState> banners_;
    std::vector<std::string> calls_;
};

class AdMediation {
public:
    // The installed service: the stand-in unless another was set.
    static AdMediationService& Service();
    static void SetService(std::shared_ptr<AdMediationService> service);
    // The stand-in when it is the installed service, else null.
    static AdMediationStandIn* StandIn();
    // Configures the stand-in (nothing when another service is installed).
    static void Configure(const nlohmann::json& settings);
    // A fresh stand-in with its defaults; answers still pending from the old one are dropped.
    static void Reset();
};

}  // namespace rt
