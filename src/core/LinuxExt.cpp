#include "core/LinuxExt.h"

#include <cstdint>
#include <utility>

#include "runtime/kernel/Engine.h"
#include "runtime/services/LinkOpener.h"
#include "runtime/kernel/Log.h"
#include "runtime/services/NativeAlert.h"
#include "runtime/render/Screen.h"
#include "runtime/store/Store.h"
#include "runtime/kernel/Resets.h"

namespace Vornhale::Native {
namespace {

using BoolCallback = NativeInterface::BoolCallback;
using TextCallback = NativeInterface::TextCallback;
using IntCallback = NativeInterface::IntCallback;

struct BridgeState {
    DeviceFacts facts;
    BoolCallback alertCallback;
    std::string positiveButton;
    uint64_t alertSerial = 0;  // the alert that holds the slot
    BoolCallback showShareCallback;
    TextCallback takePhotoCallback;
    TextCallback selectAlbumCallback;
    IntCallback permissionGrantedCallback;
};

BridgeState& S() {
    static BridgeState s;
    return s;
}

// Takes the callback out of its slot before calling it, so that the callback may fill the slot
// again (a confirmation that opens the next alert).
template <class Fn, class... Args>
void Answer(Fn& slot, Args&&... args) {
    Fn callback = std::move(slot);
    slot = nullptr;
    if (callback) callback(std::forward<Args>(args)...);
}

}  // namespace

const DeviceFacts& LinuxExt::Facts() { return S().facts; }
void LinuxExt::SetFacts(DeviceFacts facts) { S().facts = std::move(facts); }

bool LinuxExt::IsMusicPlaying() { return false; }
std::string LinuxExt::GetCurrentLocaleID() { return S().facts.localeId; }
std::string LinuxExt::GetBundleVersion() { return S().facts.bundleVersion; }
std::string LinuxExt::GetBundleIdentifier() { return S().facts.bundleIdentifier; }
rt::Vec2 LinuxExt::GetContentSize() { return {1, 1}; }
rt::Vec2 LinuxExt::GetDeviceSize() { return {1, 1}; }
bool LinuxExt::CanOpenURL(const std::string& url) { return rt::LinkOpener::IsAllowed(url); }
void LinuxExt::OpenURL(const std::string& url) { rt::LinkOpener::Open(url); }
void LinuxExt::OpenReviewPage(const std::string&) {}
void LinuxExt::OpenStore(const std::string&) {}
bool LinuxExt::IsCloudAvailable() { return false; }
std::string LinuxExt::AdvertiserIdentifier() { return S().facts.advertiserId; }

void LinuxExt::ApplicationQuit() {
    // The engine's own quit notice reaches every component once, as it does when the main loop
    // ends; the store is then made durable before the loop stops.
    rt::Engine::Quit();
    rt::Store::Save();
    rt::Engine::RequestQuit();
}

void LinuxExt::SystemAlert(const std::string& title, const std::string& message, const std::string& positiveButton,
                           const std::string& negativeButton, BoolCallback callback) {
    if (negativeButton.empty())
        ShowAlert(title, message, positiveButton, std::move(callback));
    else
        ShowAlert(title, message, positiveButton, negativeButton, std::move(callback));
}

void LinuxExt::ShowAlert(const std::string& title, const std::string& message, const std::string& positiveButton,
                         BoolCallback callback) {
    ShowAlert(title, message, positiveButton, std::string(), std::move(callback));
}

void LinuxExt::ShowAlert(const std::string& title, const std::string& message, const std::string& positiveButton,
                         const std::string& negativeButton, BoolCallback callback) {
    BridgeState& s = S();
    if (s.alertCallback) {
        rt::Log::Info("alertCallBack is not null!! 2nd call is ignored..");
        return;
    }
    // An alert without a callback leaves the slot empty: nothing waits for its answer, so it
    // must not turn away the alerts after it.
    s.alertCallback = std::move(callback);
    s.positiveButton = positiveButton;
    const uint64_t serial = ++s.alertSerial;
    rt::NativeAlert::Show({title, message, positiveButton, negativeButton}, [serial](const rt::AlertAnswer& a) {
        // The listener may have answered this alert already; a late answer must not reach the
        // alert that holds the slot now.
        if (!S().alertCallback || S().alertSerial != serial) return;
        if (a.canceled)
            alertButtonCanceledEvent();
        else
            alertButtonClickedEvent(a.button);
    });
}

void LinuxExt::ShowWebPage(const std::string&) { rt::Log::Error("ShowWebPage : the web page module is missing."); }

void LinuxExt::ChoosePhotoAlbum(NativeInterface::PictureCallback) {
    rt::Log::Error("ChoosePhotoAlbum : the photo module is missing.");
}

bool LinuxExt::HasCamera() { return true; }
void LinuxExt::ShowShare(const std::string&, const std::string&) {}
void LinuxExt::ShowShare(const std::string&, const std::string&, BoolCallback callback) {
    S().showShareCallback = std::move(callback);
}

void LinuxExt::ShowShare(const std::string& title, const std::string& message, const NativePicture&,
                         BoolCallback callback) {
    // Sharing a picture needs the image-share permission, which this device never grants; the
    // share then goes out without the picture.
    ShowShare(title, message, std::move(callback));
}

void LinuxExt::TakePhoto(int, int, const std::string&, TextCallback callback) {
    S().takePhotoCallback = std::move(callback);
}
void LinuxExt::SelectAlbum(int, int, const std::string&, TextCallback callback) {
    S().selectAlbumCallback = std::move(callback);
}
void LinuxExt::GrantPermission(const std::string&, IntCallback callback) {
    S().permissionGrantedCallback = std::move(callback);
}
int LinuxExt::HasPermission(const std::string&) { return 0; }
bool LinuxExt::HasImageSharePermission() { return false; }
float LinuxExt::GetUsedMemoryByMegabytes() { return S().facts.usedMemoryMB; }
void LinuxExt::InitWebReloadManager() {}
float LinuxExt::GetScreenDPI() { return rt::Screen::dpi(); }

// --- event entries ----------------------------------------------------------------------------

void LinuxExt::alertButtonClickedEvent(const std::string& button) {
    rt::Log::Info("alertButtonClickedEvent: " + button);
    BridgeState& s = S();
    const bool positive = button == s.positiveButton;
    Answer(s.alertCallback, positive);
}

void LinuxExt::alertButtonCanceledEvent() {
    rt::Log::Info("alertCanceledEvent");
    Answer(S().alertCallback, false);
}

void LinuxExt::shareClosedEvent(bool isCanceled) {
    rt::Log::Info("shareClosedEvent");
    Answer(S().showShareCallback, isCanceled);
}

void LinuxExt::takePhotoSucceededEvent(const std::string& path) {
    rt::Log::Info("takePhotoSucceededEvent: " + path);
    Answer(S().takePhotoCallback, path);
}

void LinuxExt::takePhotoCanceledEvent() { rt::Log::Info("takePhotoCanceledEvent: "); }

void LinuxExt::selectAlbumSucceededEvent(const std::string& path) {
    rt::Log::Info("selectAlbumSucceededEvent: " + path);
    Answer(S().selectAlbumCallback, path);
}

void LinuxExt::selectAlbumCanceledEvent() { rt::Log::Info("selectAlbumCanceledEvent: "); }

void LinuxExt::OnPermissionGranted(int granted) { Answer(S().permissionGrantedCallback, granted); }

bool LinuxExt::IsAlertPending() { return static_cast<bool>(S().alertCallback); }

void LinuxExt::Reset() {
    const uint64_t serial = S().alertSerial;  // answers still under way must stay stale
    S() = BridgeState{};
    S().alertSerial = serial;
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("LinuxExt", [] { LinuxExt::Reset(); });
}  // namespace

}  // namespace Vornhale::Native
