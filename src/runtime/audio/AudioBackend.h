#pragma once
// Where audio sources send their sound: a small interface so that a real mixer can be plugged in.
// The silent backend (the default, and the headless one) plays nothing and counts the calls.
// Calls come on the main thread, at the moment a source changes; sources are told apart by their
// instance ids. Volumes are the source's own (0..1, mute separate); the listener volume comes
// through OnListenerVolume. A backend must not allocate in OnPlay for a clip it already knows.
#include <memory>

#include "runtime/audio/AudioClip.h"

namespace rt {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void OnPlay(int sourceId, const AudioClip& clip, float volume, float pitch, bool loop, bool mute,
                        bool oneShot) = 0;
    virtual void OnStop(int sourceId) = 0;
    virtual void OnPause(int sourceId, bool paused) = 0;
    // Volume, pitch or mute of a playing source changed.
    virtual void OnSettings(int sourceId, float volume, float pitch, bool mute) = 0;
    virtual void OnListenerVolume(float volume) = 0;

    static AudioBackend& Current();
    // Installs a backend (none: the silent one again).
    static void Set(std::unique_ptr<AudioBackend> backend);
};

class SilentAudioBackend : public AudioBackend {
public:
    void OnPlay(int, const AudioClip& clip, float, float, bool, bool, bool oneShot) override {
        ++plays;
        if (oneShot) ++oneShots;
        lastClip = clip;
    }
    void OnStop(int) override { ++stops; }
    void OnPause(int, bool) override { ++pauses; }
    void OnSettings(int, float, float, bool) override { ++settings; }
    void OnListenerVolume(float v) override { listenerVolume = v; }

    long long plays = 0;
    long long oneShots = 0;
    long long stops = 0;
    long long pauses = 0;
    long long settings = 0;
    float listenerVolume = 1;
    AudioClip lastClip;
};

}  // namespace rt
