/*
 * Asks the player for consent and returns control through one stored callback. Begin and
 * ShowOptOutAdsSetting both lock the scene, store the callback in the shared static slot and fetch
 * the controller, which makes or reuses a dialog and shows it. The dialog's click handler hides it
 * and ends in FinishConsent, which unlocks the scene and runs the callback. The paths where no
 * controller or dialog can be had end there too, so the lock is released on them as well.
 */
#include "consent/VHConsent.h"

#include <utility>

#include "consent/ConsentTemplates.h"
#include "core/NativeInterface.h"
#include "core/Platform.h"
#include "runtime/canvas/Canvas.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/store/Resources.h"
#include "scene/Scene.h"

namespace {
[[maybe_unused]] const bool kReset = rt::Resets::Add("VHConsent", [] { VHConsent::Reset(); });
}  // namespace

const char* VHConsent::OrientationName(rt::ScreenOrientation o) {
    switch (o) {
        case rt::ScreenOrientation::Portrait: return "Portrait";
        case rt::ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
        case rt::ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
        case rt::ScreenOrientation::LandscapeRight: return "LandscapeRight";
    }
    // A value outside the four falls back to "Portrait", so the dialog name built from it still
    // matches a template.
    return "Portrait";
}

rt::Ref<VHConsent> VHConsent::Instance() {
    if (!instance) {
        instance = rt::FindObjectOfType<VHConsent>();
        if (!instance) {
            ConsentTemplates::Register();
            if (auto go = rt::Templates::Instantiate(kTemplate)) instance = go->GetComponent<VHConsent>();
            if (!instance) rt::Log::Error("VHConsent.Instance : the template VHConsent gives no controller");
        }
    }
    // A flag marks the load, because settings whose members are all empty are a valid result and
    // must not be loaded again. Dialog hands settingInstance to each new dialog, so this has to
    // happen before one is made.
    if (!settingLoaded) {
        settingInstance = VHConsentSetting::Load(kCompanyName);
        settingLoaded = true;
    }
    return instance;
}

void VHConsent::Begin(std::function<void()> done) {
    Scene::Lock(false, "");
    callback = std::move(done);
    rt::Ref<VHConsent> self = Instance();
    if (!self) {
        // Without its dialogs the flow cannot ask; it must not leave the game locked either.
        FinishConsent();
        return;
    }
    ConsentText::EnsureEventSystem();
    const std::string orientation = OrientationName(rt::Screen::orientation());
    if (Vornhale::Platform::IsTOSAgreed()) {
        // Terms agreed earlier show no dialog: the callback runs before Begin returns.
        FinishConsent();
    } else if (Vornhale::NativeInterface::GetCurrentLocaleID().find("KR") != std::string::npos) {
        // Tested before the EU check, so a locale such as "ko-KR" gets the Korean dialog whatever
        // IsEU says.
        self->ShowTerms(self->consentKR, "ConsentKR_" + orientation);
    } else if (Vornhale::Platform::IsEU()) {
        self->ShowTerms(self->consentEU, "ConsentEU_" + orientation);
    } else {
        self->ShowTerms(self->consentWorld, "ConsentWorld");
    }
}

void VHConsent::ShowOptOutAdsSetting(std::function<void()> done) {
    Scene::Lock(false, "");
    callback = std::move(done);
    rt::Ref<VHConsent> self = Instance();
    if (!self) {
        FinishConsent();
        return;
    }
    self->ShowOptOut();
}

void VHConsent::FinishConsent() {
    Scene::Unlock();
    // The slot is emptied before the call, so a callback that starts the flow again can store its
    // own without losing it here. The unlock comes first for the same reason: a lock taken by the
    // callback stays.
    std::function<void()> cb = std::move(callback);
    callback = nullptr;
    if (cb) cb();
}

template <class D>
rt::Ref<D> VHConsent::Dialog(rt::Ref<D>& slot, const std::string& templateName) {
    // The name matters only while the slot is empty: a dialog made as "ConsentKR_Portrait" is
    // returned again after the screen has turned.
    if (slot) return slot;
    rt::Ref<rt::GameObject> go = rt::Templates::Instantiate(templateName);
    if (!go) {
        rt::Log::Error("VHConsent : no dialog template " + templateName);
        return {};
    }
    slot = go->GetComponent<D>();
    if (!slot) {
        rt::Log::Error("VHConsent : the template " + templateName + " is not a " + D::StaticType().fullName);
        // The object is already in the scene, so it is destroyed here or it would stay there
        // unowned.
        rt::DestroyImmediate(go);
        return {};
    }
    go->SetActive(false);
    go->SetParent(gameObjectRef(), false);
    slot->Initialize(settingInstance);
    return slot;
}

template <class D>
void VHConsent::ShowTerms(rt::Ref<D>& slot, const std::string& templateName) {
    rt::Ref<D> dialog = Dialog(slot, templateName);
    if (!dialog) {
        FinishConsent();
        return;
    }
    // A dialog is kept between showings, so the handler of an unanswered showing is removed first;
    // otherwise one click would finish twice.
    dialog->OnDidClickStartPlaying.Remove(finishId_);
    finishId_ = dialog->OnDidClickStartPlaying.Add([self = rt::RefOf(this), dialog] {
        if (!self || !dialog) return;
        dialog->OnDidClickStartPlaying.Remove(self->finishId_);
        dialog->gameObject().SetActive(false);
        // Comes last, since the callback may show this same dialog again and hiding it afterwards
        // would close the new showing.
        FinishConsent();
    });
    dialog->gameObject().SetActive(true);
}

void VHConsent::ShowOptOut() {
    rt::Ref<ConsentTargetingAds> dialog = Dialog(consentTargetingAds, "ConsentTargetingAds");
    if (!dialog) {
        FinishConsent();
        return;
    }
    dialog->Show();
    dialog->OnDidClickSave.Remove(finishId_);
    finishId_ = dialog->OnDidClickSave.Add([self = rt::RefOf(this), dialog] {
        if (!self || !dialog) return;
        dialog->OnDidClickSave.Remove(self->finishId_);
        dialog->gameObject().SetActive(false);
        FinishConsent();
    });
}

void VHConsent::OnEnable() {
    auto scaler = GetComponent<rt::CanvasScaler>();
    if (!scaler) return;
    // Only the left-hand landscape turns the canvas; every other orientation keeps portrait.
    scaler->referenceResolution =
        rt::Screen::orientation() == rt::ScreenOrientation::LandscapeLeft ? rt::Vec2{1136, 640} : rt::Vec2{640, 1136};
}

// Drops only the reference to the controller; one still in the scene is found again by the next
// Instance.
void VHConsent::Reset() {
    callback = nullptr;
    instance.reset();
    settingInstance = {};
    settingLoaded = false;
}
