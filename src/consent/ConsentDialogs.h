#pragma once
// The four consent dialogs on the canvas: the terms of service for Korea (two ticks), for the
// European Union and the United Kingdom (terms and targeted adverts), for everywhere else (terms
// only), and the later opt-out of targeted adverts the settings popup opens.
//
// Their templates provide the widgets; the labels' texts are format strings that Initialize
// fills from the settings ({0} the company, and for the Korean dialog {1} the privacy link and
// {2}, {3} the contact address). The answers go to the platform facade's consent flags.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "consent/VHConsentSetting.h"
#include "runtime/canvas/CanvasEvent.h"
#include "runtime/canvas/Image.h"
#include "runtime/canvas/Text.h"
#include "runtime/canvas/Toggle.h"
#include "runtime/kernel/Event.h"
#include "runtime/kernel/Object.h"

// A tap target of the dialogs: a click with the left button (or Click) raises onClick while the
// button is active and interactable.
class ConsentButton : public rt::Component, public rt::IPointerClickHandler {
    RT_COMPONENT(ConsentButton, rt::Component, "ConsentButton")
public:
    rt::UIEvent<> onClick;
    bool interactable = true;

    void OnPointerClick(rt::PointerEventData& e) override;
    void Click();
};

namespace ConsentText {
// Fills a label's format string; a text that is no valid format is kept as it stands (logged).
void Format(const rt::Ref<rt::Text>& label, const std::vector<std::string>& args);
// Opens a settings link in the browser through the device bridge (http and https only).
void OpenLink(const std::string& url);
// Creates a canvas event system from the template "EventSystem" when none is active.
void EnsureEventSystem();
}  // namespace ConsentText

class ConsentEU : public rt::Component {
    RT_COMPONENT(ConsentEU, rt::Component, "ConsentEU")
public:
    rt::Event<> OnDidClickStartPlaying;
    rt::Ref<rt::Toggle> termsOfServiceToggle;
    rt::Ref<rt::Toggle> targetingAdsToggle;
    rt::Ref<rt::Image> startButtonImage;
    std::array<std::shared_ptr<rt::Sprite>, 2> buttonSprites;  // 0 inactive look, 1 active look
    rt::Ref<rt::Text> termsOfServiceCompanyLabel;
    rt::Ref<rt::Text> personalCompanyLabel;
    std::string termsOfServiceURL;
    std::string privacyPolicyURL;
    std::string advertisingPartnersURL;

    void Initialize(const VHConsentSetting& setting);
    void OnToggleChanged();
    void OnClickStartPlaying();
    void OnClickTermsOfService() { ConsentText::OpenLink(termsOfServiceURL); }
    void OnClickPrivacyPolicy() { ConsentText::OpenLink(privacyPolicyURL); }
    void OnClickAdvertisingPartners() { ConsentText::OpenLink(advertisingPartnersURL); }
};

class ConsentKR : public rt::Component {
    RT_COMPONENT(ConsentKR, rt::Component, "ConsentKR")
public:
    rt::Event<> OnDidClickStartPlaying;
    rt::Ref<rt::Toggle> termsOfServiceToggle;
    rt::Ref<rt::Toggle> protectionPolicyToggle;
    rt::Ref<rt::Text> termsOfServicesLabel;
    rt::Ref<rt::Image> startButtonImage;
    std::array<std::shared_ptr<rt::Sprite>, 2> buttonSprites;

    void Initialize(const VHConsentSetting& setting);
    void OnToggleChanged();
    void OnClickStartPlaying();
};

class ConsentWorld : public rt::Component {
    RT_COMPONENT(ConsentWorld, rt::Component, "ConsentWorld")
public:
    rt::Event<> OnDidClickStartPlaying;
    rt::Ref<rt::Toggle> termsOfServiceToggle;
    rt::Ref<rt::Image> startButtonImage;
    std::array<std::shared_ptr<rt::Sprite>, 2> buttonSprites;
    rt::Ref<rt::Text> termsOfServiceLabel;
    std::string termsOfServiceURL;
    std::string privacyPolicyURL;
    std::string advertisingPartnersURL;

    void Initialize(const VHConsentSetting& setting);
    void OnToggleChanged();
    void OnClickStartPlaying();
    void OnClickTermsOfService() { ConsentText::OpenLink(termsOfServiceURL); }
    void OnClickPrivacyPolicy() { ConsentText::OpenLink(privacyPolicyURL); }
    void OnClickAdvertisingPartners() { ConsentText::OpenLink(advertisingPartnersURL); }
};

class ConsentTargetingAds : public rt::Component {
    RT_COMPONENT(ConsentTargetingAds, rt::Component, "ConsentTargetingAds")
public:
    rt::Event<> OnDidClickSave;
    rt::Ref<rt::Toggle> targetingAdsToggle;
    rt::Ref<rt::Text> termsOfServiceLabel;
    std::string advertisingPartnersURL;
    std::string privacyPolicyURL;

    void Initialize(const VHConsentSetting& setting);
    // Makes sure a canvas event system runs, shows the stored answer and activates the dialog.
    void Show();
    // Stores the answer at once: leaving without saving keeps it too.
    void OnToggleChanged(bool on);
    void OnClickSave() { OnDidClickSave.Invoke(); }
    void OnClickAdvertisingPartners() { ConsentText::OpenLink(advertisingPartnersURL); }
    void OnClickHere() { ConsentText::OpenLink(privacyPolicyURL); }
};
