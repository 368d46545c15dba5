#pragma once
// A voice: plays a clip with a volume, pitch and loop flag; the playing flag follows the clip's
// length from the manifest (AudioClip.h).
//
// The rules:
//  - Time is unscaled frame time (Time::unscaledTime), so a sound started in frame N has played
//    k frame deltas in frame N + k; time scale 0 does not stop sound.
//  - The playback position advances at |pitch| times real speed. A source plays until its
//    position reaches the clip's length; a looping source stays playing until stopped. Pitch 0
//    holds the position (the source stays playing).
//  - isPlaying: the main clip plays (not paused) or a one-shot is still sounding.
//  - Play restarts the main clip from the start; Pause holds it (isPlaying false) and UnPause
//    resumes it; Stop ends the main clip and every one-shot.
//  - PlayOneShot(clip, volumeScale) sounds a clip beside the main one without changing `clip`;
//    up to kMaxOneShots sound at once (a further one replaces the one that ends soonest).
//  - Play and PlayOneShot on a source that is disabled or on an inactive object log a warning
//    and do nothing; a source without a clip does nothing. Disabling the source (or its object)
//    stops it; enabling it plays its clip when playOnAwake is set.
//  - volume is kept in 0..1 and pitch in -3..3 (NaN keeps the old value).
// Playing a known clip does not allocate. Every change reaches the AudioBackend.
#include <array>
#include <string_view>

#include "runtime/audio/AudioClip.h"
#include "runtime/kernel/Object.h"

namespace rt {

class AudioSource : public Component {
    RT_COMPONENT(AudioSource, Component, "rt.AudioSource")
public:
    static constexpr int kMaxOneShots = 8;

    AudioClip clip() const { return clip_; }
    void SetClip(AudioClip c) { clip_ = c; }
    // The clip of that name; an unknown name leaves the source without a clip (false).
    bool SetClip(std::string_view name);

    float volume() const { return volume_; }
    void SetVolume(float v);
    float pitch() const { return pitch_; }
    void SetPitch(float p);
    bool loop() const { return loop_; }
    void SetLoop(bool on) { loop_ = on; }
    bool mute() const { return mute_; }
    void SetMute(bool on);
    bool playOnAwake = true;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(AudioClip c, float volumeScale = 1);
    void PlayOneShot(std::string_view clipName, float volumeScale = 1);

    bool isPlaying() const;
    // Position in the main clip, seconds (wrapped for a loop); 0 when it does not play.
    float time() const;
    // Moves the position of a playing or paused main clip.
    void SetTime(float seconds);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    enum class State { Stopped, Playing, Paused };
    double Position() const;  // unwrapped position of the main clip
    bool CanPlay();
    void NotifySettings();

    AudioClip clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool mute_ = false;
    State state_ = State::Stopped;
    double start_ = 0;   // unscaled time the position was last based
    double offset_ = 0;  // position at start_
    struct OneShot {
        int clip = -1;
        double end = 0;  // unscaled time it ends (infinity at pitch 0)
    };
    std::array<OneShot, kMaxOneShots> oneShots_{};
};

// The listener: one volume that scales every sound, and a pause switch for all of them.
class AudioListener : public Component {
    RT_COMPONENT(AudioListener, Component, "rt.AudioListener")
public:
    static float volume();
    // Kept in 0..1 (NaN keeps the old value); the backend is told.
    static void SetVolume(float v);
    static bool pause();
    static void SetPause(bool on);
};

}  // namespace rt
