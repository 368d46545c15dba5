/*
 * Drives the consent dialogs once their widgets are wired. For the three start dialogs, Initialize
 * clears the ticks and fills the labels, a toggle change repaints the start button, and a start
 * click checks the ticks, records the answers and then raises the dialog's event, so a listener
 * finds the answers already set. The button's look is only a hint, since the click handlers test
 * the ticks themselves. The opt-out dialog has no start step and passes on each toggle change at
 * once. A missing toggle counts as unticked, and a missing label or start image is skipped.
 */
#include "consent/ConsentDialogs.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include "core/NativeInterface.h"
#include "core/Platform.h"
#include "runtime/canvas/EventSystem.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"

// --- shared pieces ---------------------------------------------------------------------------

void ConsentButton::OnPointerClick(rt::PointerEventData& e) {
    // Only the mouse button is judged here; the other conditions sit in Click, so a direct call
    // obeys them too.
    if (e.button == rt::PointerEventData::InputButton::Left) Click();
}

void ConsentButton::Click() {
    if (interactable && isActiveAndEnabled() && rt::CanvasGroup::InteractableAt(gameObject())) onClick.Invoke();
}

namespace ConsentText {

// The label's own text is the format string and the result overwrites it, so a second call finds
// no placeholders left and cannot put in other values. Arguments go by position: surplus ones are
// ignored, while a {1} with a single argument throws, and the text then stays as it was.
void Format(const rt::Ref<rt::Text>& label, const std::vector<std::string>& args) {
    if (!label) return;
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    for (const auto& a : args) store.push_back(a);
    try {
        label->SetText(fmt::vformat(label->text(), store));
    } catch (const fmt::format_error& e) {
        rt::Log::Warning("VHConsent : the label " + label->gameObject().name() + " is no format text (" + e.what() +
                         ")");
    }
}

// An empty link does nothing, which covers a tap before Initialize and a link left out of the
// settings.
void OpenLink(const std::string& url) {
    if (url.empty()) return;
    Vornhale::NativeInterface::OpenURL(url);
}

// The template goes first so that a registered event system wins over the plain one, which is the
// last resort.
void EnsureEventSystem() {
    if (rt::EventSystem::current()) return;
    if (rt::Templates::Instantiate("EventSystem")) return;
    rt::Log::Warning("VHConsent : no template EventSystem, a plain event system is made");
    rt::GameObject::Create("EventSystem")->AddComponent<rt::EventSystem>();
}

}  // namespace ConsentText

namespace {

bool IsOn(const rt::Ref<rt::Toggle>& t) { return t && t->isOn(); }

void SetOff(const rt::Ref<rt::Toggle>& t) {
    if (t) t->SetIsOn(false);
}

void Look(const rt::Ref<rt::Image>& image, const std::array<std::shared_ptr<rt::Sprite>, 2>& sprites, bool active) {
    if (image) image->SetSprite(sprites[active ? 1 : 0]);
}

}  // namespace

// --- ConsentEU -------------------------------------------------------------------------------

void ConsentEU::Initialize(const VHConsentSetting& setting) {
    SetOff(termsOfServiceToggle);
    SetOff(targetingAdsToggle);
    // Painted here explicitly, so the quiet look does not depend on whether clearing the ticks
    // raised a change.
    Look(startButtonImage, buttonSprites, false);
    termsOfServiceURL = setting.termsOfServiceURL;
    privacyPolicyURL = setting.privacyPolicyURL;
    advertisingPartnersURL = setting.advertisingPartnersURL;
    ConsentText::Format(termsOfServiceCompanyLabel, {setting.companyDisplayName});
    ConsentText::Format(personalCompanyLabel, {setting.companyDisplayName});
}

void ConsentEU::OnToggleChanged() {
    Look(startButtonImage, buttonSprites, IsOn(termsOfServiceToggle) && IsOn(targetingAdsToggle));
}

void ConsentEU::OnClickStartPlaying() {
    if (!IsOn(termsOfServiceToggle)) return;
    // The start works with adverts left untargeted, though the button then keeps its quiet look.
    Vornhale::Platform::SetIsTOSAgreed(true);
    // A "no" is passed on as well, so that it replaces an earlier "yes".
    Vornhale::Platform::SetIsTargetingAdsAgreed(IsOn(targetingAdsToggle));
    OnDidClickStartPlaying.Invoke();
}

// --- ConsentKR -------------------------------------------------------------------------------

void ConsentKR::Initialize(const VHConsentSetting& setting) {
    SetOff(termsOfServiceToggle);
    SetOff(protectionPolicyToggle);
    // The contact address goes in twice because the text has separate places for it, {2} and {3};
    // with one fewer the formatting would fail and leave every placeholder visible.
    ConsentText::Format(termsOfServicesLabel, {setting.companyDisplayName, setting.privacyPolicyURL,
                                               setting.emailAddressForCRM, setting.emailAddressForCRM});
}

void ConsentKR::OnToggleChanged() {
    Look(startButtonImage, buttonSprites, IsOn(termsOfServiceToggle) && IsOn(protectionPolicyToggle));
}

void ConsentKR::OnClickStartPlaying() {
    // Both ticks are required here, the same condition that lights the button in OnToggleChanged.
    if (!IsOn(termsOfServiceToggle) || !IsOn(protectionPolicyToggle)) return;
    // The older key: the next terms check moves it over to "TOS_Agreed".
    rt::Store::SetInt(Vornhale::Platform::KeyOf(Vornhale::Platform::CONSENT_DEPRECATED::VH_TermsAgree), 1);
    rt::Store::Save();
    OnDidClickStartPlaying.Invoke();
}

// --- ConsentWorld ----------------------------------------------------------------------------

void ConsentWorld::Initialize(const VHConsentSetting& setting) {
    SetOff(termsOfServiceToggle);
    Look(startButtonImage, buttonSprites, false);
    termsOfServiceURL = setting.termsOfServiceURL;
    privacyPolicyURL = setting.privacyPolicyURL;
    advertisingPartnersURL = setting.advertisingPartnersURL;
    ConsentText::Format(termsOfServiceLabel, {setting.companyDisplayName});
}

void ConsentWorld::OnToggleChanged() { Look(startButtonImage, buttonSprites, IsOn(termsOfServiceToggle)); }

void ConsentWorld::OnClickStartPlaying() {
    if (!IsOn(termsOfServiceToggle)) return;
    Vornhale::Platform::SetIsTOSAgreed(true);
    OnDidClickStartPlaying.Invoke();
}

// --- ConsentTargetingAds ---------------------------------------------------------------------

void ConsentTargetingAds::Initialize(const VHConsentSetting& setting) {
    advertisingPartnersURL = setting.advertisingPartnersURL;
    privacyPolicyURL = setting.privacyPolicyURL;
    ConsentText::Format(termsOfServiceLabel, {setting.companyDisplayName});
}

void ConsentTargetingAds::Show() {
    // Comes before the dialog is activated, so that its toggle and buttons can receive taps from
    // the start.
    ConsentText::EnsureEventSystem();
    // Shown as stored, without counting as the player's change.
    if (targetingAdsToggle) targetingAdsToggle->SetIsOnWithoutNotify(Vornhale::Platform::IsTargetingAdsAgreed());
    gameObject().SetActive(true);
}

void ConsentTargetingAds::OnToggleChanged(bool on) { Vornhale::Platform::SetIsTargetingAdsAgreed(on); }
