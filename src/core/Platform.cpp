/*
 * Starts the platform layer and keeps the player's consents in the key-value store. Init creates
 * the holder object first, then runs the control-center fetch if one is set, and initializes the
 * profile last, so a fetch must be handed over before Init to take part in it. The holder comes
 * from a template or, without one, from a JSON resource passed to a PlatformContext component.
 */
#include "core/Platform.h"

#include <algorithm>

#include "core/Profile.h"
#include "core/Context.h"
#include "core/NativeInterface.h"
#include "core/PlatformContext.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"
#include "runtime/kernel/Resets.h"

namespace Vornhale {
namespace {

// A static inside the function is built on first use, so it is ready even for code that runs
// during static initialization.
std::function<void()>& ControlCenterFetch() {
    static std::function<void()> fetch;
    return fetch;
}

rt::Ref<rt::GameObject>& HolderRef() {
    static rt::Ref<rt::GameObject> holder;
    return holder;
}

}  // namespace

const char* Platform::KeyOf(CONSENT kind) {
    return kind == CONSENT::TOS_Agreed ? "TOS_Agreed" : "Targeting_Ads_Agreed";
}

const char* Platform::KeyOf(CONSENT_DEPRECATED kind) {
    return kind == CONSENT_DEPRECATED::GDPR_Agreed ? "GDPR_Agreed" : "VH_TermsAgree";
}

void Platform::Init() {
    Module::Init();
    GetControlCenterInfo();
    Profile::Init();
}

rt::Ref<PlatformContext> Platform::Info() { return Context::VHPlatform; }
rt::Ref<rt::GameObject> Platform::Holder() { return Module::Holder(); }

bool Platform::IsEU() { return IsEU(NativeInterface::GetCurrentLocaleID()); }

bool Platform::IsEU(std::string_view countryCode) {
    // The match is exact, including case, so a code must be written just as in the list.
    return std::find(kEUCountries.begin(), kEUCountries.end(), countryCode) != kEUCountries.end();
}

bool Platform::IsTOSAgreed() {
    const char* gdpr = KeyOf(CONSENT_DEPRECATED::GDPR_Agreed);
    const char* terms = KeyOf(CONSENT_DEPRECATED::VH_TermsAgree);
    // Either older flag counts as agreement and is carried over to the newer key. With GDPR_Agreed
    // at 1 and VH_TermsAgree at 0, both end at 1 and TOS_Agreed becomes "yes", so this query can
    // write to the store.
    if (rt::Store::GetInt(gdpr) == 1 || rt::Store::GetInt(terms) == 1) {
        rt::Store::SetString(KeyOf(CONSENT::TOS_Agreed), "yes");
        rt::Store::SetInt(gdpr, 1);
        rt::Store::SetInt(terms, 1);
        rt::Store::Save();
    }
    return GetConsentAgree(CONSENT::TOS_Agreed);
}

void Platform::SetIsTOSAgreed(bool agreed) { SetConsentAgree(CONSENT::TOS_Agreed, agreed); }
bool Platform::IsTargetingAdsAgreed() { return GetConsentAgree(CONSENT::Targeting_Ads_Agreed); }
void Platform::SetIsTargetingAdsAgreed(bool agreed) { SetConsentAgree(CONSENT::Targeting_Ads_Agreed, agreed); }

// Anything but the exact text "yes" means not agreed, so a refusal and a question never asked read
// alike.
bool Platform::GetConsentAgree(CONSENT kind) { return rt::Store::GetString(KeyOf(kind)) == "yes"; }

void Platform::SetConsentAgree(CONSENT kind, bool isAgree) {
    // The platform modules would be told of the change here; none of them needs it yet.
    rt::Log::Info("Platform::PlatformModulesGDPRStateChange");
    rt::Store::SetString(KeyOf(kind), isAgree ? "yes" : "no");
    rt::Store::Save();
}

void Platform::BroadcastMessage(std::string_view msg, const rt::Value& param) {
    for (auto& root : rt::AllRootObjects()) {
        // Tested right before each root's turn, because the handler of an earlier root may have
        // deactivated this one.
        if (!root || !root->activeInHierarchy()) continue;
        root->BroadcastMessage(msg, param, false);
    }
}

void Platform::SetRecoverPoint(const std::string& name) {
    // Without a platform context the name is dropped and the caller's action still goes ahead.
    if (auto ctx = Context::VHPlatform) ctx->recoverPoint = name;
}

void Platform::SystemAlert(const std::string& title, const std::string& message, const std::string& positiveButton,
                           const std::string& negativeButton, std::function<void(bool)> callback) {
    NativeInterface::SystemAlert(title, message, positiveButton, negativeButton, std::move(callback));
}

void Platform::SetControlCenterFetch(std::function<void()> fetch) { ControlCenterFetch() = std::move(fetch); }

void Platform::GetControlCenterInfo() {
    if (auto& fetch = ControlCenterFetch()) fetch();
}

void Platform::Reset() {
    ServicesCheckFinished = false;
    ServicesReady = false;
    ControlCenterFetch() = nullptr;
}

// --- Module -------------------------------------------------------------------------------------

void Module::Init() {
    rt::Ref<rt::GameObject>& holder = HolderRef();
    // A repeated call keeps the existing holder, and Platform::Init still goes on to the fetch and
    // the profile.
    if (holder) {
        rt::Log::Warning("Multiple Module cctor() called");
        return;
    }
    rt::Ref<rt::GameObject> obj =
        rt::Templates::Has(ModuleCntx) ? rt::Templates::Instantiate(ModuleCntx) : InstantiateFromSettings();
    // The slot stays empty after a failure, so a later call tries again.
    if (!obj) {
        rt::Log::Error(std::string("No ") + ModuleCntx + ".json found in Resources folder!");
        return;
    }
    obj->transform().SetPosition({0, 0, 0});
    obj->transform().SetRotation(rt::Quat::Identity());
    obj->SetName(kHolderName);
    rt::DontDestroyOnLoad(obj);
    // Published last: a component that asks for Holder while it is being created above still gets
    // an empty reference.
    holder = obj;
}

rt::Ref<rt::GameObject> Module::Holder() { return HolderRef(); }

rt::Ref<rt::GameObject> Module::InstantiateFromSettings() {
    auto settings = rt::Resources::LoadJson(ModuleCntx);
    // JSON of another kind, such as an array, is treated like a missing resource and ends in the
    // same error in Init.
    if (!settings || !settings->is_object()) return {};
    auto obj = rt::GameObject::Create(ModuleCntx);
    obj->AddComponent<PlatformContext>(*settings);
    return obj;
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("Platform", [] { Platform::Reset(); });
}  // namespace

}  // namespace Vornhale
