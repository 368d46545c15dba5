#pragma once
// The backend seam: everything the runtime takes from the machine it runs on, in one place.
//
// A backend supplies six facts when it is installed, each of which used to be set on its own:
//   screen   the virtual screen's size and density (rt::Screen)
//   input    a device input source beside the scripted one (rt::Input::SetSource)
//   audio    where audio sources send their sound (rt::AudioBackend::Set; none: silent)
//   clock    the frame clock (rt::Time::SetClock: fixed steps headless, the wall clock in a window)
//   alerts   the native alert presenter (rt::NativeAlert::SetPresenter; none: automatic answer)
//   links    how links are opened (rt::LinkOpener::SetMode)
// and, once per frame in the Render phase, receives the frame's draw records (DrawList.h): the
// cameras in depth order, each camera's renderers and canvases, then the overlay canvases and
// the GUI pass. The headless backend keeps the records for tests to inspect; the window draws
// the very same records, so a test of one is a test of the other's input.
//
// One backend is installed at a time. Engine::Reset removes it (Close is called) and the six
// facts go back to their defaults through their own resets.
#include <memory>
#include <string>
#include <string_view>

#include "runtime/services/LinkOpener.h"
#include "runtime/services/NativeAlert.h"

namespace rt {

class AudioBackend;
class Clock;
class InputSource;
struct DrawList;

struct ScreenFacts {
    int width = 720;
    int height = 1280;
    float dpi = 320;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string_view name() const = 0;

    // --- the facts, read once by Install ---
    virtual ScreenFacts screen() const = 0;
    virtual std::shared_ptr<InputSource> input() { return nullptr; }
    virtual std::unique_ptr<AudioBackend> audio();   // none: the silent model
    virtual std::unique_ptr<Clock> clock() = 0;
    virtual NativeAlert::Presenter alerts() { return {}; }
    virtual LinkOpener::Mode links() const { return LinkOpener::Mode::LogOnly; }

    // Called once after Install applied the facts: the place for start-up that overrides them
    // (device audio or dialogs installed by a media module).
    virtual void OnInstalled() {}

    // --- the frame ---
    // False: the Render phase builds no draw records for this backend (saves the walk).
    virtual bool wantsDrawList() const { return true; }
    // The frame's records, in the Render phase.
    virtual void Draw(const DrawList& frame) = 0;
    // Writes the last drawn picture as a PNG file. False (logged) when there is no picture.
    virtual bool SaveScreenshot(const std::string& path);
    // Called once when the backend is removed.
    virtual void Close() {}

    // Installs `backend` (replacing and closing the one before) and applies its facts.
    static void Install(std::unique_ptr<Backend> backend);
    static Backend* Current();
    // Closes and removes the current backend (nothing when none is installed).
    static void Remove();
    // The records of the last frame drawn through the seam (empty before the first).
    static const DrawList& LastFrame();
};

}  // namespace rt
