#pragma once
// Device-media tests run against SDL's dummy audio driver (no sound card, nothing heard; it
// still consumes sound in real time, so channels end and loops repeat as on a device), with a
// resource root of their own holding generated WAV files.
#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "runtime/audio/AudioBackend.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/backends/sdl_media/MixerAudioBackend.h"
#include "runtime/backends/sdl_media/SdlMedia.h"
#include "runtime/services/LinkOpener.h"
#include "runtime/services/NativeAlert.h"
#include "runtime/store/Resources.h"
#include "support/EngineFixture.h"

namespace plk::test {

constexpr int kRate = 44100;

// A 16-bit stereo PCM WAV of `frames` frames at 44.1 kHz; sample(frame) gives both channels.
inline void WriteWav(const std::filesystem::path& path, int frames, const std::function<int16_t(int)>& sample) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t data = static_cast<uint32_t>(frames) * 4;
    out.write("RIFF", 4);
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(data);
    for (int i = 0; i < frames; ++i) {
        const int16_t s = sample(i);
        u16(static_cast<uint16_t>(s));
        u16(static_cast<uint16_t>(s));
    }
}

inline int SampleFrames(double seconds) { return static_cast<int>(seconds * kRate); }

// Waits (real time) until pred holds or `limit` ms passed; true when it held.
inline bool WaitFor(const std::function<bool()>& pred, int limitMs = 3000) {
    const Uint32 start = SDL_GetTicks();
    while (!pred()) {
        if (SDL_GetTicks() - start > static_cast<Uint32>(limitMs)) return false;
        SDL_Delay(5);
    }
    return true;
}

class MediaTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Whatever the developer's environment says, tests never reach a sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        savedRoots_ = rt::Resources::Roots();
        root_ = std::filesystem::temp_directory_path() /
                ("plk_sdl_media_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        rt::Resources::SetRoots({root_.string()});
        rt::NativeAlert::Reset();
        rt::LinkOpener::Reset();
        // No test may ever start a browser.
        rt::LinkOpener::SetSpawner([this](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            return true;
        });
    }
    void TearDown() override {
        rt::sdl::UninstallMedia();
        rt::AudioBackend::Set(nullptr);
        rt::NativeAlert::Reset();
        rt::LinkOpener::Reset();
        rt::Resources::SetRoots(savedRoots_);
        std::filesystem::remove_all(root_);
        EngineTest::TearDown();
    }

    // A clip with a manifest length and a sound file of `fileSeconds` (a steady level).
    rt::AudioClip Clip(const std::string& name, float manifestSeconds, double fileSeconds, int16_t level = 8000) {
        WriteWav(root_ / rt::sdl::SoundFileName(name), SampleFrames(fileSeconds), [level](int) { return level; });
        return rt::AudioClip::Register(name, manifestSeconds);
    }

    // Installs device audio only (alerts and links stay headless unless asked).
    rt::sdl::MixerAudioBackend& InstallAudio(int mixChannels = 16) {
        rt::sdl::MediaOptions o;
        o.alerts = false;
        o.links = false;
        o.mixChannels = mixChannels;
        EXPECT_TRUE(rt::sdl::InstallMedia(o));
        return Mixer();
    }
    static rt::sdl::MixerAudioBackend& Mixer() {
        return dynamic_cast<rt::sdl::MixerAudioBackend&>(rt::AudioBackend::Current());
    }
    static rt::Ref<rt::AudioSource> Voice(const rt::AudioClip& clip, bool loop = false) {
        auto v = rt::GameObject::Create("Voice")->AddComponent<rt::AudioSource>();
        v->playOnAwake = false;
        v->SetClip(clip);
        v->SetLoop(loop);
        return v;
    }

    std::filesystem::path root_;
    std::vector<std::vector<std::string>> spawned;

private:
    std::vector<std::string> savedRoots_;
};

}  // namespace plk::test
