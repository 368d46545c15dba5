/*
 * Works out playback from the clock instead of asking the backend, which is only told about
 * changes. The main clip has a state, a start time and an offset, from which Position derives how
 * far it has come; one-shots live in fixed slots that hold a clip id and an end time. Reaching the
 * end changes neither the state nor a slot, so isPlaying and time compare against the clock at
 * each call. The listener's volume and pause flag are shared by the whole program.
 */
#include "runtime/audio/AudioSource.h"

#include <cmath>
#include <limits>

#include "runtime/audio/AudioBackend.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/time/Time.h"
#include "runtime/kernel/Resets.h"

namespace rt {
namespace {

// Unscaled time, so slowing or stopping the game's time scale does not shift playback positions.
double Now() { return static_cast<double>(Time::unscaledTime()); }

float g_listenerVolume = 1;
bool g_listenerPause = false;

// The listener is engine state like the time scale: a reset brings it back to full volume.
void EnsureListenerReset() {
    // Registers once, at the first change; until then the values are still the defaults.
    static bool done = false;
    if (done) return;
    done = true;
    Resets::Add("AudioListener", [] {
        g_listenerVolume = 1;
        g_listenerPause = false;
    }, Resets::World);
}

}  // namespace

bool AudioSource::SetClip(std::string_view name) {
    clip_ = AudioClip::Find(name);
    return clip_.valid();
}

void AudioSource::SetVolume(float v) {
    if (std::isnan(v)) return;
    v = mathf::Clamp01(v);
    if (v == volume_) return;
    volume_ = v;
    NotifySettings();
}

void AudioSource::SetPitch(float p) {
    if (std::isnan(p)) return;
    p = mathf::Clamp(p, -3.0f, 3.0f);
    if (p == pitch_) return;
    if (state_ == State::Playing) {  // re-base so that the position so far keeps the old speed
        // Must come before start_ and pitch_ change, as Position reads both. After 4 s at pitch 1
        // the offset becomes 4; one second later at pitch 2 the position is 4 + 1 x 2 = 6.
        offset_ = Position();
        start_ = Now();
    }
    pitch_ = p;
    NotifySettings();
}

void AudioSource::SetMute(bool on) {
    if (on == mute_) return;
    mute_ = on;
    NotifySettings();
}

void AudioSource::NotifySettings() {
    if (isPlaying()) AudioBackend::Current().OnSettings(GetInstanceID(), volume_, pitch_, mute_);
}

double AudioSource::Position() const {
    if (state_ == State::Paused) return offset_;
    if (state_ != State::Playing) return 0;
    // The absolute value makes a negative pitch count forward as well, so pitch -1 reaches the end
    // as soon as pitch 1.
    return offset_ + (Now() - start_) * std::fabs(static_cast<double>(pitch_));
}

bool AudioSource::CanPlay() {
    if (isActiveAndEnabled()) return true;
    Log::Warning("AudioSource on " + name() + " is disabled or inactive: cannot play");
    return false;
}

void AudioSource::Play() {
    if (!clip_ || !CanPlay()) return;
    state_ = State::Playing;
    start_ = Now();
    offset_ = 0;
    AudioBackend::Current().OnPlay(GetInstanceID(), clip_, volume_, pitch_, loop_, mute_, false);
}

void AudioSource::Stop() {
    // A sound that ran to its end still counts here, since its state or slot was not cleared then;
    // a second Stop in a row tells the backend nothing.
    bool any = state_ != State::Stopped;
    state_ = State::Stopped;
    offset_ = 0;
    for (auto& s : oneShots_) {
        any = any || s.clip >= 0;
        s.clip = -1;
    }
    if (any) AudioBackend::Current().OnStop(GetInstanceID());
}

void AudioSource::Pause() {
    if (state_ != State::Playing) return;
    offset_ = Position();
    state_ = State::Paused;
    AudioBackend::Current().OnPause(GetInstanceID(), true);
}

void AudioSource::UnPause() {
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    // The offset kept by Pause stays and only the clock restarts, so the paused time is not
    // counted.
    start_ = Now();
    AudioBackend::Current().OnPause(GetInstanceID(), false);
}

void AudioSource::PlayOneShot(AudioClip c, float volumeScale) {
    if (!c || !CanPlay()) return;
    const double now = Now();
    const double speed = std::fabs(static_cast<double>(pitch_));
    // The end is fixed with the pitch of this moment: a 3 s clip at pitch 2 ends after 1.5 s. At
    // pitch 0 it never ends, and infinity avoids the division by zero.
    const double end = speed > 0 ? now + c.length() / speed : std::numeric_limits<double>::infinity();
    OneShot* slot = &oneShots_[0];
    for (auto& s : oneShots_) {
        if (s.clip < 0 || s.end <= now) {  // free or finished
            slot = &s;
            break;
        }
        // With no free slot, the one-shot closest to its end gives up its slot; on a tie the
        // earlier slot is taken.
        if (s.end < slot->end) slot = &s;
    }
    slot->clip = c.id();
    slot->end = end;
    // A NaN or negative scale plays at volume 0, yet still occupies a slot.
    const float v = std::isnan(volumeScale) ? 0.0f : volume_ * std::max(0.0f, volumeScale);
    AudioBackend::Current().OnPlay(GetInstanceID(), c, v, pitch_, false, mute_, true);
}

void AudioSource::PlayOneShot(std::string_view clipName, float volumeScale) {
    PlayOneShot(AudioClip::Find(clipName), volumeScale);
}

bool AudioSource::isPlaying() const {
    // A paused clip does not count, but a one-shot that has not reached its end does, even while
    // the clip is paused.
    if (state_ == State::Playing && (loop_ || Position() < static_cast<double>(clip_.length()))) return true;
    const double now = Now();
    for (auto& s : oneShots_)
        if (s.clip >= 0 && now < s.end) return true;
    return false;
}

float AudioSource::time() const {
    if (state_ == State::Stopped) return 0;
    const double len = clip_.length();
    const double p = Position();
    // Position keeps growing over the loops, so it is wrapped: 5 s into a 2 s clip gives 1. A zero
    // length must not reach fmod, which would return NaN.
    if (loop_) return len > 0 ? static_cast<float>(std::fmod(p, len)) : 0.0f;
    if (state_ == State::Playing && p >= len) return 0;  // it ended
    return static_cast<float>(std::min(p, len));
}

void AudioSource::SetTime(float seconds) {
    if (state_ == State::Stopped || std::isnan(seconds)) return;
    offset_ = std::max(0.0, static_cast<double>(seconds));
    // Matters while playing, where time counts from here; in a paused source UnPause sets it
    // again.
    start_ = Now();
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip_) Play();
}

// Clears the one-shots along with the clip, so nothing resumes by itself on enabling; only
// playOnAwake starts the clip again, from 0.
void AudioSource::OnDisable() { Stop(); }

// --- AudioListener ---------------------------------------------------------------------------

float AudioListener::volume() { return g_listenerVolume; }

void AudioListener::SetVolume(float v) {
    if (std::isnan(v)) return;
    EnsureListenerReset();
    g_listenerVolume = mathf::Clamp01(v);
    AudioBackend::Current().OnListenerVolume(g_listenerVolume);
}

bool AudioListener::pause() { return g_listenerPause; }
void AudioListener::SetPause(bool on) {
    EnsureListenerReset();
    g_listenerPause = on;
}

}  // namespace rt
