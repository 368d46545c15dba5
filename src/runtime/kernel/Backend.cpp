/*
 * Keeps the one installed backend and connects it to the rest of the runtime. Install closes the
 * previous backend, hands the new one's facts to the screen, input, audio, clock, alert and link
 * modules, and only then stores it. A persistent Render-phase hook, added once, builds the shared
 * draw list and passes it to whichever backend is stored at that moment.
 */
#include "runtime/kernel/Backend.h"

#include "runtime/audio/AudioBackend.h"
#include "runtime/input/Input.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/RendererTicker.h"
#include "runtime/render/Screen.h"
#include "runtime/time/Time.h"

namespace rt {
namespace {

std::unique_ptr<Backend>& Installed() {
    static std::unique_ptr<Backend> b;
    return b;
}

DrawList& Frame() {
    static DrawList list;
    return list;
}

void EnsureHooks() {
    static bool done = false;
    if (done) return;
    done = true;
    // Drawing comes last in the Render phase: trails record this frame's points first.
    RendererTicker::EnsureHooked();
    // The hook captures nothing and looks the backend up on each run, so one registration serves
    // every later Install, and a frame with no backend passes without drawing.
    Engine::AddPersistentHook(Phase::Render, [] {
        Backend* b = Installed().get();
        if (!b || !b->wantsDrawList()) return;
        BuildDrawList(Frame());
        b->Draw(Frame());
    });
    // A test that installs a backend leaves the next one without it.
    Resets::Add("Backend", [] { Backend::Remove(); }, Resets::World);
}

}  // namespace

std::unique_ptr<AudioBackend> Backend::audio() { return nullptr; }

bool Backend::SaveScreenshot(const std::string& path) {
    Log::Error("The " + std::string(name()) + " backend has no picture to write to " + path);
    return false;
}

void Backend::Install(std::unique_ptr<Backend> backend) {
    // Runs before the null check, so Install(nullptr) just removes the current backend. It must
    // also precede the setters below, because Remove resets input, audio, alerts and links.
    Remove();
    if (!backend) return;
    EnsureHooks();
    Input::EnsureHooked();
    const ScreenFacts s = backend->screen();
    Screen::Set(s.width, s.height, s.dpi);
    Input::SetSource(backend->input());
    AudioBackend::Set(backend->audio());
    Time::SetClock(backend->clock());
    NativeAlert::SetPresenter(backend->alerts());
    LinkOpener::SetMode(backend->links());
    Installed() = std::move(backend);
    Installed()->OnInstalled();
}

Backend* Backend::Current() { return Installed().get(); }

void Backend::Remove() {
    // Moved out first, so Current() is already null while Close runs. The object itself dies at
    // the end of this function, after input, audio and alerts have been detached from it.
    std::unique_ptr<Backend> b = std::move(Installed());
    if (!b) return;
    b->Close();
    Input::SetSource(nullptr);
    AudioBackend::Set(nullptr);
    NativeAlert::SetPresenter({});
    LinkOpener::SetMode(LinkOpener::Mode::LogOnly);
    Frame().Clear();
}

const DrawList& Backend::LastFrame() { return Frame(); }

}  // namespace rt
