/*
 * Picks one advertising record, starts the app-open and mediation services from it, and turns
 * screen requests into service calls and service events into answers. Awake reaches InitAds
 * directly or through OnServicesInitComplete, and the mediation part waits further for
 * OnMediationReady. The show methods park the caller's callback in a member; a closing or failing
 * event then starts a routine that hands it over one frame later. The click counters, the no-ads
 * flag and the time of the last interstitial decide what may be requested or shown. Event
 * subscriptions on long-lived services leave a removal function in unsubscribe_, which OnDestroy
 * runs.
 */
#include "services/AdManager.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <utility>

#include <date/date.h>

#include "core/StaticClass.h"
#include "runtime/kernel/Log.h"
#include "runtime/services/RemoteConfigService.h"
#include "runtime/store/Resources.h"
#include "runtime/time/Routine.h"
#include "runtime/store/Store.h"
#include "services/LogEventManager.h"
#include "services/RemoteConfigManager.h"
#include "services/ServiceRoot.h"
#include "util/StringExt.h"

namespace API::Ads {
namespace {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
constexpr const char* kLastTimeRefocusShow = "LastTimeRefocusShow";
constexpr const char* kNetwork = "Admob";

rt::AdMediationService& Mediation() { return rt::AdMediation::Service(); }

// Can be null, so every caller tests the pointer before it reports.
API::LogEvent::LogEventManager* Analytics() { return API::LogEvent::LogEventManager::Ins.get(); }

// Reads exactly `n` digits at s[pos].
bool Digits(const std::string& s, size_t pos, size_t n, int& out) {
    // The length is tested before any character is read, so a short text gives false instead of a
    // read past its end.
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    // Written after the last digit has passed; on failure the caller's variable keeps whatever it
    // held.
    out = v;
    return true;
}

}  // namespace

// Handlers of service events and answers run only while this component lives.
template <class F>
auto AdManager::Guard(F f) {
    // The wrapped bodies capture a plain this, so the reference is tested at each call, before f
    // touches any member. The lambda is not mutable, which makes the stored f const: a mutable
    // handler would not compile here.
    return [self = rt::RefOf(this), f = std::move(f)](auto&&... args) {
        if (self) f(std::forward<decltype(args)>(args)...);
    };
}

// --- scene settings ------------------------------------------------------------------------------

AdSceneSettings AdSceneSettings::FromJson(const nlohmann::ordered_json& j) {
    // Starts from the defaults, so a value that is not an object, or an object with members left
    // out, still gives a complete set of settings.
    AdSceneSettings s;
    if (!j.is_object()) return s;
    auto record = [&](const char* name, AdsSetting& out) {
        auto it = j.find(name);
        if (it == j.end()) return;
        std::string error;
        if (auto r = AdsSetting::FromJsonObject(*it, &error))
            out = *r;
        else
            rt::Log::Error(std::string("AdManager : ") + name + " cannot be read (" + error + ")");
    };
    record("androidSetting", s.androidSetting);
    record("iosSetting", s.iosSetting);
    // A flag or text of another JSON type is passed over without a log entry, unlike a record, and
    // the default stays.
    auto flag = [&](const char* name, bool& out) {
        if (auto it = j.find(name); it != j.end() && it->is_boolean()) out = it->get<bool>();
    };
    auto text = [&](const char* name, std::string& out) {
        if (auto it = j.find(name); it != j.end() && it->is_string()) out = it->get<std::string>();
    };
    flag("isUseRemoteSettings", s.isUseRemoteSettings);
    text("androidRemoteKey", s.androidRemoteKey);
    text("iosRemoteKey", s.iosRemoteKey);
    flag("isAutoLoadFull", s.isAutoLoadFull);
    return s;
}

AdSceneSettings AdSceneSettings::Load() {
    return FromJson(rt::Resources::LoadSettings("AdManagerSetting"));
}

// --- the refocus time text ---------------------------------------------------------------------

std::string AdManager::FormatRefocusTime(rt::Calendar::TimePoint utc, std::chrono::seconds offset) {
    // A tick is 100 ns, so %S prints the seconds with exactly seven fraction digits. Adding the
    // offset first makes the UTC formatter print local wall time: 07:08:09 UTC with 32400 seconds
    // prints as 16:08:09.
    const auto local = std::chrono::floor<Ticks>(utc + offset);
    std::string text = date::format("%Y-%m-%dT%H:%M:%S", local);
    const auto total = offset.count();
    // The sign is printed separately, so the minutes are taken from the absolute value: -12600
    // seconds gives 210 minutes and the text "-03:30".
    const long long mins = std::llabs(total) / 60;
    char buf[8];
    // The remainder by 100 holds the hours to two digits, so the text is six characters and fits
    // the buffer with its terminator.
    std::snprintf(buf, sizeof buf, "%c%02lld:%02lld", total < 0 ? '-' : '+', (mins / 60) % 100, mins % 60);
    return text + buf;
}

// Accepts the text FormatRefocusTime writes, and also a shorter fraction or none. Any other shape
// or an impossible date gives an empty result, which InitAds treats like a missing time.
std::optional<rt::Calendar::TimePoint> AdManager::ParseRefocusTime(const std::string& s) {
    // yyyy-MM-ddTHH:mm:ss[.f{1,7}](+|-)hh:mm
    int y, mo, d, h, mi, sec, oh, om;
    // The size test stands before the first direct index. Date and time fill positions 0 to 18, so
    // at least 20 characters also guarantee that position 19, the dot or the sign, exists.
    if (!Digits(s, 0, 4, y) || s.size() < 20 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
        !Digits(s, 8, 2, d) || s[10] != 'T' || !Digits(s, 11, 2, h) || s[13] != ':' || !Digits(s, 14, 2, mi) ||
        s[16] != ':' || !Digits(s, 17, 2, sec))
        return std::nullopt;
    size_t pos = 19;
    int64_t fraction = 0;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        size_t n = 0;
        // Stops after seven digits; an eighth would be left at pos, where the sign is expected,
        // and the text is refused.
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && n < 7) {
            fraction = fraction * 10 + (s[pos] - '0');
            ++pos;
            ++n;
        }
        if (n == 0) return std::nullopt;
        // Scales a short fraction up to ticks: ".5" reads as 5 with n = 1, and six multiplications
        // make it 5000000 ticks, half a second.
        for (; n < 7; ++n) fraction *= 10;
    }
    // The offset must be exactly the last six characters, so trailing text is refused and the
    // indexes after pos stay inside the string.
    if (pos + 6 != s.size() || (s[pos] != '+' && s[pos] != '-') || !Digits(s, pos + 1, 2, oh) || s[pos + 3] != ':' ||
        !Digits(s, pos + 4, 2, om))
        return std::nullopt;
    const date::year_month_day ymd{date::year{y}, date::month{unsigned(mo)}, date::day{unsigned(d)}};
    // Digits alone would let through February 30 or hour 24; ymd.ok() checks the day against its
    // month and year. The hours of the offset may go up to 14.
    if (!ymd.ok() || h > 23 || mi > 59 || sec > 59 || oh > 14 || om > 59) return std::nullopt;
    const auto offset = std::chrono::hours(oh) + std::chrono::minutes(om);
    const auto local = date::sys_days(ymd) + std::chrono::hours(h) + std::chrono::minutes(mi) +
                       std::chrono::seconds(sec) + Ticks(fraction);
    // Local time is ahead of UTC for a plus sign, so the offset is taken away: 16:08:09+09:00
    // becomes 07:08:09 UTC.
    const auto utc = s[pos] == '+' ? local - offset : local + offset;
    return std::chrono::time_point_cast<rt::Calendar::TimePoint::duration>(utc);
}

// --- start ------------------------------------------------------------------------------------------

void AdManager::Awake() {
    // A second instance returns before it replaces Ins, reads the store or starts a service, so
    // the first one keeps its subscriptions and state.
    if (Ins && Ins.get() != this) {
        API::DestroyDuplicateRoot(*this, Ins.get());
        return;
    }
    Ins = rt::RefOf(this);
    rt::DontDestroyOnLoad(gameObjectRef());  // keeps the whole root alive
    // With remote settings on, InitAds is left to OnServicesInitComplete. Until then curSetting_
    // is empty and the gates work with a default record.
    if (isUseRemoteSettings) {
        StartCoroutine(CoWaitForRemoteConfig(), "WaitForRemoteConfig");
        return;
    }
    if (ChooseStoredOrScene()) InitAds();
}

rt::Task AdManager::CoWaitForRemoteConfig() {
    // The remote configuration manager may wake after this component, so the routine polls for its
    // instance instead of expecting it in Awake.
    co_await rt::WaitUntil{[] { return bool(API::RemoteConfig::RemoteConfigManager::Ins); }};
    auto remote = API::RemoteConfig::RemoteConfigManager::Ins;
    if (!remote) co_return;
    const int id = remote->OnFetchComplete.Add(Guard([this] { OnServicesInitComplete(); }));
    // The removal function asks the reference for the manager again when it runs, because the
    // manager may be gone by the time this component is destroyed.
    unsubscribe_.push_back([remote, id] {
        if (auto* m = remote.get()) m->OnFetchComplete.Remove(id);
    });
}

void AdManager::OnDestroy() {
    for (auto& fn : unsubscribe_) fn();
    unsubscribe_.clear();
}

// Replaces curSetting_ only after the whole text has been read; on failure the former record stays
// and the caller must not go on to InitAds.
bool AdManager::UseRecordText(const std::string& text) {
    std::string error;
    auto record = AdsSetting::FromJson(text, &error);
    if (!record) {
        rt::Log::Error("AdManager : the advertising record cannot be read (" + error + ")");
        return false;
    }
    curSetting_ = std::move(*record);
    return true;
}

// The text "O" stands for nothing stored. The first run then uses the scene's record and saves it,
// so later runs read the stored one and a changed scene record has no effect while that exists.
// False means the stored text could not be read, and the adverts are not started.
bool AdManager::ChooseStoredOrScene() {
    const std::string stored = rt::Store::GetString(StaticClass::ADS_SETTING, "O");
    if (stored == "O") {
        curSetting_ = androidSetting;
        rt::Store::SetString(StaticClass::ADS_SETTING, androidSetting.ToJson());
        return true;
    }
    return UseRecordText(stored);
}

void AdManager::OnServicesInitComplete() {
    // A later fetch does not swap the record under services that are already running.
    if (adsStarted_) return;
    const std::string key = androidRemoteKey;
    const std::string value = MyAPIExtention::CheckCorrect(rt::RemoteConfigService::Service().GetString(key));
    // The record carries the mediation SDK key: it never goes to the log.
    rt::Log::Info("Key " + key + ": " + AdsSetting::MaskForLog(value));
    // Here too "O" means there is no record, so the choice falls back to the stored or scene one.
    if (value == "O") {
        if (ChooseStoredOrScene()) InitAds();
        return;
    }
    // The text is parsed before it is stored, so an unreadable remote record cannot overwrite a
    // good one kept from an earlier run.
    if (!UseRecordText(value)) return;
    rt::Store::SetString(StaticClass::ADS_SETTING, value);
    InitAds();
}

void AdManager::InitAds() {
    // Needs a chosen record and runs its body once. The flag goes up before any service is called,
    // so a call made from within the start returns here.
    if (adsStarted_ || !curSetting_) return;
    adsStarted_ = true;
    rt::Log::Info("InitAds");

    const std::string stored = rt::Store::GetString(kLastTimeRefocusShow, "O");
    std::optional<rt::Calendar::TimePoint> last;
    if (stored != "O") last = ParseRefocusTime(stored);
    // Missing or unreadable: a day ago, so the first resume passes the cool-down.
    lastTimeRefocusShow_ = last ? *last : rt::Calendar::UtcNow() - std::chrono::hours(24);

    const AdsSetting& s = *curSetting_;
    // Dated back by one full interval so that the first interstitial need not wait: with an
    // interval of 30 at time 5 the value is -25, and CanShowFull sees 30 seconds gone.
    lastTimeShowFull = rt::Time::time() - static_cast<float>(s.TimeBetweenShowFull);

    // App-open adverts have their own service, so their start does not depend on the mediation
    // switch or key below.
    rt::AppOpenAds::Service().Initialize(Guard([this] { RequestAppOpen(); }));
    rt::Log::Info("AdsInited");

    if (s.IsUseApplovin) {
        if (s.SDK_KEY_APPLOVIN.empty()) return;
        if (!mediationReadySubscribed_) {
            mediationReadySubscribed_ = true;
            // Subscribed before InitializeSdk, so an answer given during that call is heard. The
            // removal function holds the service weakly and does nothing if the service went
            // first.
            auto& svc = Mediation();
            std::weak_ptr<rt::AdMediationService> weak = svc.weak_from_this();
            const int id = svc.sdkInitialized.Add(Guard([this] { OnMediationReady(); }));
            unsubscribe_.push_back([weak, id] {
                if (auto m = weak.lock()) m->sdkInitialized.Remove(id);
            });
        }
        Mediation().SetSdkKey(s.SDK_KEY_APPLOVIN);
        Mediation().InitializeSdk();
        return;
    }
    if (s.IsBannerInStart && !IsHideBanner) {
        rt::Log::Info("IsBannerInStart");
        ShowBanner();
    }
    // Without mediation there is no ready event to wait for, so the start counts as finished here;
    // the mediation branch leaves this to OnMediationReady.
    IsAdsInited = true;
}

void AdManager::OnMediationReady() {
    if (mediationReady_) return;
    // Must be set before the requests below: they test MediationInUse, which is false until this
    // flag is up.
    mediationReady_ = true;
    // Both event sets are registered here whatever the switches say: without them a shown
    // interstitial or rewarded video would never answer its caller.
    RegisterFullEvents();
    RegisterRewardEvents();
    RequestRewardBasedVideo();
    if (isAutoLoadFull) RequestFull();
    RequestMediationBanner();
    // IsHideBanner remembers a HideBanner call that came before the start was finished, so a
    // screen that wanted no banner does not get one now. ShowBanner comes after
    // RequestMediationBanner because that call creates the banner.
    if (Setting().IsBannerInStart && !IsHideBanner) {
        rt::Log::Info("IsBannerInStart");
        ShowBanner();
    }
    IsAdsInited = true;
}

// --- gates --------------------------------------------------------------------------------------

const AdsSetting& AdManager::Setting() const {
    // Lets the gates and handlers read limits and unit ids without testing for a missing record.
    // It is static because a reference to it is returned.
    static const AdsSetting kNone;
    return curSetting_ ? *curSetting_ : kNone;
}

bool AdManager::MediationInUse() const { return curSetting_ && curSetting_->IsUseApplovin && mediationReady_; }

// The no-ads flag stops banners, interstitials and app-open adverts. The rewarded video methods do
// not ask it, so a player without adverts can still watch for a reward.
bool AdManager::CanShowAds() const { return rt::Store::GetInt(StaticClass::REMOVE_ADS, 0) == 0; }
bool AdManager::CanRequestBanner() const { return numClickBanner < Setting().MaxClickBanner; }
// With an interval of 30, an interstitial shown at time 100 allows the next from time 130 on.
bool AdManager::CanShowFull() const {
    return rt::Time::time() - lastTimeShowFull >= static_cast<float>(Setting().TimeBetweenShowFull);
}
bool AdManager::CanRequestFull() const { return numClickFull < Setting().MaxClickFull && CanShowAds(); }
bool AdManager::CanRequestVideo() const { return numClickReward < Setting().MaxClickVideo; }

bool AdManager::IsRewardVideoMediationAvailable() const {
    return MediationInUse() && Mediation().IsRewardedAdReady(Setting().REWARD_ID_APPLOVIN);
}
bool AdManager::IsRewardVideoAvailable() const { return IsRewardVideoMediationAvailable(); }

// --- banner ---------------------------------------------------------------------------------------

void AdManager::RegisterBannerEvents() {
    if (bannerEvents_) return;
    bannerEvents_ = true;
    auto& ev = Mediation().banner;
    std::weak_ptr<rt::AdMediationService> weak = Mediation().weak_from_this();
    // With a limit of 3, the third click hides the banner, and ShowBanner then refuses it. The
    // raised isAdsLeaveApp tells OnApplicationPause that the player left through an advert.
    const int clicked = ev.clicked.Add(Guard([this](const std::string&, const rt::AdInfo&) {
        ++numClickBanner;
        if (auto* a = Analytics()) a->OnAdClickLogEvent("Banner", kNetwork, numClickBanner);
        isAdsLeaveApp = true;
        if (numClickBanner >= Setting().MaxClickBanner) HideBanner();
    }));
    const int failed =
        ev.loadFailed.Add(Guard([](const std::string&, const rt::AdError&) { rt::Log::Info("FailLoadBanner"); }));
    const int paid = ev.revenuePaid.Add(Guard([](const std::string&, const rt::AdInfo& info) {
        if (auto* a = Analytics()) a->OnMediationAdsRevenuePaid(info, "Banner");
    }));
    unsubscribe_.push_back([weak, clicked, failed, paid] {
        if (auto m = weak.lock()) {
            m->banner.clicked.Remove(clicked);
            m->banner.loadFailed.Remove(failed);
            m->banner.revenuePaid.Remove(paid);
        }
    });
}

void AdManager::RequestMediationBanner() {
    if (!CanShowAds()) {
        rt::Log::Info("RequestCan'tShow");
        return;
    }
    if (numClickBanner >= Setting().MaxClickBanner) {
        rt::Log::Info("RequestCan'tRequest");
        return;
    }
    // Registered before the banner is created, so a load failure that follows is heard.
    RegisterBannerEvents();
    const std::string& unit = Setting().BANNER_ID_APPLOVIN;
    Mediation().CreateBanner(unit, rt::BannerPosition::BottomCenter);
    // NoColor asks for white with zero alpha, a transparent background; every other setting gives
    // black.
    Mediation().SetBannerBackgroundColor(
        unit, Setting().BannerColor == BannerColor::NoColor ? rt::Color(1, 1, 1, 0) : rt::Color::Black());
}

void AdManager::ShowBanner() {
    if (!curSetting_) return;
    if (!CanShowAds() || !curSetting_->IsShowBanner) {
        rt::Log::Info("Can't Show Banner");
        return;
    }
    if (numClickBanner >= curSetting_->MaxClickBanner) {
        rt::Log::Info("Can't Request Banner");
        return;
    }
    // A call made before mediation is ready shows nothing and is not remembered; the start shows
    // the banner by itself only if IsBannerInStart is set.
    if (MediationInUse()) {
        rt::Log::Info("ShowBanner");
        Mediation().ShowBanner(curSetting_->BANNER_ID_APPLOVIN);
    }
}

void AdManager::HideBanner() {
    // Before the start is finished there may be no banner to hide, so the wish is kept for the
    // start code to read.
    if (!IsAdsInited) {
        IsHideBanner = true;
        return;
    }
    if (MediationInUse()) Mediation().HideBanner(Setting().BANNER_ID_APPLOVIN);
}

void AdManager::RemoveAds() {
    // Stored before the banner is hidden, so the choice outlasts this session and CanShowAds is
    // already false for any later request.
    rt::Store::SetInt(StaticClass::REMOVE_ADS, 1);
    HideBanner();
}

// --- interstitial ---------------------------------------------------------------------------------

void AdManager::RegisterFullEvents() {
    if (fullEvents_) return;
    fullEvents_ = true;
    auto& ev = Mediation().interstitial;
    std::weak_ptr<rt::AdMediationService> weak = Mediation().weak_from_this();
    const int loaded = ev.loaded.Add(Guard([this](const std::string&, const rt::AdInfo&) { curRetryFull = 0; }));
    // Retries at once, up to three times: one request can lead to four loads in a row. The count
    // goes back to zero only on a successful load, so after a full run of failures a new request
    // gets a single try.
    const int failed = ev.loadFailed.Add(Guard([this](const std::string&, const rt::AdError& e) {
        rt::Log::Info(std::string("Interstitial ad failed to load with error code: ") + rt::AdErrorCodeName(e.code));
        if (curRetryFull < maxFullRetryCount) {
            ++curRetryFull;
            Mediation().LoadInterstitial(Setting().FULL_ID_APPLOVIN);
        }
    }));
    const int clicked = ev.clicked.Add(Guard([this](const std::string&, const rt::AdInfo&) {
        isAdsLeaveApp = true;
        ++numClickFull;
        if (auto* a = Analytics()) a->OnAdClickLogEvent("Interstitial", kNetwork, numClickFull);
    }));
    // A failed display ends the show just as a close does. Both must answer, or the screen that
    // called ShowFull would wait for good.
    const int displayFailed =
        ev.displayFailed.Add(Guard([this](const std::string&, const rt::AdError& e, const rt::AdInfo&) {
            rt::Log::Error(e.message);
            if (isAutoLoadFull) RequestFull();
            StartCompleteMethod();
        }));
    const int hidden = ev.hidden.Add(Guard([this](const std::string&, const rt::AdInfo&) {
        if (isAutoLoadFull) RequestFull();
        StartCompleteMethod();
    }));
    const int paid = ev.revenuePaid.Add(Guard([](const std::string&, const rt::AdInfo& info) {
        if (auto* a = Analytics()) a->OnMediationAdsRevenuePaid(info, "Interstitial");
    }));
    unsubscribe_.push_back([weak, loaded, failed, clicked, displayFailed, hidden, paid] {
        if (auto m = weak.lock()) {
            m->interstitial.loaded.Remove(loaded);
            m->interstitial.loadFailed.Remove(failed);
            m->interstitial.clicked.Remove(clicked);
            m->interstitial.displayFailed.Remove(displayFailed);
            m->interstitial.hidden.Remove(hidden);
            m->interstitial.revenuePaid.Remove(paid);
        }
    });
}

void AdManager::RequestFull() {
    // An advert that is already loaded is kept; the request is also dropped when adverts are
    // removed or the click limit is reached.
    if (!CanRequestFull() || !MediationInUse() || Mediation().IsInterstitialReady(Setting().FULL_ID_APPLOVIN)) return;
    RegisterFullEvents();
    Mediation().LoadInterstitial(Setting().FULL_ID_APPLOVIN);
}

void AdManager::ShowFull(const std::string& location, std::function<void()> callback) {
    // Stored before any test, since every path below ends in StartCompleteMethod: at once when
    // nothing is shown, otherwise from the hidden or displayFailed event.
    OnFullClosed = std::move(callback);
    if (curSetting_ && CanShowAds() && CanShowFull() && MediationInUse()) {
        const std::string& unit = curSetting_->FULL_ID_APPLOVIN;
        if (Mediation().IsInterstitialReady(unit)) {
            // Raised before the show, so the pause that a full-screen advert may cause is not
            // taken for the player leaving the game.
            isAdsLeaveApp = true;
            // The interval counts from the show, not from the close.
            lastTimeShowFull = rt::Time::time();
            Mediation().ShowInterstitial(unit);
            if (auto* a = Analytics()) a->OnAdShowLogEvent(location, "full");
            return;  // the answer waits for the close
        }
        // Reached when everything allowed a show but no advert was loaded. It asks for one for
        // next time, whatever isAutoLoadFull says, and the caller still gets its answer.
        RequestFull();
    }
    StartCompleteMethod();
}

void AdManager::StartCompleteMethod() {
    rt::Log::Info("StartCompleteMethod");
    StartCoroutine(CoCompleteFull());
}

rt::Task AdManager::CoCompleteFull() {
    co_await rt::NextFrame{};
    // The callback leaves the member before it runs, so it may call ShowFull again without its new
    // callback being wiped. The explicit null is needed because a moved-from std::function has no
    // defined content; a second routine in flight then finds nothing to call.
    auto cb = std::move(OnFullClosed);
    OnFullClosed = nullptr;
    if (cb) cb();
}

// --- rewarded video ---------------------------------------------------------------------------------

void AdManager::RegisterRewardEvents() {
    if (rewardEvents_) return;
    rewardEvents_ = true;
    auto& ev = Mediation().rewarded;
    std::weak_ptr<rt::AdMediationService> weak = Mediation().weak_from_this();
    const int loaded =
        ev.loaded.Add(Guard([this](const std::string&, const rt::AdInfo&) { currentRetryRewardedVideo = 0; }));
    const int failed = ev.loadFailed.Add(Guard([this](const std::string&, const rt::AdError& e) {
        rt::Log::Info(std::string("Rewarded ad failed to load with error code: ") + rt::AdErrorCodeName(e.code));
        if (currentRetryRewardedVideo < maxRetryCount) {
            ++currentRetryRewardedVideo;
            Mediation().LoadRewardedAd(Setting().REWARD_ID_APPLOVIN);
        }
    }));
    const int displayFailed =
        ev.displayFailed.Add(Guard([this](const std::string&, const rt::AdError& e, const rt::AdInfo&) {
            rt::Log::Info(std::string("Rewarded ad failed to display with error code: ") +
                          rt::AdErrorCodeName(e.code));
            RequestRewardBasedVideo();
            if (triggerCompleteMethod) DeliverReward(false);
        }));
    const int displayed =
        ev.displayed.Add(Guard([](const std::string&, const rt::AdInfo&) { rt::Log::Info("ShowReward"); }));
    const int clicked = ev.clicked.Add(Guard([this](const std::string&, const rt::AdInfo&) {
        isAdsLeaveApp = true;
        ++numClickReward;
        if (auto* a = Analytics()) a->OnAdClickLogEvent("Video", kNetwork, numClickReward);
    }));
    // A reward that came first has lowered triggerCompleteMethod, so the close adds no second
    // answer. If the flag is still up, the video ended without a reward and the caller gets false.
    const int hidden = ev.hidden.Add(Guard([this](const std::string&, const rt::AdInfo&) {
        RequestRewardBasedVideo();
        if (triggerCompleteMethod) DeliverReward(false);
    }));
    const int reward =
        ev.rewardReceived.Add(Guard([this](const std::string&, const rt::AdReward&, const rt::AdInfo&) {
            // Lowered before the answer is queued, so the close event that follows does not queue
            // false as well.
            triggerCompleteMethod = false;
            RequestRewardBasedVideo();
            DeliverReward(true);
        }));
    const int paid = ev.revenuePaid.Add(Guard([](const std::string&, const rt::AdInfo& info) {
        if (auto* a = Analytics()) a->OnMediationAdsRevenuePaid(info, "Rewarded");
    }));
    unsubscribe_.push_back([weak, loaded, failed, displayFailed, displayed, clicked, hidden, reward, paid] {
        if (auto m = weak.lock()) {
            auto& r = m->rewarded;
            r.loaded.Remove(loaded);
            r.loadFailed.Remove(failed);
            r.displayFailed.Remove(displayFailed);
            r.displayed.Remove(displayed);
            r.clicked.Remove(clicked);
            r.hidden.Remove(hidden);
            r.rewardReceived.Remove(reward);
            r.revenuePaid.Remove(paid);
        }
    });
}

void AdManager::RequestRewardBasedVideo() {
    if (numClickReward >= Setting().MaxClickVideo || !MediationInUse() ||
        Mediation().IsRewardedAdReady(Setting().REWARD_ID_APPLOVIN))
        return;
    RegisterRewardEvents();
    Mediation().LoadRewardedAd(Setting().REWARD_ID_APPLOVIN);
}

// Three outcomes: with mediation switched off in the record the caller gets true at once, with a
// loaded video the answer waits for its events, and otherwise a load is requested and the caller
// gets false at once.
void AdManager::ShowRewardedVideo(const std::string& location, std::function<void(bool)> callback) {
    OnCompleteMethod = std::move(callback);
    triggerCompleteMethod = true;
    // Clears both members before the call, because the callback runs inside ShowRewardedVideo and
    // may itself start another video.
    auto answerNow = [this](bool value) {
        auto cb = std::move(OnCompleteMethod);
        OnCompleteMethod = nullptr;
        triggerCompleteMethod = false;
        if (cb) cb(value);
    };
    if (curSetting_ && !curSetting_->IsUseApplovin) {
        answerNow(true);
        return;
    }
    if (IsRewardVideoMediationAvailable()) {
        isAdsLeaveApp = true;
        Mediation().ShowRewardedAd(curSetting_->REWARD_ID_APPLOVIN);
        if (auto* a = Analytics()) a->OnAdShowLogEvent(location, "reward");
        return;
    }
    RequestRewardBasedVideo();
    answerNow(false);
}

void AdManager::DeliverReward(bool value) {
    // Lowered now and not in the routine, so another ending event within the same frame does not
    // queue a second false.
    if (!value) triggerCompleteMethod = false;
    StartCoroutine(CoCompleteReward(value));
}

rt::Task AdManager::CoCompleteReward(bool value) {
    co_await rt::NextFrame{};
    auto cb = std::move(OnCompleteMethod);
    OnCompleteMethod = nullptr;
    if (cb) cb(value);
}

// --- app-open advert --------------------------------------------------------------------------------

void AdManager::RequestAppOpen() {
    if (!CanShowAds()) return;
    const AdsSetting& s = Setting();
    // Any tier other than 2 or 3 uses the first unit. OnAppOpenLoaded moves tierIndex on after a
    // failure.
    const std::string& unit = tierIndex == 3 ? s.ID_TIER_3 : tierIndex == 2 ? s.ID_TIER_2 : s.ID_TIER_1;
    rt::Log::Info("Start request Open App Ads Tier " + std::to_string(tierIndex));
    rt::AppOpenAds::Service().Load(unit, rt::AdOrientation::Portrait, rt::AdRequest{},
                                   Guard([this](std::shared_ptr<rt::AppOpenAd> ad, std::optional<std::string> error) {
                                       OnAppOpenLoaded(std::move(ad), std::move(error));
                                   }));
}

void AdManager::OnAppOpenLoaded(std::shared_ptr<rt::AppOpenAd> ad, std::optional<std::string> error) {
    if (error || !ad) {
        rt::Log::Info("Failed to load the ad. (reason: " + error.value_or("no advert") + "), tier " +
                      std::to_string(tierIndex));
        // A failure tries the next unit at once: 1, then 2, then 3. After the third the index
        // returns to 1 and the loading stops until something calls RequestAppOpen again.
        if (++tierIndex > 3) {
            tierIndex = 1;
            return;
        }
        RequestAppOpen();
        return;
    }
    rt::Log::Info("OpenAdsLoaded");
    appOpen_ = std::move(ad);
    tierIndex = 1;
    // The first advert loaded in this component's life is shown at once; later ones wait in
    // appOpen_ for a resume or a screen.
    if (!showFirstOpen) {
        ShowAppOpen("first_open", nullptr);
        showFirstOpen = true;
    }
}

void AdManager::RegisterAppOpenEvents(const std::shared_ptr<rt::AppOpenAd>& ad) {
    // The handlers are stored in the advert itself, so a shared pointer captured there would keep
    // it alive in a cycle.
    std::weak_ptr<rt::AppOpenAd> weak = ad;
    auto drop = [this, weak] {
        auto current = weak.lock();
        // Destroys the advert only while it is still the current one, so a late event from an old
        // advert leaves a newer one alone.
        if (current && appOpen_ == current) {
            appOpen_->Destroy();
            appOpen_.reset();
        }
    };
    ad->presented.Add(Guard([this] {
        rt::Log::Info("Displayed app open ad");
        isShowingAd = true;
    }));
    ad->impressionRecorded.Add(Guard([] { rt::Log::Info("Recorded ad impression"); }));
    ad->paid.Add(Guard([](const rt::AdValue& v) {
        rt::Log::Info("Received paid event. (currency: " + v.currencyCode + ", value: " + std::to_string(v.valueMicros));
    }));
    ad->dismissed.Add(Guard([this, drop] {
        rt::Log::Info("Closed app open ad");
        // The used advert is dropped before the next is requested, so an advert delivered by that
        // request is not the one thrown away.
        drop();
        isShowingAd = false;
        RequestAppOpen();
        StartAOACompleteMethod();
    }));
    ad->failedToPresent.Add(Guard([this, drop](const std::string& message) {
        rt::Log::Info("Failed to present the ad (reason: " + message + ")");
        drop();
        RequestAppOpen();
        StartAOACompleteMethod();
    }));
}

void AdManager::ShowAppOpen(const std::string& /*pos*/, std::function<void()> callback) {
    if (!CanShowAds()) return;
    OnAOAClosed = std::move(callback);
    // An advert whose show was already asked for is on its way to the screen.
    if (!appOpen_ || isShowingAd || shownAd_.lock() == appOpen_) return;
    rt::Log::Info("ShowOpenAds");
    // This local copy keeps the advert alive through Show: a failure reported inside that call
    // makes drop reset appOpen_.
    auto ad = appOpen_;
    shownAd_ = ad;
    // Registered before Show, so an immediate failure is heard. The shownAd_ test above keeps one
    // advert from being registered twice.
    RegisterAppOpenEvents(ad);
    isAdsLeaveApp = true;
    ad->Show();
}

void AdManager::StartAOACompleteMethod() {
    rt::Log::Info("StartCompleteMethod");
    StartCoroutine(CoCompleteAOA());
}

rt::Task AdManager::CoCompleteAOA() {
    co_await rt::NextFrame{};
    auto cb = std::move(OnAOAClosed);
    OnAOAClosed = nullptr;
    if (cb) cb();
}

// --- resume -------------------------------------------------------------------------------------------

void AdManager::OnApplicationPause(bool paused) {
    if (!curSetting_ || !curSetting_->IsRefocusShowAds) return;
    const auto now = rt::Calendar::UtcNow();
    const double seconds = std::chrono::duration<double>(now - lastTimeRefocusShow_).count();
    // The cool-down is tested before isAdsLeaveApp is read, so a resume within it leaves that flag
    // as it was.
    if (seconds < static_cast<double>(curSetting_->TimeBetweenRefocusShow)) return;
    if (paused) return;
    // The first resume past the cool-down after an advert was shown or clicked uses up the flag
    // and shows nothing, so a player coming back from one advert does not meet another.
    if (isAdsLeaveApp) {
        isAdsLeaveApp = false;
        return;
    }
    ShowAppOpen("app_unpause", nullptr);
    // The cool-down starts again whether or not an advert was ready. The time is also stored, with
    // its offset, so it holds across restarts and a change of time zone.
    lastTimeRefocusShow_ = now;
    rt::Store::SetString(kLastTimeRefocusShow, FormatRefocusTime(now, rt::Calendar::UtcOffset()));
}

}  // namespace API::Ads
