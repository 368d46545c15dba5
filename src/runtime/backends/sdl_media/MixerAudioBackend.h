#pragma once
// Device sound: the audio backend that renders the audio sources through SDL2_mixer.
//
// The sources stay the authority on what plays (their playing flag comes from the manifest's
// clip lengths); this backend never reports back, it only makes the sound they decide:
//  - a source's main clip has one mixer channel; each one-shot gets a channel of its own (at most
//    AudioSource::kMaxOneShots per source; a further one ends the source's oldest one-shot);
//  - a clip that does not loop is cut at its manifest length, so the sound ends when the source
//    stops counting it as playing; a looping clip repeats its sound file until stopped;
//  - channel volume = source volume x listener volume, 0..MIX_MAX_VOLUME, 0 while muted (a muted
//    channel keeps running, like the source's clock);
//  - pitch is applied when a sound starts, by resampling the clip (|pitch| in steps of 0.05,
//    negative plays backwards, 0 sounds nothing; a clip whose copy would pass 32 MB sounds at
//    pitch 1 instead); a pitch change of a sound already playing keeps its speed until it is
//    played again. One-shots keep the volume they started with; mute reaches them.
//  - with every channel busy a new sound takes the channel of the oldest sound that does not
//    loop; when all of them loop the new sound is dropped (logged once).
// Sound files are the resources SoundFileName(clip) names, loaded on a clip's first play and
// kept until the backend closes. Main thread only, like every audio backend.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/audio/AudioBackend.h"

struct Mix_Chunk;

namespace rt::sdl {

// "audio/<clip>.wav": the resource a clip's sound is read from.
std::string SoundFileName(std::string_view clipName);

// Channel volume, 0..128 (MIX_MAX_VOLUME), for a source volume and the listener volume; each is
// clamped to 0..1 first (a one-shot's volume scale may exceed 1) and NaN counts as 0.
int MixerVolume(float volume, float listenerVolume, bool mute);

// Interleaved 16-bit frames played at `pitch` times the speed, by linear interpolation:
// |pitch| in (0, 3], negative reversed. Empty for pitch 0, NaN or no input.
std::vector<int16_t> ResampleFrames(const int16_t* samples, size_t frames, int channels, float pitch);

class MixerAudioBackend final : public AudioBackend {
public:
    struct Config {
        int sampleRate = 44100;
        int mixChannels = 32;
        int bufferFrames = 1024;
    };
    // Initialises the SDL audio subsystem and opens the default device (16-bit stereo at the
    // sample rate; SDL converts when the device differs). None when that fails (logged).
    static std::unique_ptr<MixerAudioBackend> Open(const Config& config);
    // Halts every channel, frees every sound, closes the device and quits the audio subsystem.
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    void OnPlay(int sourceId, const AudioClip& clip, float volume, float pitch, bool loop, bool mute,
                bool oneShot) override;
    void OnStop(int sourceId) override;
    void OnPause(int sourceId, bool paused) override;
    void OnSettings(int sourceId, float volume, float pitch, bool mute) override;
    void OnListenerVolume(float volume) override;

    // What is sounding, for tests and the debug panel.
    int mixChannels() const { return static_cast<int>(voices_.size()); }
    int sampleRate() const { return sampleRate_; }
    // The channel of the source's main clip while it sounds (paused included), else -1.
    int MainChannel(int sourceId) const;
    // Channels sounding for the source (main clip and one-shots).
    int ChannelsOf(int sourceId) const;
    int BusyChannels() const;
    // The sound of a clip at pitch 1: none when not loaded yet or when its file is missing.
    const Mix_Chunk* SoundOf(const AudioClip& clip) const;
    // Loads the clip's sound now (it is otherwise loaded on its first play). False when missing.
    bool Preload(const AudioClip& clip);

private:
    MixerAudioBackend() = default;

    struct Variant {
        int pitchStep = 0;  // pitch x 20
        std::vector<int16_t> samples;
        Mix_Chunk* chunk = nullptr;
    };
    struct Sound {
        bool tried = false;  // the file was looked for (a missing one is logged once)
        bool slowLogged = false;
        Mix_Chunk* chunk = nullptr;
        std::vector<Variant> variants;  // resampled copies, one a pitch step
    };
    struct Voice {
        int source = 0;  // 0: free
        bool oneShot = false;
        bool loop = false;
        bool mute = false;
        float volume = 0;
        uint64_t serial = 0;  // start order
    };

    Sound* Load(const AudioClip& clip);
    Mix_Chunk* ChunkAt(Sound& sound, float pitch);
    bool Sounding(int channel) const;
    int TakeChannel();
    void Apply(int channel);
    void Halt(int channel);

    int sampleRate_ = 0;
    int deviceChannels_ = 2;
    bool droppedLogged_ = false;
    float listener_ = 1;
    uint64_t serial_ = 0;
    std::vector<Sound> sounds_;  // by clip id
    std::vector<Voice> voices_;  // by mixer channel
};

}  // namespace rt::sdl
