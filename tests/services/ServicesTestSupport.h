#pragma once
// Shared set-up of the service tests: a clean engine, fresh stand-ins of the outside services,
// and small builders for the service objects of the scene.
#include <chrono>
#include <string>

#include <date/date.h>

#include "core/Platform.h"
#include "runtime/services/AdMediation.h"
#include "runtime/services/AnalyticsSink.h"
#include "runtime/services/AppOpenAds.h"
#include "runtime/services/RemoteConfigService.h"
#include "runtime/services/ServiceStandIns.h"
#include "services/AdManager.h"
#include "services/LogEventManager.h"
#include "services/RemoteConfigManager.h"
#include "support/EngineFixture.h"

namespace plk::test {

// The text a fresh install stores under "AdsSetting" from a default record.
inline constexpr const char* kDefaultRecordText =
    R"({"IsUseApplovin":false,"SDK_KEY_APPLOVIN":"","BANNER_ID_APPLOVIN":"","FULL_REWARD_ID_APPLOVIN":"",)"
    R"("FULL_ID_APPLOVIN":"","REWARD_ID_APPLOVIN":"","IsUseAppOpenAd":false,"ID_TIER_1":"","ID_TIER_2":"",)"
    R"("ID_TIER_3":"","IsShowBanner":false,"IsBannerInStart":false,"BannerColor":0,"MaxClickBanner":0,)"
    R"("TimeBetweenRefocusShow":5,"TimeBetweenShowFull":20,"MaxClickFull":3,"MaxClickVideo":3,"IsRefocusShowAds":true})";

class ServicesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        rt::ServiceStandIns::Reset();
        Vornhale::Platform::Reset();
    }
    void TearDown() override {
        EngineTest::TearDown();
        rt::ServiceStandIns::Reset();
        rt::Log::SetEnabled(true);
    }

    static rt::AdMediationStandIn& Mediation() { return *rt::AdMediation::StandIn(); }
    static rt::AppOpenAdsStandIn& AppOpen() { return *rt::AppOpenAds::StandIn(); }
    static rt::RemoteConfigStandIn& Remote() { return *rt::RemoteConfigService::StandIn(); }
    static rt::AnalyticsRecorder& Recorder() { return *rt::AnalyticsSink::Recorder(); }

    // The analytics manager with the debug log on (so that log lines can be read back).
    static rt::Ref<API::LogEvent::LogEventManager> AddAnalytics(bool debug = true) {
        auto go = rt::GameObject::Create("LogEventManager");
        return go->AddComponent<API::LogEvent::LogEventManager>(debug);
    }

    // A record that uses the mediation service, with every unit id set and the banner on.
    static API::Ads::AdsSetting MediationRecord() {
        API::Ads::AdsSetting s;
        s.IsUseApplovin = true;
        s.SDK_KEY_APPLOVIN = "secret-sdk-key-123";
        s.BANNER_ID_APPLOVIN = "banner-unit";
        s.FULL_ID_APPLOVIN = "full-unit";
        s.REWARD_ID_APPLOVIN = "reward-unit";
        s.ID_TIER_1 = "aoa-1";
        s.ID_TIER_2 = "aoa-2";
        s.ID_TIER_3 = "aoa-3";
        s.IsShowBanner = true;
        s.MaxClickBanner = 12;
        return s;
    }

    static API::Ads::AdManager::SceneSettings SceneWith(const API::Ads::AdsSetting& record, bool autoLoadFull = true) {
        API::Ads::AdManager::SceneSettings s;
        s.androidSetting = record;
        s.isAutoLoadFull = autoLoadFull;
        return s;
    }

    static rt::Ref<API::Ads::AdManager> AddAdManager(API::Ads::AdManager::SceneSettings s, const char* name = "AdManager") {
        auto go = rt::GameObject::Create(name);
        return go->AddComponent<API::Ads::AdManager>(std::move(s));
    }

    static rt::Ref<API::RemoteConfig::RemoteConfigManager> AddRemoteConfig() {
        auto go = rt::GameObject::Create("RemoteConfigManager");
        return go->AddComponent<API::RemoteConfig::RemoteConfigManager>();
    }

    static rt::Calendar::TimePoint Utc(int y, unsigned m, unsigned d, int hour = 0, int minute = 0) {
        return std::chrono::time_point_cast<rt::Calendar::TimePoint::duration>(
            date::sys_days{date::year{y} / date::month{m} / date::day{d}} + std::chrono::hours(hour) +
            std::chrono::minutes(minute));
    }
};

}  // namespace plk::test
