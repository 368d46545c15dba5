#include "runtime/ServiceStandIns.h"

#include "runtime/AdMediation.h"
#include "runtime/AnalyticsSink.h"
#include "runtime/AppOpenAds.h"
#include "runtime/AttributionSink.h"
#include "runtime/NativeAlert.h"
#include "runtime/RemoteConfigService.h"
#include "runtime/Resources.h"

namespace rt {

void ServiceStandIns::ConfigureFromResources() {
    // The resource name is a plain string that need not equal the class name, as here, so renaming
    // either does not carry over to the other.
    AdMediation::Configure(Resources::LoadSettings("AdMediationStandIn"));
    AppOpenAds::Configure(Resources::LoadSettings("AppOpenAdsStandIn"));
    AnalyticsSink::Configure(Resources::LoadSettings("AnalyticsSink"));
    AttributionSink::Configure(Resources::LoadSettings("AttributionSink"));
    RemoteConfigService::Configure(Resources::LoadSettings("RemoteConfigService"));
    // Headless runs answer native alerts themselves; which button they press is a setting.
    NativeAlert::Configure(nlohmann::json(Resources::LoadSettings("NativeAlert")));
}

void ServiceStandIns::Reset() {
    AdMediation::Reset();
    AppOpenAds::Reset();
    AnalyticsSink::Reset();
    AttributionSink::Reset();
    RemoteConfigService::Reset();
}

}  // namespace rt
