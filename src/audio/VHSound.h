#pragma once
// The sound settings object and voice engine under the sound facade (VHSoundHelper).
//
// The settings resource "VHSoundSettings" holds the clip table: every clip name the game plays,
// with its length. Each clip gets one record (ClipInfo) that owns its own voices: audio sources on
// scene objects named clip name + "_" + n under the persistent parent "+VHSound", created at
// volume 0 and never destroyed. A clip may be capped: with every capped voice busy a request is
// dropped, never queued and never stealing a voice, so bursts of effects neither create objects
// nor pile up sounds.
//
// Two tests of activity, on purpose different:
//  - a voice is idle for playing when its source's own playing flag is false;
//  - a clip counts as playing while any of its voices has a volume above 0. Stopping sets the
//    volume to 0, new voices start at 0, so the volume is the playing mark (an effect that ended
//    by itself still counts as playing until it is stopped).
//
// Music runs on numbered channels; a change of the channel's clip can cross-fade, as a tween
// sequence with the id "BGM_Fade_" + channel. A new request on a channel first completes the
// running sequence at once, without its pending steps.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/audio/AudioSource.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/StringHash.h"

class VHSound {
public:
    static constexpr const char* RESOURCE_NAME = "VHSoundSettings";
    static constexpr float BGM_FADE_TIME = 0.5f;
    static constexpr float BGM_FADE_GAP = 0.3f;

    struct Clip {
        std::string name;
        float length = 0;  // seconds
    };

    class ClipInfo {
    public:
        std::string clip;        // the clip's name
        rt::AudioClip audioClip;  // its handle (none when no length is known for it)
        std::vector<rt::Ref<rt::AudioSource>> sources;
        int maxCnt = 0;  // 0 or less: no cap

        explicit ClipInfo(std::string name) : clip(std::move(name)) {}

        // Plays on the first idle voice (a new voice when uncapped and none is idle). False when
        // every voice of a capped clip is busy.
        bool Play(float volume, bool loop, float pitch);
        void Stop();
        bool IsPlaying() const;
        // Stores the cap and creates voices up to it; lowering it removes none.
        void SetMaxChannel(int cap);
        // Voice `index`, creating voices up to it.
        rt::Ref<rt::AudioSource> GetPlayer(int index);
        void SetVolume(float volume);
        void SetPitch(float pitch);

    private:
        void PlayClip(rt::AudioSource& voice, float volume, bool loop, float pitch) const;
        // A new silent voice named clip + "_" + its index, appended to the sources.
        rt::Ref<rt::AudioSource> AddVoice();
    };

    // Settings.
    std::vector<Clip> audioClips;
    bool warnOnSkip = true;

    // The settings object, loaded on first use (an empty one when the resource is missing).
    static VHSound& Instance();
    // The parent of every voice; survives scene changes. None before Initialize.
    static rt::Ref<rt::GameObject> soundParent();

    // Creates the voice parent and the clip records, once.
    void Initialize();
    bool initialized() const { return initialized_; }

    void Play(std::string_view clipName, float volume, bool loop, float pitch);
    void Stop(std::string_view clipName);
    void StopAll();
    bool IsPlaying(std::string_view clipName) const;
    void PlayBGM(std::string_view clipName, float volume, int channel, bool loop, bool useFade);
    void StopBGM(int channel, bool useFade, float fadeTime);
    void StopBGMAll(bool useFade);
    bool IsPlayingBGM(int channel) const;
    void SetMaxChannelForClip(std::string_view clipName, int cap);
    void SetPitch(std::string_view clipName, float pitch, bool useFade);
    void SetVolumeSFX(float volume);
    void SetVolumeBGM(float volume);
    // Volume of channel 0's first voice; 0 while channel 0 holds no clip.
    float VolumeOfBGM() const;
    void SetVolumeOfBGM(float volume) { SetVolumeBGM(volume); }
    ClipInfo* FindClipInfoByName(std::string_view clipName);
    const ClipInfo* FindClipInfoByName(std::string_view clipName) const;

    // The music channels, indexed by channel number; an entry may be empty.
    const std::vector<ClipInfo*>& clipsForBGM() const { return clipsForBGM_; }
    // Length in seconds of a clip of the table; 0 when unknown.
    float ClipLength(std::string_view clipName) const;

    // Reads a settings object: {"warnOnSkip": bool, "audioClips": [{"name": text, "length": s}]}.
    static std::unique_ptr<VHSound> FromJson(const nlohmann::ordered_json& j);
    // Drops the settings object (tests; every voice is gone after an engine reset).
    static void Reset();

private:
    bool OnChannel(const ClipInfo* info) const;

    rt::StringMap<ClipInfo> clipDic_;
    std::vector<ClipInfo*> clipsForBGM_;
    bool initialized_ = false;
};
