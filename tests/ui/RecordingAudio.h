#pragma once
// An audio backend that keeps the names of the clips played, in order.
#include <memory>
#include <string>
#include <vector>

#include "runtime/audio/AudioBackend.h"

namespace plk::test {

class RecordingAudio : public rt::AudioBackend {
public:
    // Installs a recorder and returns it (the backend owns it; Uninstall puts the silent one back).
    static RecordingAudio& Install() {
        auto r = std::make_unique<RecordingAudio>();
        RecordingAudio& ref = *r;
        rt::AudioBackend::Set(std::move(r));
        return ref;
    }
    static void Uninstall() { rt::AudioBackend::Set(nullptr); }

    void OnPlay(int, const rt::AudioClip& clip, float, float, bool, bool, bool) override { played.push_back(clip.name()); }
    void OnStop(int) override {}
    void OnPause(int, bool) override {}
    void OnSettings(int, float, float, bool) override {}
    void OnListenerVolume(float) override {}

    std::vector<std::string> played;
};

}  // namespace plk::test
