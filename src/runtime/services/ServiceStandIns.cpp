/*
 * Loads a settings object for each service and hands it to that service's Configure, or resets the
 * services. The resource roots must be set first, because a resource that is not found yields an
 * empty object.
 */
#include "runtime/services/ServiceStandIns.h"

#include "runtime/services/AdMediation.h"
#include "runtime/services/AnalyticsSink.h"
#include "runtime/services/AppOpenAds.h"
#include "runtime/services/AttributionSink.h"
#include "runtime/services/InAppPurchase.h"
#include "runtime/services/NativeAlert.h"
#include "runtime/services/RemoteConfigService.h"
#include "runtime/store/Resources.h"

namespace rt {

void ServiceStandIns::ConfigureFromResources() {
    AdMediation::Configure(Resources::LoadSettings("AdMediationStandIn"));
    AppOpenAds::Configure(Resources::LoadSettings("AppOpenAdsStandIn"));
    AnalyticsSink::Configure(Resources::LoadSettings("AnalyticsSink"));
    AttributionSink::Configure(Resources::LoadSettings("AttributionSink"));
    RemoteConfigService::Configure(Resources::LoadSettings("RemoteConfigService"));
    InAppPurchase::Configure(nlohmann::json(Resources::LoadSettings("InAppPurchaseStandIn")));
    // Headless runs answer native alerts themselves; which button they press is a setting.
    NativeAlert::Configure(nlohmann::json(Resources::LoadSettings("NativeAlert")));
}

void ServiceStandIns::Reset() {
    AdMediation::Reset();
    AppOpenAds::Reset();
    AnalyticsSink::Reset();
    AttributionSink::Reset();
    RemoteConfigService::Reset();
    InAppPurchase::Reset();
}

}  // namespace rt
