/*
 * Carries the native side's answers to the bridge in two hops. A callback method invokes its
 * handler, and the handlers set by BindToBridge post the matching LinuxExt event entry to the main
 * thread. An answer that arrives while its handler is empty is dropped silently, so binding has to
 * come before the first action that waits for an answer.
 */
#include "core/NativeInterfaceManager.h"

#include "core/LinuxExt.h"
#include "runtime/kernel/Engine.h"

using Vornhale::Native::LinuxExt;

void NativeInterfaceManager::alertButtonClicked(const std::string& positiveButton) const {
    if (onAlertButtonClicked) onAlertButtonClicked(positiveButton);
}
void NativeInterfaceManager::alertButtonCanceled() const {
    if (onAlertButtonCanceled) onAlertButtonCanceled();
}
void NativeInterfaceManager::showShareClosed(bool isCanceled) const {
    if (onShareClosed) onShareClosed(isCanceled);
}
void NativeInterfaceManager::takePhotoCanceled() const {
    if (onTakePhotoCanceled) onTakePhotoCanceled();
}
void NativeInterfaceManager::takePhotoSucceeded(const std::string& filePath) const {
    if (onTakePhotoSucceeded) onTakePhotoSucceeded(filePath);
}
void NativeInterfaceManager::selectAlbumCanceled() const {
    if (onSelectAlbumCanceled) onSelectAlbumCanceled();
}
void NativeInterfaceManager::selectAlbumSucceeded(const std::string& filePath) const {
    if (onSelectAlbumSucceeded) onSelectAlbumSucceeded(filePath);
}
void NativeInterfaceManager::OnPermissionGranted(int granted) const {
    if (onPermissionGranted) onPermissionGranted(granted);
}

// Replaces all eight handlers, including any set by hand. They are plain members without a lock,
// so bind them before the native threads start calling.
void NativeInterfaceManager::BindToBridge() {
    using rt::MainThread;
    // The posted task captures the text by value, since the caller's reference may be gone when it
    // runs.
    onAlertButtonClicked = [](const std::string& b) { MainThread::Post([b] { LinuxExt::alertButtonClickedEvent(b); }); };
    onAlertButtonCanceled = [] { MainThread::Post([] { LinuxExt::alertButtonCanceledEvent(); }); };
    onShareClosed = [](bool c) { MainThread::Post([c] { LinuxExt::shareClosedEvent(c); }); };
    onTakePhotoSucceeded = [](const std::string& p) { MainThread::Post([p] { LinuxExt::takePhotoSucceededEvent(p); }); };
    onTakePhotoCanceled = [] { MainThread::Post([] { LinuxExt::takePhotoCanceledEvent(); }); };
    onSelectAlbumSucceeded = [](const std::string& p) {
        MainThread::Post([p] { LinuxExt::selectAlbumSucceededEvent(p); });
    };
    onSelectAlbumCanceled = [] { MainThread::Post([] { LinuxExt::selectAlbumCanceledEvent(); }); };
    onPermissionGranted = [](int g) { MainThread::Post([g] { LinuxExt::OnPermissionGranted(g); }); };
}
