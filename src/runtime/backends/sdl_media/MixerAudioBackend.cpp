/*
 * Plays audio sources on SDL_mixer channels. A play call loads the clip's WAV once into sounds_,
 * picks that chunk or a cached resampled copy for the pitch, then takes a channel and fills in its
 * Voice. voices_ is indexed by channel number and records whose sound the channel carries. An
 * entry outlives a sound that ends by itself, so lookups also ask the mixer through Sounding.
 * Stop, pause, settings and listener changes reach their channels by way of voices_.
 */
#include "runtime/backends/sdl_media/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "runtime/audio/AudioSource.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"

namespace rt::sdl {
namespace {

constexpr int kStepsPerUnit = 20;  // pitch resolution of the resampled copies: 0.05
constexpr int kUnitStep = kStepsPerUnit;
constexpr double kMaxCopyBytes = 32.0 * 1024 * 1024;  // largest resampled copy of one clip

// A NaN would pass through std::clamp unchanged, so non-finite values are caught first; infinity
// also becomes 0, not full volume.
float Unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

std::string SoundFileName(std::string_view clipName) { return "audio/" + std::string(clipName) + ".wav"; }

// The volumes multiply before scaling to the mixer's range of 0 to 128: 0.5 and 0.5 give 0.25 *
// 128 = 32. Each is limited to 0 to 1 first, so a source above 1 cannot make up for a quiet
// listener.
int MixerVolume(float volume, float listenerVolume, bool mute) {
    if (mute) return 0;
    return static_cast<int>(std::lround(Unit(volume) * Unit(listenerVolume) * MIX_MAX_VOLUME));
}

// Walks the clip in steps of the pitch's size, blending linearly between neighbouring frames of
// interleaved samples. The step is capped at 3 however high the pitch. No input, or a zero or
// non-finite pitch, gives an empty result.
std::vector<int16_t> ResampleFrames(const int16_t* samples, size_t frames, int channels, float pitch) {
    std::vector<int16_t> out;
    if (!samples || frames == 0 || channels <= 0 || !std::isfinite(pitch) || pitch == 0) return out;
    const double speed = std::min(3.0, std::fabs(static_cast<double>(pitch)));
    const auto ch = static_cast<size_t>(channels);
    // Counts the read positions that do not pass the last frame. Five frames at speed 2 give
    // floor(4 / 2) + 1 = 3, reading frames 0, 2 and 4; at speed 0.5 they give 9.
    const size_t n = static_cast<size_t>(std::floor(static_cast<double>(frames - 1) / speed)) + 1;
    out.resize(n * ch);
    for (size_t i = 0; i < n; ++i) {
        const double pos = static_cast<double>(i) * speed;
        const size_t a = std::min(static_cast<size_t>(pos), frames - 1);
        // The last frame has no right neighbour, so it blends with itself instead of reading past
        // the end.
        const size_t b = std::min(a + 1, frames - 1);
        const double t = pos - static_cast<double>(a);
        // Backwards: the frames are written from the end, so the copy plays the clip reversed.
        const size_t dst = pitch < 0 ? n - 1 - i : i;
        for (size_t c = 0; c < ch; ++c) {
            const double x = samples[a * ch + c] + (samples[b * ch + c] - samples[a * ch + c]) * t;
            out[dst * ch + c] = static_cast<int16_t>(std::lround(x));
        }
    }
    return out;
}

// --- the backend -----------------------------------------------------------------------------

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(const Config& config) {
    // SDL counts subsystem starts, so this one is balanced by a single quit: below when the device
    // fails to open, otherwise in the destructor.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("Device audio: cannot start SDL audio: ") + SDL_GetError());
        return nullptr;
    }
    // No changes allowed: SDL converts to the device, so every sound is 16-bit stereo here.
    if (Mix_OpenAudioDevice(std::clamp(config.sampleRate, 8000, 192000), AUDIO_S16SYS, 2,
                            std::clamp(config.bufferFrames, 64, 16384), nullptr, 0) != 0) {
        Log::Warning(std::string("Device audio: cannot open the device: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend());
    Uint16 format = 0;
    Mix_QuerySpec(&b->sampleRate_, &format, &b->deviceChannels_);
    // Sized by what the mixer allocated rather than by what was asked, so each index into voices_
    // is a real channel.
    b->voices_.resize(static_cast<size_t>(Mix_AllocateChannels(std::clamp(config.mixChannels, 1, 256))));
    b->listener_ = AudioListener::volume();
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info("Device audio: " + std::string(driver ? driver : "?") + ", " + std::to_string(b->sampleRate_) +
              " Hz, " + std::to_string(b->voices_.size()) + " channels");
    return b;
}

MixerAudioBackend::~MixerAudioBackend() {
    // Halted first: a channel may still read a sound that is about to be freed.
    Mix_HaltChannel(-1);
    // Chunks are freed before sounds_.clear(), because a variant's chunk points into samples that
    // the clearing releases.
    for (Sound& s : sounds_) {
        for (Variant& v : s.variants) Mix_FreeChunk(v.chunk);
        if (s.chunk) Mix_FreeChunk(s.chunk);
    }
    sounds_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Returns null only for an empty clip; a clip that failed to load gives an entry with a null
// chunk, so callers check both. Use the pointer before the next Load, which may resize sounds_.
MixerAudioBackend::Sound* MixerAudioBackend::Load(const AudioClip& clip) {
    if (!clip) return nullptr;
    const auto id = static_cast<size_t>(clip.id());
    if (id >= sounds_.size()) sounds_.resize(id + 1);
    Sound& s = sounds_[id];
    if (s.tried) return &s;
    // Set before the attempt, so a missing or unreadable file is read and logged once, not at
    // every play.
    s.tried = true;
    const std::string file = SoundFileName(clip.name());
    auto bytes = Resources::LoadBytes(file);
    if (!bytes) {
        Log::Warning("Device audio: " + file + " is missing; " + clip.name() + " stays silent");
        return &s;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    // Closed here, not by the mixer: SDL_mixer 2.6 leaks the reader of a file it does not recognise.
    s.chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s.chunk)
        Log::Error("Device audio: " + file + " cannot be read (" + Mix_GetError() + "); " + clip.name() +
                   " stays silent");
    return &s;
}

bool MixerAudioBackend::Preload(const AudioClip& clip) {
    Sound* s = Load(clip);
    return s && s->chunk;
}

// Only looks up: null means the clip was not loaded yet or its load failed.
const Mix_Chunk* MixerAudioBackend::SoundOf(const AudioClip& clip) const {
    if (!clip || static_cast<size_t>(clip.id()) >= sounds_.size()) return nullptr;
    return sounds_[static_cast<size_t>(clip.id())].chunk;
}

// Rounds the pitch to steps of 0.05 so that near-equal pitches share one copy: 1.02 becomes step
// 20 and uses the loaded chunk, 1.5 becomes step 30, and -1 becomes step -20, a reversed copy.
Mix_Chunk* MixerAudioBackend::ChunkAt(Sound& sound, float pitch) {
    if (!sound.chunk || !std::isfinite(pitch)) return nullptr;
    const int step = static_cast<int>(std::lround(pitch * kStepsPerUnit));
    if (step == 0) return nullptr;  // a held position: nothing to hear
    if (step == kUnitStep || deviceChannels_ <= 0) return sound.chunk;
    for (Variant& v : sound.variants)
        if (v.pitchStep == step) return v.chunk;
    const size_t frames = sound.chunk->alen / (sizeof(int16_t) * static_cast<size_t>(deviceChannels_));
    // A long clip slowed right down would take hundreds of megabytes; it sounds at its own pitch.
    const double copyBytes = static_cast<double>(sound.chunk->alen) * kStepsPerUnit / std::abs(step);
    // The estimate grows as the pitch falls: a 2 MiB clip at pitch 0.05 (step 1) would need 40 MiB
    // and is refused, while at 0.1 (step 2) it needs 20 MiB and is made.
    if (copyBytes > kMaxCopyBytes) {
        if (!sound.slowLogged)
            Log::Warning("Device audio: a clip of " + std::to_string(sound.chunk->alen) +
                         " bytes is too long to play at pitch " + std::to_string(static_cast<float>(step) / kStepsPerUnit) +
                         "; it sounds at its own pitch");
        sound.slowLogged = true;
        return sound.chunk;
    }
    Variant v;
    v.pitchStep = step;
    v.samples = ResampleFrames(reinterpret_cast<const int16_t*>(sound.chunk->abuf), frames, deviceChannels_,
                               static_cast<float>(step) / kStepsPerUnit);
    if (v.samples.empty()) return nullptr;
    // The chunk only points at the samples; the variant owns them (a moved vector keeps its buffer).
    v.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(v.samples.data()),
                                static_cast<Uint32>(v.samples.size() * sizeof(int16_t)));
    if (!v.chunk) return nullptr;
    sound.variants.push_back(std::move(v));
    return sound.variants.back().chunk;
}

// Mix_Playing also counts a paused channel as playing, so a paused sound keeps its channel and can
// still be found and resumed.
bool MixerAudioBackend::Sounding(int channel) const {
    return voices_[static_cast<size_t>(channel)].source != 0 && Mix_Playing(channel) != 0;
}

int MixerAudioBackend::MainChannel(int sourceId) const {
    for (int ch = 0; ch < mixChannels(); ++ch) {
        const Voice& v = voices_[static_cast<size_t>(ch)];
        if (v.source == sourceId && !v.oneShot && Sounding(ch)) return ch;
    }
    return -1;
}

int MixerAudioBackend::ChannelsOf(int sourceId) const {
    int n = 0;
    for (int ch = 0; ch < mixChannels(); ++ch)
        if (voices_[static_cast<size_t>(ch)].source == sourceId && Sounding(ch)) ++n;
    return n;
}

int MixerAudioBackend::BusyChannels() const {
    int n = 0;
    for (int ch = 0; ch < mixChannels(); ++ch)
        if (Sounding(ch)) ++n;
    return n;
}

void MixerAudioBackend::Halt(int channel) {
    Mix_HaltChannel(channel);
    voices_[static_cast<size_t>(channel)] = Voice{};
}

// Prefers a channel with nothing sounding; otherwise it cuts off the sound that started first, by
// lowest serial. Loops are never cut, so the result is -1 when they hold every channel.
int MixerAudioBackend::TakeChannel() {
    int oldest = -1;
    for (int ch = 0; ch < mixChannels(); ++ch) {
        if (!Sounding(ch)) return ch;
        const Voice& v = voices_[static_cast<size_t>(ch)];
        if (!v.loop && (oldest < 0 || v.serial < voices_[static_cast<size_t>(oldest)].serial)) oldest = ch;
    }
    if (oldest >= 0) Halt(oldest);
    return oldest;
}

// The Voice keeps the source's volume unscaled, so a listener change can be worked out afresh from
// it.
void MixerAudioBackend::Apply(int channel) {
    const Voice& v = voices_[static_cast<size_t>(channel)];
    Mix_Volume(channel, MixerVolume(v.volume, listener_, v.mute));
}

// Makes room first, then picks the chunk, then takes a channel. A clip that cannot be loaded
// returns before anything is halted, so the source's current sound goes on.
void MixerAudioBackend::OnPlay(int sourceId, const AudioClip& clip, float volume, float pitch, bool loop, bool mute,
                               bool oneShot) {
    Sound* sound = Load(clip);
    if (!sound || !sound->chunk) return;
    if (!oneShot) {
        // Play starts the main clip over.
        if (int ch = MainChannel(sourceId); ch >= 0) Halt(ch);
    } else {
        int count = 0;
        int oldest = -1;
        for (int ch = 0; ch < mixChannels(); ++ch) {
            const Voice& v = voices_[static_cast<size_t>(ch)];
            if (v.source != sourceId || !v.oneShot || !Sounding(ch)) continue;
            ++count;
            if (oldest < 0 || v.serial < voices_[static_cast<size_t>(oldest)].serial) oldest = ch;
        }
        // Halting one at the limit leaves room for the new one-shot, so a source keeps at most
        // kMaxOneShots sounding.
        if (count >= AudioSource::kMaxOneShots) Halt(oldest);
    }
    // The old main sound is already halted here, so playing at pitch 0 silences the source.
    Mix_Chunk* chunk = ChunkAt(*sound, pitch);
    if (!chunk) return;
    const int ch = TakeChannel();
    if (ch < 0) {
        if (!droppedLogged_)
            Log::Warning("Device audio: all " + std::to_string(mixChannels()) + " channels hold loops; " +
                         clip.name() + " is not heard");
        droppedLogged_ = true;
        return;
    }
    loop = loop && !oneShot;
    voices_[static_cast<size_t>(ch)] = Voice{sourceId, oneShot, loop, mute, volume, ++serial_};
    Apply(ch);  // before it starts, so no buffer sounds at the channel's old volume
    // A clip that does not loop ends when its source stops counting it as playing.
    int ticks = -1;
    // The time limit is in milliseconds and ignores direction: a 2 second clip at pitch 0.5 or
    // -0.5 gets 4000. With -1 there is no limit.
    const float speed = std::fabs(pitch);
    if (!loop && clip.length() > 0 && speed > 0) ticks = static_cast<int>(std::ceil(clip.length() / speed * 1000.0f));
    if (Mix_PlayChannelTimed(ch, chunk, loop ? -1 : 0, ticks) < 0) {
        // Clears the entry filled in above, so the channel is not left naming a source that never
        // started on it.
        voices_[static_cast<size_t>(ch)] = Voice{};
        Log::Error("Device audio: cannot play " + clip.name() + ": " + Mix_GetError());
    }
}

// Ends the source's one-shots as well as its main clip.
void MixerAudioBackend::OnStop(int sourceId) {
    for (int ch = 0; ch < mixChannels(); ++ch)
        if (voices_[static_cast<size_t>(ch)].source == sourceId) Halt(ch);
}

// Only the main clip pauses; one-shots of the same source play on.
void MixerAudioBackend::OnPause(int sourceId, bool paused) {
    const int ch = MainChannel(sourceId);
    if (ch < 0) return;
    if (paused)
        Mix_Pause(ch);
    else
        Mix_Resume(ch);
}

// A one-shot keeps the volume it started with but follows the mute. Pitch is ignored because the
// chunk was chosen when the sound started.
void MixerAudioBackend::OnSettings(int sourceId, float volume, float /*pitch*/, bool mute) {
    for (int ch = 0; ch < mixChannels(); ++ch) {
        Voice& v = voices_[static_cast<size_t>(ch)];
        if (v.source != sourceId || !Sounding(ch)) continue;
        if (!v.oneShot) v.volume = volume;
        v.mute = mute;
        Apply(ch);
    }
}

void MixerAudioBackend::OnListenerVolume(float volume) {
    // Stored even when nothing sounds, since later plays read it in Apply.
    listener_ = volume;
    for (int ch = 0; ch < mixChannels(); ++ch)
        if (Sounding(ch)) Apply(ch);
}

}  // namespace rt::sdl
