/*
 * Passes device queries and actions on to LinuxExt and adds the state that the bridge does not
 * hold for its callers. The screen density is cached in memory, the device id is kept in the
 * key-value store, and actions such as opening a link or showing an alert name a recover point
 * before the bridge is called. Callbacks travel down to the bridge with the request, and the
 * answers do not pass through this class on their way back.
 */
#include "core/NativeInterface.h"

#include "core/Guid.h"
#include "core/Profile.h"
#include "core/LinuxExt.h"
#include "core/Platform.h"
#include "runtime/store/Store.h"
#include "runtime/kernel/Resets.h"

namespace Vornhale {
namespace {
float g_screenDPI = 0.0f;
// Ids already on players' devices are stored under this name. With another name they would no
// longer be found, and a device without an advertiser id would get a new identity.
constexpr const char* kDeviceIdKey = "DeviceUniqueId";
}  // namespace

using Native::LinuxExt;

float NativeInterface::ScreenDPI() {
    // Zero doubles as "not read yet", so a bridge that answers 0 is asked again on each call. The
    // first other value is kept until Reset, even if the density changes later.
    if (g_screenDPI == 0.0f) g_screenDPI = LinuxExt::GetScreenDPI();
    return g_screenDPI;
}

float NativeInterface::GetScreenDPI() { return LinuxExt::GetScreenDPI(); }
bool NativeInterface::IsMusicPlaying() { return LinuxExt::IsMusicPlaying(); }
std::string NativeInterface::GetCurrentLocaleID() { return LinuxExt::GetCurrentLocaleID(); }
std::string NativeInterface::GetBundleVersion() { return LinuxExt::GetBundleVersion(); }
std::string NativeInterface::GetBundleIdentifier() { return LinuxExt::GetBundleIdentifier(); }
rt::Vec2 NativeInterface::GetContentSize() { return LinuxExt::GetContentSize(); }
rt::Vec2 NativeInterface::GetDeviceSize() { return LinuxExt::GetDeviceSize(); }
bool NativeInterface::CanOpenURL(const std::string& url) { return LinuxExt::CanOpenURL(url); }

void NativeInterface::OpenURL(const std::string& url) {
    // There is one recover point, not a stack: a link opened right after an alert replaces "alert"
    // with "openurl".
    Platform::SetRecoverPoint("openurl");
    LinuxExt::OpenURL(url);
}

void NativeInterface::OpenReviewPage(const std::string& appid) {
    Platform::SetRecoverPoint("openReviewPage");
    LinuxExt::OpenReviewPage(appid);
}

void NativeInterface::OpenStore(const std::string& appid) { LinuxExt::OpenStore(appid); }
bool NativeInterface::IsCloudAvailable() { return LinuxExt::IsCloudAvailable(); }

std::string NativeInterface::StaticAdvertiserIdentifier() {
    // The stored id wins over the bridge, so the result stays the same when the advertiser id
    // later changes or disappears.
    if (rt::Store::HasKey(kDeviceIdKey)) return rt::Store::GetString(kDeviceIdKey);
    std::string id = LinuxExt::AdvertiserIdentifier();
    // Both the word "empty" and a text of no length mean that there is no advertiser id. If the
    // bridge answers "empty", the first call makes and stores a guid text ending in "_GUID", and
    // the next call returns that same text from the store.
    if (id == "empty" || id.empty()) id = Guid::NewText() + "_GUID";
    rt::Store::SetString(kDeviceIdKey, id);
    // Flushed at once, because an id lost in a crash would be replaced by a different one at the
    // next start.
    rt::Store::Save();
    return id;
}

std::string NativeInterface::AdvertiserIdentifier() {
    std::string id = LinuxExt::AdvertiserIdentifier();
    // Unlike StaticAdvertiserIdentifier, this neither reads nor writes the stored key, so the
    // result follows the bridge's answer at each call.
    if (id == "empty") return Profile::UUID();
    return id;
}

void NativeInterface::ApplicationQuit() { LinuxExt::ApplicationQuit(); }

void NativeInterface::SystemAlert(const std::string& title, const std::string& message,
                                  const std::string& positiveButton, const std::string& negativeButton,
                                  BoolCallback callback) {
    Platform::SetRecoverPoint("alert");
    // The callback is moved into the bridge and can run after this call has returned, so whatever
    // it captures must still be alive when the player answers.
    LinuxExt::SystemAlert(title, message, positiveButton, negativeButton, std::move(callback));
}

void NativeInterface::ShowAlert(const std::string& title, const std::string& message,
                                const std::string& positiveButton, BoolCallback callback) {
    Platform::SetRecoverPoint("showalert");
    LinuxExt::ShowAlert(title, message, positiveButton, std::move(callback));
}

void NativeInterface::ShowAlert(const std::string& title, const std::string& message,
                                const std::string& positiveButton, const std::string& negativeButton,
                                BoolCallback callback) {
    Platform::SetRecoverPoint("showalert");
    LinuxExt::ShowAlert(title, message, positiveButton, negativeButton, std::move(callback));
}

void NativeInterface::ShowWebPage(const std::string& url) {
    Platform::SetRecoverPoint("webpage");
    LinuxExt::ShowWebPage(url);
}

void NativeInterface::ChoosePhotoAlbum(PictureCallback callback) {
    Platform::SetRecoverPoint("photoalbum");
    LinuxExt::ChoosePhotoAlbum(std::move(callback));
}

bool NativeInterface::HasCamera() { return LinuxExt::HasCamera(); }

// This form takes no callback, so the caller does not learn whether the share was cancelled. All
// three forms use the same recover point and cannot be told apart by it.
void NativeInterface::ShowShare(const std::string& title, const std::string& message) {
    Platform::SetRecoverPoint("showshare");
    LinuxExt::ShowShare(title, message);
}

void NativeInterface::ShowShare(const std::string& title, const std::string& message, BoolCallback callback) {
    Platform::SetRecoverPoint("showshare");
    LinuxExt::ShowShare(title, message, std::move(callback));
}

void NativeInterface::ShowShare(const std::string& title, const std::string& message, const NativePicture& picture,
                                BoolCallback callback) {
    Platform::SetRecoverPoint("showshare");
    LinuxExt::ShowShare(title, message, picture, std::move(callback));
}

void NativeInterface::TakePhoto(int width, int height, const std::string& fileName, TextCallback callback) {
    Platform::SetRecoverPoint("takephoto");
    LinuxExt::TakePhoto(width, height, fileName, std::move(callback));
}

void NativeInterface::SelectAlbum(int width, int height, const std::string& fileName, TextCallback callback) {
    Platform::SetRecoverPoint("selectalbum");
    LinuxExt::SelectAlbum(width, height, fileName, std::move(callback));
}

void NativeInterface::GrantPermission(const std::string& permission, IntCallback callback) {
    LinuxExt::GrantPermission(permission, std::move(callback));
}

int NativeInterface::HasPermission(const std::string& permission) { return LinuxExt::HasPermission(permission); }
float NativeInterface::GetUsedMemoryByMegabytes() { return LinuxExt::GetUsedMemoryByMegabytes(); }
void NativeInterface::InitWebReloadManager() { LinuxExt::InitWebReloadManager(); }
bool NativeInterface::IsTablet() { return false; }

void NativeInterface::Reset() {
    // Zero makes the next ScreenDPI call ask the bridge again. The stored device id is left alone,
    // so it outlives a reset.
    g_screenDPI = 0.0f;
    LinuxExt::Reset();
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("NativeInterface", [] { NativeInterface::Reset(); });
}  // namespace

}  // namespace Vornhale
