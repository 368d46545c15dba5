/*
 * Drives AudioSource, AudioClip and AudioListener against a silent backend that records what it is
 * told, so playback can be checked without a sound device. The fixture installs the test product,
 * the clip manifest and that backend before a test body runs, and puts the shared roots and
 * backend back afterwards. Playback is stepped with Frames(), at 1/60 s a frame, and the expected
 * positions follow from frame count, pitch and clip length. The last test also counts heap
 * allocations, through sanitizer hooks or replaced global operators depending on the build, using
 * a per-thread switch and a shared counter.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "runtime/audio/AudioBackend.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/store/Resources.h"
#include "support/EngineFixture.h"
#include "support/TestProduct.h"

#if defined(__SANITIZE_ADDRESS__)
// Declared by the sanitizer runtime (g++ ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

using namespace rt;

namespace {

// Counts heap allocations made by this thread while armed.
thread_local bool t_counting = false;
// Atomic because the allocation functions are process-wide, while t_counting decides per thread
// whether a call is counted.
std::atomic<long> g_allocations{0};

#if defined(__SANITIZE_ADDRESS__)
// Runs inside the allocator, so it must not allocate itself; it does no more than test a flag and
// bump a counter.
void OnMalloc(const volatile void*, size_t) {
    if (t_counting) ++g_allocations;
}
void OnFree(const volatile void*) {}
bool InstallAllocationCounter() {
    // The static local makes installation happen once, however often this is called; later calls
    // return the remembered result.
    static const bool ok = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    return ok;
}
#else
bool InstallAllocationCounter() { return true; }
#endif

// Arms the counter for the lifetime of a scope. Scopes must not be nested: an inner one would zero
// the count and disarm the outer one when it ends.
struct CountAllocations {
    CountAllocations() {
        g_allocations = 0;
        t_counting = true;
    }
    ~CountAllocations() { t_counting = false; }
    long count() const { return g_allocations.load(); }
};

class AudioSourceTest : public plk::test::EngineTest {
protected:
    // Order matters: the current roots are saved before being replaced, and the product and
    // default roots are set before LoadManifest() so that the manifest is loaded under them.
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = Resources::Roots();
        Product::Set(plk::test::TestProduct());
        Resources::UseDefaultRoots();
        AudioClip::LoadManifest();
        AudioBackend::Set(std::make_unique<SilentAudioBackend>());
    }
    void TearDown() override {
        AudioBackend::Set(nullptr);
        Resources::SetRoots(saved_);
        EngineTest::TearDown();
    }
    // The cast is valid because SetUp() installed a SilentAudioBackend; a test that sets another
    // kind of backend must not call this.
    static SilentAudioBackend& Backend() { return static_cast<SilentAudioBackend&>(AudioBackend::Current()); }
    static Ref<AudioSource> Voice(const char* name = "Voice") {
        return GameObject::Create(name)->AddComponent<AudioSource>();
    }
    std::vector<std::string> saved_;
};

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
// Without the sanitizer's hooks, count through the global allocation functions.
[[gnu::noinline]] void* operator new(size_t n) {
    if (t_counting) ++g_allocations;
    // malloc(0) may return null, which would look like failure here, so an empty request asks for
    // one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the replaced operator new comes from malloc, so both delete forms must release it
// with free.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }
#endif

TEST_F(AudioSourceTest, ManifestGivesClipLengths) {
    AudioClip button = AudioClip::Find("common_button");
    ASSERT_TRUE(button);
    EXPECT_EQ(button.name(), "common_button");
    EXPECT_FLOAT_EQ(button.length(), 0.12f);
    EXPECT_FLOAT_EQ(AudioClip::Find("background_sound").length(), 64);
    EXPECT_FALSE(AudioClip::Find("no_such_clip"));
    EXPECT_EQ(AudioClip::Find("no_such_clip").name(), "");
    EXPECT_EQ(AudioClip::Find("common_button"), button);  // interned: the same handle

    AudioClip made = AudioClip::Register("test_tone", 0.5f);
    EXPECT_EQ(AudioClip::Find("test_tone"), made);
    AudioClip::Register("test_tone", -3);  // a length that makes no sense counts as 0
    // The handle taken before the second Register() sees the new length, so registering a known
    // name updates the clip behind existing handles.
    EXPECT_EQ(made.length(), 0);
}

TEST_F(AudioSourceTest, PlayingFlagEndsAfterTheClipsLength) {
    auto v = Voice();
    EXPECT_TRUE(v->SetClip("common_button"));  // 0.12 s
    v->SetVolume(0.5f);
    v->Play();
    EXPECT_TRUE(v->isPlaying());
    EXPECT_EQ(Backend().plays, 1);
    EXPECT_EQ(Backend().lastClip.name(), "common_button");
    Frames(3);
    EXPECT_NEAR(v->time(), 0.05f, 1e-4f);
    Frames(4);  // 0.1167 s
    EXPECT_TRUE(v->isPlaying());
    Frames(1);  // 0.1333 s
    EXPECT_FALSE(v->isPlaying());
    EXPECT_EQ(v->time(), 0);
    EXPECT_EQ(v->volume(), 0.5f);  // the volume stays as set (the sound engine's playing mark)

    // Twice the pitch plays it in half the time; time scale has no effect on sound.
    v->SetPitch(2);
    Time::SetTimeScale(0);
    v->Play();
    Frames(3);
    EXPECT_TRUE(v->isPlaying());
    // Three frames at pitch 2 cover 3 * 2 / 60 = 0.1 s, still short of 0.12 s, so this fourth
    // frame is the one that ends the clip.
    Frames(1);  // 4 frames at double speed: 0.1333 s of clip
    EXPECT_FALSE(v->isPlaying());
}

TEST_F(AudioSourceTest, LoopingSourceStaysOnUntilStopped) {
    auto v = Voice();
    v->SetClip(AudioClip::Find("common_button"));
    v->SetLoop(true);
    v->Play();
    Frames(600);
    EXPECT_TRUE(v->isPlaying());
    // 600 frames are 10 s: 83 whole loops take 9.96 s, which leaves the position at about 0.04 s.
    EXPECT_NEAR(v->time(), std::fmod(10.0f, 0.12f), 1e-3f);
    v->Stop();
    EXPECT_FALSE(v->isPlaying());
    EXPECT_EQ(Backend().stops, 1);
    v->Stop();  // nothing left to stop: the backend is not told again
    EXPECT_EQ(Backend().stops, 1);
}

TEST_F(AudioSourceTest, OneShotsSoundBesideTheMainClip) {
    auto v = Voice();
    v->PlayOneShot("bubble_pop1", 0.5f);  // 0.25 s; the source has no clip of its own
    EXPECT_FALSE(v->clip());
    EXPECT_TRUE(v->isPlaying());
    EXPECT_EQ(Backend().oneShots, 1);
    // 14 frames are 0.233 s, just inside the 0.25 s one-shot; two more make 0.267 s and end it.
    Frames(14);
    EXPECT_TRUE(v->isPlaying());
    Frames(2);
    EXPECT_FALSE(v->isPlaying());

    // More than the slots at once: the soonest to end makes room, the source still plays.
    for (int i = 0; i < AudioSource::kMaxOneShots + 3; ++i) v->PlayOneShot(AudioClip::Find("background_sound"));
    Frames(60);
    EXPECT_TRUE(v->isPlaying());
    v->Stop();
    EXPECT_FALSE(v->isPlaying());
}

TEST_F(AudioSourceTest, PauseResumeAndDisabledSources) {
    auto v = Voice("Music");
    v->SetClip("popup_in");  // 0.35 s
    v->Play();
    Frames(10);
    v->Pause();
    EXPECT_FALSE(v->isPlaying());
    const float at = v->time();
    EXPECT_NEAR(at, 10 / 60.0f, 1e-4f);
    // A full second passes while paused, longer than the clip itself, and the position must not
    // move at all.
    Frames(60);
    EXPECT_EQ(v->time(), at);
    v->UnPause();
    EXPECT_TRUE(v->isPlaying());
    Frames(12);  // 22 frames: past the 0.35 s
    EXPECT_FALSE(v->isPlaying());

    // Disabling stops; a disabled source refuses to play; enabling plays the clip again
    // (play on awake).
    v->Play();
    v->SetEnabled(false);
    EXPECT_FALSE(v->isPlaying());
    // Capturing starts just before the refused Play(), so the message checked below comes from
    // that call.
    LogCapture log;
    v->Play();
    EXPECT_FALSE(v->isPlaying());
    EXPECT_TRUE(log.Contains("AudioSource on Music is disabled or inactive: cannot play"));
    v->SetEnabled(true);
    EXPECT_TRUE(v->isPlaying());

    // Nonsense settings keep defined values.
    v->SetVolume(7);
    EXPECT_EQ(v->volume(), 1);
    v->SetVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(v->volume(), 1);
    v->SetPitch(-10);
    EXPECT_EQ(v->pitch(), -3);
}

TEST_F(AudioSourceTest, ListenerVolumeIsClampedAndReachesTheBackend) {
    AudioListener::SetVolume(0.25f);
    EXPECT_EQ(AudioListener::volume(), 0.25f);
    EXPECT_EQ(Backend().listenerVolume, 0.25f);
    AudioListener::SetVolume(3);
    EXPECT_EQ(AudioListener::volume(), 1);
    AudioListener::SetVolume(-1);
    EXPECT_EQ(AudioListener::volume(), 0);
    // The listener volume is static state shared by all sources, so the engine reset has to bring
    // it back to 1.
    Engine::Reset();
    EXPECT_EQ(AudioListener::volume(), 1);
}

TEST_F(AudioSourceTest, PlayingKnownClipsDoesNotAllocate) {
    // Without a working counter the zero check at the end would pass without proving anything, so
    // the test stops here if installation fails.
    ASSERT_TRUE(InstallAllocationCounter());
    std::vector<Ref<AudioSource>> voices;
    for (int i = 0; i < 20; ++i) voices.push_back(Voice());
    const AudioClip pop = AudioClip::Find("bubble_pop1");
    AudioClip::Find("common_button");
    // The voices, both clip lookups and a first frame come before counting, which keeps one-time
    // setup allocations out of the measured loops.
    Frames(1);
    long allocations = 0;
    for (int frame = 0; frame < 3; ++frame) {
        {
            CountAllocations counter;
            for (int i = 0; i < 1000; ++i) {
                AudioSource& v = *voices[static_cast<size_t>(i) % voices.size()];
                // Alternates the two SetClip() forms, by handle and by name, so that neither may
                // allocate for a known clip.
                if (i % 2 == 0) v.SetClip(pop);
                else v.SetClip("common_button");
                v.SetVolume(0.8f);
                v.SetLoop(false);
                v.SetPitch(1);
                v.Play();
                if (i % 10 == 0) v.PlayOneShot(pop);
                (void)v.isPlaying();
            }
            allocations += counter.count();
        }
        // Runs after the counting scope has closed, so allocations made by the frame step itself
        // are not measured.
        Frames(1);
    }
    EXPECT_EQ(allocations, 0);
    // Three rounds of 1000 Play() calls give 3000, and i % 10 == 0 adds 100 one-shots a round, 300
    // in all; the backend's plays count includes one-shots.
    EXPECT_EQ(Backend().plays, 3000 + 300);
}
