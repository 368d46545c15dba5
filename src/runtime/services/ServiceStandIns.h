#pragma once
// One call that sets up the stand-ins of the advertising, app-open, analytics, attribution and
// remote-configuration services and of in-app purchase from their settings resources
// ("AdMediationStandIn", "AppOpenAdsStandIn", "AnalyticsSink", "AttributionSink",
// "RemoteConfigService", "InAppPurchaseStandIn"), and the
// automatic answer of native alerts in headless runs ("NativeAlert"); a missing resource leaves
// that stand-in at its defaults. The executable calls it once after the resource roots are set.
namespace rt {

class ServiceStandIns {
public:
    static void ConfigureFromResources();
    // Fresh stand-ins with their defaults (tests).
    static void Reset();
};

}  // namespace rt
