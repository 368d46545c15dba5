#pragma once
// The window's device media in one call: sound through SDL2_mixer behind the audio sources,
// native alerts as modal dialogs, and links that really open in the user's browser.
//
// The window backend calls InstallMedia once after SDL_Init (and after it made its window, so
// that dialogs have a parent) and UninstallMedia before SDL_Quit. InstallMedia initialises the
// SDL audio subsystem itself (SDL_InitSubSystem(SDL_INIT_AUDIO), reference-counted by SDL) and
// UninstallMedia quits it again, so it also works without a window and does not care whether the
// caller's SDL_Init included audio. Headless runs never call it: they keep the silent backend,
// the automatic alert answer and links that are only logged.
//
// Game behaviour does not depend on it: the audio sources keep deciding what plays and for how
// long (the clip lengths of the manifest); the mixer only renders what they decide.
//
// Sound files: clip "<name>" sounds from the resource "audio/<name>.wav" (any WAV the mixer reads;
// it is converted to the device format on load). A missing or unreadable file is logged once and
// that clip stays silent.
#include <functional>

#include "runtime/backends/sdl_media/AlertDialog.h"

struct SDL_Window;

namespace rt::sdl {

struct MediaOptions {
    bool audio = true;   // device sound
    bool alerts = true;  // modal dialogs for native alerts
    // Links open through the opener program. Runs that must never start a browser (screenshot
    // and other automated window runs) pass false and keep links logged only.
    bool links = true;

    int sampleRate = 44100;
    int mixChannels = 32;     // sounds at once; a further one takes the oldest non-looping channel
    int bufferFrames = 1024;  // device buffer, sample frames

    SDL_Window* dialogParent = nullptr;  // the window the dialogs are modal to (may be none)
    // Shows a dialog and returns the pressed button's id (see AlertDialog.h); none: the real
    // SDL_ShowMessageBox. Tests pass a stand-in, since the real one blocks until a person answers.
    std::function<int(const AlertDialog&)> showDialog;
};

// Installs what the options ask for (a second call replaces the first). False when device audio
// was asked for and could not be opened: that is logged, sound stays silent, and the alerts and
// links are installed all the same.
bool InstallMedia(const MediaOptions& options);
// Back to the headless forms: silent sound (the device and every loaded sound released),
// automatic alert answers, links only logged. Safe to call when nothing is installed.
void UninstallMedia();
// Whether the mixer is the current audio backend.
bool DeviceAudioActive();

}  // namespace rt::sdl
