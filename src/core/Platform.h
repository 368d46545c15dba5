#pragma once
// The platform facade: start-up of the platform services, the consent flags, the EU test,
// broadcasts to the whole scene, null-safe callbacks, system alerts, and the recover point that
// tells a visit to another application from a game pause. Vornhale::Module creates the
// persistent module holder once per process.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/kernel/Object.h"
#include "runtime/kernel/Value.h"

class PlatformContext;

namespace Vornhale {

class Platform {
public:
    // The value names are the stored keys; the stored values are "yes" and "no".
    enum class CONSENT { TOS_Agreed = 0, Targeting_Ads_Agreed = 1 };
    // Older int keys of the terms agreement, 1 meaning agreed.
    enum class CONSENT_DEPRECATED { GDPR_Agreed = 0, VH_TermsAgree = 1 };
    static const char* KeyOf(CONSENT kind);
    static const char* KeyOf(CONSENT_DEPRECATED kind);

    static constexpr std::array<const char*, 28> kEUCountries = {
        "BE", "FR", "IT", "LU", "NL", "DE", "DK", "IE", "GB", "GR", "PT", "ES", "AT", "FI",
        "SE", "HU", "CY", "CZ", "EE", "LV", "LT", "MT", "PL", "SK", "SI", "BG", "RO", "HR"};

    // The module holder, the control centre, then the profile's update check. Once per start.
    static void Init();
    static rt::Ref<PlatformContext> Info();
    static rt::Ref<rt::GameObject> Holder();

    static bool IsEU();
    static bool IsEU(std::string_view countryCode);

    // Reading migrates an older agreement ("GDPR_Agreed" or "VH_TermsAgree" of 1) first.
    static bool IsTOSAgreed();
    static void SetIsTOSAgreed(bool agreed);
    static bool IsTargetingAdsAgreed();
    static void SetIsTargetingAdsAgreed(bool agreed);
    static bool GetConsentAgree(CONSENT kind);
    // Stores "yes" or "no" under the kind's key and flushes.
    static void SetConsentAgree(CONSENT kind, bool isAgree);

    // Every active root object of the loaded scenes and its active descendants; no receiver
    // is required.
    static void BroadcastMessage(std::string_view msg, const rt::Value& param = {});

    // Names the action that takes the player out of the game ("openurl", "alert", ...); the
    // next pause is then not a game pause. Cleared at the next resume.
    static void SetRecoverPoint(const std::string& name);

    static void SystemAlert(const std::string& title, const std::string& message, const std::string& positiveButton,
                            const std::string& negativeButton, std::function<void(bool)> callback);

    template <class F, class... Args>
    static void SafeCallback(const F& func, Args&&... args) {
        if (func) func(std::forward<Args>(args)...);
    }

    // Start-up check of the analytics and configuration services; nothing in the game sets
    // them, the start-up director polls them.
    static inline bool ServicesCheckFinished = false;
    static inline bool ServicesReady = false;

    // The control centre (request parameters and server messages) is built with the web
    // services and plugs its information fetch in here; until then the fetch does nothing.
    static void SetControlCenterFetch(std::function<void()> fetch);
    static void GetControlCenterInfo();

    static void Reset();  // flags and the control-centre fetch back to their start (tests)
};

class Module {
public:
    static constexpr const char* ModuleCntx = "ModuleContext";
    static constexpr const char* kHolderName = "__VornhalePlatform__";

    // Creates the holder from the "ModuleContext" template: a registered object template of
    // that name when there is one, else the settings resource of that name with a
    // PlatformContext. A second call only warns.
    static void Init();
    static rt::Ref<rt::GameObject> Holder();
    // A holder object with a PlatformContext set from the "ModuleContext" settings resource;
    // none when the resource is missing or not a JSON object.
    static rt::Ref<rt::GameObject> InstantiateFromSettings();
};

}  // namespace Vornhale
