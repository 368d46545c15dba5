#pragma once
// The game's one advertising service: a banner at the bottom of the screen, interstitials and
// rewarded videos through the mediation service, app-open adverts through the app-open
// service, the no-ads flag, and the show, click and paid-impression reports to analytics. It
// follows one settings record taken from remote configuration, the key-value store or the
// scene, and shows an app-open advert when the player comes back after a pause.
//
// Answers reach the screens one frame after the event that completes them, from routines of
// this component; the two immediate rewarded answers are given within ShowRewardedVideo.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/services/AdMediation.h"
#include "runtime/services/AppOpenAds.h"
#include "runtime/kernel/Object.h"
#include "runtime/time/Time.h"
#include "services/AdsSetting.h"

namespace API::Ads {

// The advertising service's values of the scene data, kept once: the component is made from
// them and carries them as its own members (set before it wakes).
struct AdSceneSettings {
    static constexpr const char* kDefaultRemoteKey = "test_android";

    AdsSetting androidSetting;
    AdsSetting iosSetting;
    bool isUseRemoteSettings = false;
    std::string androidRemoteKey = kDefaultRemoteKey;
    std::string iosRemoteKey = "test_ios";
    bool isAutoLoadFull = false;

    // Reads the members present ("androidSetting", "iosSetting" as records, the flags and
    // keys by name); unreadable members are logged and keep their defaults.
    static AdSceneSettings FromJson(const nlohmann::ordered_json& j);
    // The shipped settings resource "AdManagerSetting" (defaults when it is missing).
    static AdSceneSettings Load();
};

class AdManager : public rt::Component, public AdSceneSettings {
    RT_COMPONENT(AdManager, rt::Component, "API.Ads.AdManager")
public:
    using SceneSettings = AdSceneSettings;
    static constexpr int maxFullRetryCount = 3;
    static constexpr int maxRetryCount = 3;

    AdManager() = default;
    explicit AdManager(SceneSettings settings) : AdSceneSettings(std::move(settings)) {}

    static inline rt::Ref<AdManager> Ins;

    // --- operations of the screens
    void ShowBanner();
    void HideBanner();
    bool CanShowAds() const;
    bool CanRequestBanner() const;
    // The callback runs once, on a later frame; a second call before it answered replaces it.
    void ShowFull(const std::string& location, std::function<void()> callback);
    bool CanShowFull() const;
    bool CanRequestFull() const;
    void ShowRewardedVideo(const std::string& location, std::function<void(bool)> callback);
    bool IsRewardVideoAvailable() const;
    bool IsRewardVideoMediationAvailable() const;
    bool CanRequestVideo() const;
    void ShowAppOpen(const std::string& pos, std::function<void()> callback);
    void RemoveAds();
    std::string GetKey() const { return androidRemoteKey; }
    bool IsAdsLeaveApp() const { return isAdsLeaveApp; }
    void SetIsAdsLeaveApp(bool on) { isAdsLeaveApp = on; }

    // Runs when remote configuration publishes its values.
    void OnServicesInitComplete();

    // --- state, readable for the test panel and tests
    const std::optional<AdsSetting>& curSetting() const { return curSetting_; }
    bool IsAdsInited = false;
    bool IsHideBanner = false;
    int numClickBanner = 0;
    int numClickFull = 0;
    int numClickReward = 0;
    int curRetryFull = 0;
    int currentRetryRewardedVideo = 0;
    float lastTimeShowFull = 0;
    int tierIndex = 1;
    bool showFirstOpen = false;
    bool isShowingAd = false;
    bool triggerCompleteMethod = false;
    bool hasAppOpen() const { return appOpen_ != nullptr; }
    rt::Calendar::TimePoint lastTimeRefocusShow() const { return lastTimeRefocusShow_; }

    // "LastTimeRefocusShow" text: local date-time with seven fraction digits and the offset,
    // "2024-03-05T16:08:09.1234567+09:00", always with "-", "T", ":" and ".".
    static std::string FormatRefocusTime(rt::Calendar::TimePoint utc, std::chrono::seconds offset);
    // The instant of such a text; none when it is not in that form.
    static std::optional<rt::Calendar::TimePoint> ParseRefocusTime(const std::string& text);

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    rt::Task CoWaitForRemoteConfig();
    bool ChooseStoredOrScene();
    bool UseRecordText(const std::string& text);
    void InitAds();
    void OnMediationReady();
    void RegisterBannerEvents();
    void RegisterFullEvents();
    void RegisterRewardEvents();
    void RequestMediationBanner();
    void RequestFull();
    void RequestRewardBasedVideo();
    void RequestAppOpen();
    void OnAppOpenLoaded(std::shared_ptr<rt::AppOpenAd> ad, std::optional<std::string> error);
    void RegisterAppOpenEvents(const std::shared_ptr<rt::AppOpenAd>& ad);
    bool MediationInUse() const;
    const AdsSetting& Setting() const;
    void StartCompleteMethod();     // one-frame delivery of OnFullClosed
    void StartAOACompleteMethod();  // one-frame delivery of OnAOAClosed
    void DeliverReward(bool value);
    rt::Task CoCompleteFull();
    rt::Task CoCompleteAOA();
    rt::Task CoCompleteReward(bool value);
    template <class F>
    auto Guard(F f);

    std::optional<AdsSetting> curSetting_;
    bool isAdsLeaveApp = false;
    bool adsStarted_ = false;
    bool mediationReadySubscribed_ = false;
    bool mediationReady_ = false;
    bool bannerEvents_ = false;
    bool fullEvents_ = false;
    bool rewardEvents_ = false;
    std::function<void()> OnFullClosed;
    std::function<void()> OnAOAClosed;
    std::function<void(bool)> OnCompleteMethod;
    std::shared_ptr<rt::AppOpenAd> appOpen_;
    rt::Calendar::TimePoint lastTimeRefocusShow_{};
    std::weak_ptr<rt::AppOpenAd> shownAd_;  // the advert Show was called on
    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace API::Ads
