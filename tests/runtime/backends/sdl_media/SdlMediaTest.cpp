// Installing and removing the window's device media as one piece.
#include <gtest/gtest.h>

#include <optional>

#include "MediaFixture.h"

using namespace rt;

namespace {

// Installs device media in different combinations and checks what each part does and what is left
// after removal. The modal dialog is replaced by a function that records the request and returns a
// chosen button id at once, so no window opens. Show feeds an alert in and gathers the answer in
// the fixture's fields; the dialog runs inside Show, but the answer arrives only with a later
// frame, so tests call Frames before reading it. Links end in the spawner set by MediaTest.
class SdlMediaTest : public plk::test::MediaTest {
protected:
    // A stand-in for the modal dialog: records it and presses `press`.
    sdl::MediaOptions WithDialog(int press) {
        sdl::MediaOptions o;
        o.audio = false;
        // The function outlives this call, so press is copied into it. It also holds the fixture
        // by pointer, which is sound because TearDown uninstalls the media before the fixture is
        // destroyed.
        o.showDialog = [this, press](const sdl::AlertDialog& d) {
            dialogs.push_back(d);
            return press;
        };
        return o;
    }
    void Show(const AlertRequest& r) {
        NativeAlert::Show(r, [this](const AlertAnswer& a) {
            ++answers;
            last = a;
        });
    }
    std::vector<sdl::AlertDialog> dialogs;
    int answers = 0;
    // Empty until the first answer, so tests assert the answer count before they read through it.
    std::optional<AlertAnswer> last;
};

TEST_F(SdlMediaTest, AlertIsAnsweredByTheDialogsButtonThroughTheSameCallback) {
    ASSERT_TRUE(sdl::InstallMedia(WithDialog(sdl::AlertDialog::kNegative)));
    Show({"Quit", "Leave?", "Yes", "No"});
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Quit");
    EXPECT_EQ(dialogs[0].buttons.size(), 2u);
    // The dialog has already been pressed by now, but the callback waits for the next frame, so
    // game code is not re-entered from its own Show call.
    EXPECT_EQ(answers, 0) << "never inside Show";
    Frames(1);
    ASSERT_EQ(answers, 1);
    EXPECT_FALSE(last->canceled);
    EXPECT_EQ(last->button, "No");
}

TEST_F(SdlMediaTest, DialogThatCannotBeShownAnswersCanceled) {
    sdl::InstallMedia(WithDialog(sdl::AlertDialog::kFailed));
    Show({"T", "M", "OK", ""});
    Frames(1);
    // A failed dialog still has to answer exactly once; otherwise the caller would wait for ever.
    ASSERT_EQ(answers, 1);
    EXPECT_TRUE(last->canceled);
}

TEST_F(SdlMediaTest, WindowModeReallyOpensLinksThroughTheOpenerAndUninstallGoesBackToLogging) {
    sdl::MediaOptions o;
    o.audio = false;
    o.alerts = false;
    sdl::InstallMedia(o);
    EXPECT_EQ(LinkOpener::mode(), LinkOpener::Mode::Launch);
    EXPECT_TRUE(LinkOpener::Open("https://example.com/page?a=1&b=$(id)"));
    ASSERT_EQ(spawned.size(), 1u);
    // The address travels as one argument in a list, so characters such as & and $( ) reach the
    // opener unchanged and no shell interprets them.
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", "https://example.com/page?a=1&b=$(id)"}));
    // A file address is refused before the spawner is called, so the count stays at 1.
    EXPECT_FALSE(LinkOpener::Open("file:///etc/passwd"));
    EXPECT_EQ(spawned.size(), 1u);

    sdl::UninstallMedia();
    EXPECT_EQ(LinkOpener::mode(), LinkOpener::Mode::LogOnly);
    // In log-only mode Open still returns true though nothing is spawned, so its result does not
    // prove that a browser was started.
    EXPECT_TRUE(LinkOpener::Open("https://example.com/"));
    EXPECT_EQ(spawned.size(), 1u);
}

TEST_F(SdlMediaTest, PartsLeftOutStayHeadless) {
    sdl::MediaOptions o;
    o.audio = false;
    o.alerts = false;
    o.links = false;
    EXPECT_TRUE(sdl::InstallMedia(o));
    EXPECT_FALSE(sdl::DeviceAudioActive());
    EXPECT_EQ(LinkOpener::mode(), LinkOpener::Mode::LogOnly);
    Show({"T", "M", "OK", "No"});
    Frames(1);
    ASSERT_EQ(answers, 1);
    EXPECT_EQ(last->button, "OK") << "the automatic answer";
}

TEST_F(SdlMediaTest, UnopenableDeviceLeavesSoundSilentAndTheRestInstalled) {
    // Set after SetUp chose the dummy driver and before the install opens the device.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    sdl::MediaOptions o = WithDialog(sdl::AlertDialog::kPositive);
    o.audio = true;
    // False reports that the sound failed, not that nothing was installed: links and alerts are
    // active below and still need an uninstall.
    EXPECT_FALSE(sdl::InstallMedia(o));
    EXPECT_FALSE(sdl::DeviceAudioActive());
    EXPECT_NE(dynamic_cast<SilentAudioBackend*>(&AudioBackend::Current()), nullptr);
    EXPECT_EQ(LinkOpener::mode(), LinkOpener::Mode::Launch);
    Show({"T", "M", "OK", ""});
    EXPECT_EQ(dialogs.size(), 1u);
    // The failed attempt must not leave SDL's audio subsystem running.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(SdlMediaTest, UninstallReleasesTheDeviceAndEverySound) {
    // Audio must be down at the start, or the checks below could not show that the install started
    // it and the uninstall stopped it.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    AudioClip a = Clip("md_a", 1.0f, 1.0);
    AudioClip b = Clip("md_b", 1.0f, 1.0);
    sdl::InstallMedia(WithDialog(sdl::AlertDialog::kPositive));
    sdl::MediaOptions o = WithDialog(sdl::AlertDialog::kPositive);
    o.audio = true;
    ASSERT_TRUE(sdl::InstallMedia(o)) << "a second install replaces the first";
    EXPECT_TRUE(sdl::DeviceAudioActive());
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "it starts SDL audio itself";
    auto v = Voice(a, true);
    // Leaves several kinds of sound in flight for the uninstall to release: a loop, a one-shot
    // begun after a pitch change, and a plain sound from a second source.
    v->Play();
    v->SetPitch(1.5f);
    v->PlayOneShot(b);
    Voice(b)->Play();

    sdl::UninstallMedia();
    EXPECT_FALSE(sdl::DeviceAudioActive());
    EXPECT_NE(dynamic_cast<SilentAudioBackend*>(&AudioBackend::Current()), nullptr);
    int freq = 0;
    Uint16 format = 0;
    int channels = 0;
    EXPECT_EQ(Mix_QuerySpec(&freq, &format, &channels), 0) << "the device is closed";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(LinkOpener::mode(), LinkOpener::Mode::LogOnly);
    Show({"T", "M", "OK", "No"});
    EXPECT_EQ(dialogs.size(), 0u) << "alerts are answered automatically again";
    // The sources carry on against the silent backend.
    v->Stop();
    v->Play();
    EXPECT_TRUE(v->isPlaying());
    sdl::UninstallMedia();  // twice is harmless
}

TEST_F(SdlMediaTest, AudioSubsystemTheCallerStartedStaysStarted) {
    // SDL counts the starts of a subsystem. The caller holds one here, and uninstalling may give
    // back only what the install took.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
    sdl::MediaOptions o;
    o.alerts = false;
    o.links = false;
    ASSERT_TRUE(sdl::InstallMedia(o));
    sdl::UninstallMedia();
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // One quit by the caller brings the count to zero, so the install left no extra start behind.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
