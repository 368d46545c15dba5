#include "runtime/backends/sdl_media/SdlMedia.h"

#include <memory>
#include <utility>

#include "runtime/audio/AudioBackend.h"
#include "runtime/backends/sdl_media/MixerAudioBackend.h"
#include "runtime/kernel/Log.h"
#include "runtime/services/LinkOpener.h"
#include "runtime/services/NativeAlert.h"

namespace rt::sdl {
namespace {

struct Installed {
    bool alerts = false;
    bool links = false;
};

Installed& S() {
    static Installed s;
    return s;
}

}  // namespace

bool DeviceAudioActive() { return dynamic_cast<MixerAudioBackend*>(&AudioBackend::Current()) != nullptr; }

bool InstallMedia(const MediaOptions& options) {
    UninstallMedia();
    bool ok = true;
    if (options.audio) {
        auto backend = MixerAudioBackend::Open({options.sampleRate, options.mixChannels, options.bufferFrames});
        if (backend) {
            AudioBackend::Set(std::move(backend));
        } else {
            Log::Warning("Device audio is unavailable: the game runs silent");
            ok = false;
        }
    }
    if (options.alerts) {
        std::function<int(const AlertDialog&)> show = options.showDialog;
        if (!show) show = [parent = options.dialogParent](const AlertDialog& d) { return ShowAlertDialog(d, parent); };
        // The dialog is modal: it answers inside this call, and NativeAlert hands the answer to
        // the caller on the main-thread queue like any other.
        NativeAlert::SetPresenter([show = std::move(show)](const AlertRequest& request, NativeAlert::Callback done) {
            done(AnswerForButton(request, show(MakeAlertDialog(request))));
        });
        S().alerts = true;
    }
    if (options.links) {
        LinkOpener::SetMode(LinkOpener::Mode::Launch);
        S().links = true;
    }
    return ok;
}

void UninstallMedia() {
    // Only a mixer is put back to silence; a backend somebody else installed since stays.
    if (DeviceAudioActive()) AudioBackend::Set(nullptr);
    if (S().alerts) NativeAlert::SetPresenter(nullptr);
    if (S().links) LinkOpener::SetMode(LinkOpener::Mode::LogOnly);
    S() = Installed{};
}

}  // namespace rt::sdl
