#pragma once
// The device bridge's implementation on Linux. It gives the same fixed device facts as the
// game's Android build (country "KR", version "1.0", identifier "com.vornhale.unknown", no
// advertiser id, 1 MB of memory), opens links through the runtime's link opener, and, unlike
// a bridge whose native side never answers, answers alerts through the runtime's native alert,
// so that an alert frees its slot again.
// Each asynchronous action has one pending slot; the event entries are the native side's
// answers and clear the slot they answer.
#include <functional>
#include <optional>
#include <string>

#include "core/NativeInterface.h"
#include "runtime/kernel/Math.h"

namespace Vornhale::Native {

struct DeviceFacts {
    std::string localeId = "KR";
    std::string bundleVersion = "1.0";
    std::string bundleIdentifier = "com.vornhale.unknown";
    std::string advertiserId = "empty";  // "empty": the device has no advertiser id
    float usedMemoryMB = 1.0f;
};

class LinuxExt {
public:
    using BoolCallback = NativeInterface::BoolCallback;
    using TextCallback = NativeInterface::TextCallback;
    using IntCallback = NativeInterface::IntCallback;

    // The facts the bridge reports; tests and packaging may replace them.
    static const DeviceFacts& Facts();
    static void SetFacts(DeviceFacts facts);

    static bool IsMusicPlaying();
    static std::string GetCurrentLocaleID();
    static std::string GetBundleVersion();
    static std::string GetBundleIdentifier();
    static rt::Vec2 GetContentSize();
    static rt::Vec2 GetDeviceSize();
    static bool CanOpenURL(const std::string& url);
    static void OpenURL(const std::string& url);
    static void OpenReviewPage(const std::string& appid);
    static void OpenStore(const std::string& appid);
    static bool IsCloudAvailable();
    static std::string AdvertiserIdentifier();
    static void ApplicationQuit();
    static void SystemAlert(const std::string& title, const std::string& message, const std::string& positiveButton,
                            const std::string& negativeButton, BoolCallback callback);
    static void ShowAlert(const std::string& title, const std::string& message, const std::string& positiveButton,
                          BoolCallback callback);
    static void ShowAlert(const std::string& title, const std::string& message, const std::string& positiveButton,
                          const std::string& negativeButton, BoolCallback callback);
    static void ShowWebPage(const std::string& url);
    static void ChoosePhotoAlbum(NativeInterface::PictureCallback callback);
    static bool HasCamera();
    static void ShowShare(const std::string& title, const std::string& message);
    static void ShowShare(const std::string& title, const std::string& message, BoolCallback callback);
    static void ShowShare(const std::string& title, const std::string& message, const NativePicture& picture,
                          BoolCallback callback);
    static void TakePhoto(int width, int height, const std::string& fileName, TextCallback callback);
    static void SelectAlbum(int width, int height, const std::string& fileName, TextCallback callback);
    static void GrantPermission(const std::string& permission, IntCallback callback);
    static int HasPermission(const std::string& permission);
    static bool HasImageSharePermission();
    static float GetUsedMemoryByMegabytes();
    static void InitWebReloadManager();
    static float GetScreenDPI();

    // --- event entries (the native side's answers; main thread only)
    static void alertButtonClickedEvent(const std::string& button);
    static void alertButtonCanceledEvent();
    static void shareClosedEvent(bool isCanceled);
    static void takePhotoSucceededEvent(const std::string& path);
    static void takePhotoCanceledEvent();
    static void selectAlbumSucceededEvent(const std::string& path);
    static void selectAlbumCanceledEvent();
    static void OnPermissionGranted(int granted);

    static bool IsAlertPending();
    static void Reset();  // empty slots, default facts (tests)
};

}  // namespace Vornhale::Native
