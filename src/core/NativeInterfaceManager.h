#pragma once
// The receiver of the native listener "com.vornhale.vornhaleext.NativeInterfaceListener": the
// eight callbacks the device's native side calls by name. Each forwards its argument to its
// handler when one is set. BindToBridge points the handlers at the bridge's event entries,
// handed to the main thread first (the native side calls from its own threads).
#include <functional>
#include <string>

class NativeInterfaceManager {
public:
    static constexpr const char* kListenerInterface = "com.vornhale.vornhaleext.NativeInterfaceListener";

    std::function<void(const std::string&)> onAlertButtonClicked;
    std::function<void()> onAlertButtonCanceled;
    std::function<void(bool)> onShareClosed;
    std::function<void(const std::string&)> onTakePhotoSucceeded;
    std::function<void()> onTakePhotoCanceled;
    std::function<void(const std::string&)> onSelectAlbumSucceeded;
    std::function<void()> onSelectAlbumCanceled;
    std::function<void(int)> onPermissionGranted;

    void alertButtonClicked(const std::string& positiveButton) const;
    void alertButtonCanceled() const;
    void showShareClosed(bool isCanceled) const;
    void takePhotoCanceled() const;
    void takePhotoSucceeded(const std::string& filePath) const;
    void selectAlbumCanceled() const;
    void selectAlbumSucceeded(const std::string& filePath) const;
    void OnPermissionGranted(int granted) const;

    void BindToBridge();
};
