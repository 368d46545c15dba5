#pragma once
// VHConsent: the consent flow on a canvas of its own. Begin asks for the terms once per install
// (the Korean, European or world dialog by the device's region); ShowOptOutAdsSetting shows the
// opt-out of targeted adverts. Input stays locked (without the activity indicator) from either
// call until the dialog is answered; then the kept callback runs.
//
// In this game only the settings popup calls it (the opt-out); no start-up code calls Begin.
// The dialogs are made from the templates "ConsentKR_" / "ConsentEU_" + the orientation's name,
// "ConsentWorld" and "ConsentTargetingAds" on first use, and kept.
#include <functional>
#include <string>

#include "consent/ConsentDialogs.h"
#include "consent/VHConsentSetting.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/Screen.h"

class VHConsent : public rt::Component {
    RT_COMPONENT(VHConsent, rt::Component, "VHConsent")
public:
    // The settings asset is named after the makers.
    static constexpr const char* kCompanyName = "Vornhale";
    static constexpr const char* kTemplate = "VHConsent";

    static inline std::function<void()> callback;
    static inline rt::Ref<VHConsent> instance;
    static inline VHConsentSetting settingInstance;
    static inline bool settingLoaded = false;

    rt::Ref<ConsentEU> consentEU;
    rt::Ref<ConsentKR> consentKR;
    rt::Ref<ConsentWorld> consentWorld;
    rt::Ref<ConsentTargetingAds> consentTargetingAds;

    // The controller of the loaded scenes, else a new one from its template; none only when the
    // template is missing.
    static rt::Ref<VHConsent> Instance();
    static void Begin(std::function<void()> done);
    static void ShowOptOutAdsSetting(std::function<void()> done);
    static void FinishConsent();

    // "Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight".
    static const char* OrientationName(rt::ScreenOrientation o);

    static void Reset();  // forgets the controller, the settings and the callback (tests)

protected:
    void OnEnable() override;

private:
    template <class D>
    rt::Ref<D> Dialog(rt::Ref<D>& slot, const std::string& templateName);
    template <class D>
    void ShowTerms(rt::Ref<D>& slot, const std::string& templateName);
    void ShowOptOut();

    int finishId_ = 0;
};
