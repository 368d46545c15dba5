#pragma once
// The device bridge: facts about the device and actions that leave the game. Every action
// that takes the player out of the game names a recover point first, so that the pause it
// causes is not taken for a game pause. The answers come from the Linux implementation
// (Vornhale::Native::LinuxExt), except the screen density and the tablet test.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/kernel/Math.h"

namespace Vornhale {

// A picture handed to or received from the device (32-bit RGBA rows, top row first).
struct NativePicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class NativeInterface {
public:
    using BoolCallback = std::function<void(bool)>;
    using TextCallback = std::function<void(const std::string&)>;
    using IntCallback = std::function<void(int)>;
    using PictureCallback = std::function<void(std::optional<NativePicture>)>;

    // Screen density in dots per inch, cached after the first non-zero reading.
    static float ScreenDPI();
    static float GetScreenDPI();  // not cached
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
    // A stable device id: the stored "DeviceUniqueId", else the advertiser id, else a new
    // "<guid>_GUID"; stored and flushed.
    static std::string StaticAdvertiserIdentifier();
    // The advertiser id, or the profile's install id when the device has none.
    static std::string AdvertiserIdentifier();
    // Tells every component the application quits, flushes the store and ends the main loop.
    static void ApplicationQuit();
    // A one-button alert without a negative text, else two buttons; the callback receives true
    // for the positive button.
    static void SystemAlert(const std::string& title, const std::string& message, const std::string& positiveButton,
                            const std::string& negativeButton, BoolCallback callback);
    static void ShowAlert(const std::string& title, const std::string& message, const std::string& positiveButton,
                          BoolCallback callback);
    static void ShowAlert(const std::string& title, const std::string& message, const std::string& positiveButton,
                          const std::string& negativeButton, BoolCallback callback);
    static void ShowWebPage(const std::string& url);
    static void ChoosePhotoAlbum(PictureCallback callback);
    static bool HasCamera();
    static void ShowShare(const std::string& title, const std::string& message);
    static void ShowShare(const std::string& title, const std::string& message, BoolCallback callback);
    static void ShowShare(const std::string& title, const std::string& message, const NativePicture& picture,
                          BoolCallback callback);
    static void TakePhoto(int width, int height, const std::string& fileName, TextCallback callback);
    static void SelectAlbum(int width, int height, const std::string& fileName, TextCallback callback);
    static void GrantPermission(const std::string& permission, IntCallback callback);
    static int HasPermission(const std::string& permission);
    static float GetUsedMemoryByMegabytes();
    static void InitWebReloadManager();
    static bool IsTablet();

    static void Reset();  // forgets the cached density and the bridge's pending slots (tests)
};

}  // namespace Vornhale
