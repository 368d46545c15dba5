/*
 * Runs the game in an SDL window: it turns SDL events into engine input, draws the frame's records
 * through an SDL renderer and lays the ImGui overlay on top. Open builds the window, renderer and
 * event source inside an Impl, and Close or destruction takes them down again. Each Draw replays
 * the list in order, batching meshes until the texture, clip or record kind changes, then renders
 * the overlay and presents. Textures, pictures, fonts and rendered labels are cached in the Impl;
 * they belong to its renderer or libraries and must be released before those go. Engine
 * coordinates have y running up and SDL's run down, so positions are flipped wherever they cross.
 */
#include "runtime/backends/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "runtime/input/Input.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/OverlayUI.h"
#include "runtime/render/Texture2D.h"
#include "runtime/services/NativeAlert.h"
#include "runtime/store/Resources.h"
#include "runtime/time/Time.h"

#if PLK_HAVE_SDL_MEDIA
#include "runtime/backends/sdl_media/AlertDialog.h"
#include "runtime/backends/sdl_media/SdlMedia.h"
#endif

#if PLK_HAVE_IMGUI
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
// Sanitised builds: the display and font libraries SDL loads keep allocations for the life of
// the process, which the leak checker would report at every exit of a windowed run.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this hook itself. Each "leak:" line hides the leaks whose allocation
    // stack matches that library's name, while leaks from other code are still reported.
    return "leak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libdbus\nleak:libfontconfig\nleak:libfreetype\n"
           "leak:libGLX\nleak:libEGL\nleak:libgallium\nleak:dri\n";
}
#endif

namespace rt::sdl {

namespace {

// The trailing slash matters: face file names are appended directly.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
// Faces with Hangul, the first one found merged into the overlay's font.
[[maybe_unused]] constexpr const char* kHangulFaces[] = {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
                                                         "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"};

// Text textures unused for this many frames are let go.
constexpr int kTextKeepFrames = 120;

// Clamping comes before the cast because a value outside 0..255 would not fit a Uint8. Rounding is
// to the nearest step, so 0.5 gives 127.5 and then 128.
Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(mathf::Clamp01(v) * 255.0f)); }
SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

// The three range tests rely on letters, digits and F-keys being consecutive in both enums: SDLK_c
// is 2 past SDLK_a and so becomes KeyCode::A + 2. A key with no entry gives None, which
// HandleGameEvent drops.
KeyCode MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_MENU: return KeyCode::Menu;
        default: return KeyCode::None;
    }
}

// Declared ahead because Impl holds a pointer to it, while its Poll needs the complete Impl.
class EventSource;

}  // namespace

// Everything that lives as long as the window. The public methods forward to it, and its
// destructor also copes with an Impl that Open filled only partly.
struct SdlBackend::Impl {
    Options options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::shared_ptr<EventSource> source;
    // Set by the first focus loss or minimise and cleared by the first return, so the engine hears
    // one pause and one resume.
    bool paused = false;
    // Whether pointer 0 is down; mouse motion counts as a drag only while this is set.
    bool leftHeld = false;
    // Maps SDL's finger ids to the small pointer ids the game sees. Pointer 0 belongs to the
    // mouse, so fingers start at 1.
    std::unordered_map<SDL_FingerID, int> fingers;
    int nextFinger = 1;
    // Geometry batches, plain quads and labels drawn since the last Render began; clears and the
    // overlay are not counted.
    int drawCalls = 0;
    // Counts Render calls, screenshots included, and serves as the clock for ageing label
    // textures.
    int frame = 0;

    // What the renderer holds for one Texture2D. The weak owner shows when that object has died
    // without keeping it alive, and applyCount is the version last uploaded, with -1 for none yet.
    struct TextureEntry {
        std::weak_ptr<Texture2D> owner;
        SDL_Texture* texture = nullptr;  // owned unless it is a shared atlas picture
        bool fromImage = false;
        int applyCount = -1;
    };
    // Keyed by address, which the allocator may hand out again, so a hit counts only while the
    // entry's owner is alive.
    std::unordered_map<const Texture2D*, TextureEntry> textures;
    // Owns its textures until the Impl is destroyed. Several Texture2D entries may point at one
    // picture, which is why entries marked fromImage must not destroy theirs.
    std::map<std::string, SDL_Texture*> images;  // atlas pictures by resource name (null: none)

    // Fonts are opened at one fixed size, so the size is part of the key along with the style bits
    // and the name.
    struct FontKey {
        int size;
        int style;
        std::string font;
        bool operator<(const FontKey& o) const {
            return std::tie(size, style, font) < std::tie(o.size, o.style, o.font);
        }
    };
    // A null value records a font that could not be opened, which keeps Font from trying and
    // warning again for every label.
    std::map<FontKey, TTF_Font*> fonts;
    // A label already rendered in white, with its size in output pixels and the frame it was last
    // drawn in.
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        int lastUsed = 0;
    };
    std::unordered_map<std::string, TextEntry> texts;

    // Mesh triangles waiting for one draw call. They share the texture and clip that Render
    // currently tracks, so either may change only after Flush.
    std::vector<SDL_Vertex> batch;
    std::vector<int> batchIndices;

    bool hosting = false;  // rt::OverlayUI draws in this window
    bool overlay = false;  // the overlay toolkit is up
    // Alerts shown as modal dialogs inside the window while a tool draws in the overlay, the one
    // on screen first.
    struct PendingAlert {
#if PLK_HAVE_SDL_MEDIA
        AlertDialog dialog;
#endif
        AlertRequest request;
        NativeAlert::Callback done;
    };
    // Filled by the presenter set in OnInstalled and emptied by DrawAlert, or by StopOverlay when
    // the window goes.
    std::deque<PendingAlert> alerts;

    ~Impl();
    void HostOverlay();
    void StartOverlay();
    void DrawAlert();
    void StopOverlay();
    // Runs the overlay's drawings (a new toolkit frame) when `fresh`, then draws the toolkit's
    // last frame over the scene.
    void RenderOverlay(bool fresh);
    void HandleEvent(const SDL_Event& e, std::vector<InputEvent>& out);
    void HandleGameEvent(const SDL_Event& e, std::vector<InputEvent>& out);
    Vec2 ToVirtual(float x, float y) const;  // logical window coordinates -> virtual screen (y up)
    SDL_Texture* TextureFor(const std::shared_ptr<Texture2D>& t);
    TTF_Font* Font(const std::string& name, int size, bool bold, bool italic);
    void Render(const DrawList& list);
    void DrawLabel(const DrawList& list, const rt::DrawText& t);
    void Flush(SDL_Texture* texture);
    bool DrawQuad(const DrawList& list, const DrawItem& it, SDL_Texture* texture);
    void SetClip(bool clipped, const Rect& clip);
    void Prune();
};

namespace {

// The engine holds this through a shared pointer and may outlive the window with it. Detach cuts
// the link, after which Poll adds nothing.
class EventSource : public InputSource {
public:
    explicit EventSource(SdlBackend::Impl* impl) : impl_(impl) {}
    void Poll(std::vector<InputEvent>& out) override {
        if (!impl_) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) impl_->HandleEvent(e, out);
    }
    void Detach() { impl_ = nullptr; }

private:
    SdlBackend::Impl* impl_;
};

}  // namespace

// Teardown runs in reverse order of dependence: the overlay and the textures need the renderer,
// the renderer needs the window, and fonts must be closed before TTF_Quit.
SdlBackend::Impl::~Impl() {
    if (source) source->Detach();
    StopOverlay();
    for (auto& [k, t] : texts)
        if (t.texture) SDL_DestroyTexture(t.texture);
    // Pictures borrowed from images are skipped here and destroyed once in the next loop.
    for (auto& [k, e] : textures)
        if (e.texture && !e.fromImage) SDL_DestroyTexture(e.texture);
    for (auto& [k, t] : images)
        if (t) SDL_DestroyTexture(t);
    for (auto& [k, f] : fonts)
        if (f) TTF_CloseFont(f);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    TTF_Quit();
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Gives OverlayUI the two conversions it needs to place panels over the game. Both capture this
// Impl, so StopOverlay clears the host before the Impl is gone.
void SdlBackend::Impl::HostOverlay() {
#if PLK_HAVE_IMGUI
    OverlayUI::Host host;
    host.fromScreen = [this](Vec2 p) {
        int wx = 0, wy = 0;
        // Flips y before asking SDL for the window position: on a screen 1000 high, y 900 becomes
        // logical row 100.
        SDL_RenderLogicalToWindow(renderer, p.x, static_cast<float>(options.screen.height) - p.y, &wx, &wy);
        return Vec2{static_cast<float>(wx), static_cast<float>(wy)};
    };
    host.scale = [this] {
        float sx = 1, sy = 1;
        SDL_RenderGetScale(renderer, &sx, &sy);
        int ow = 0, oh = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        SDL_GetWindowSize(window, &ww, &wh);
        // The render scale is in output pixels per virtual unit, but the overlay works in window
        // units, which are larger on a high-density display. With a window 400 wide, an output 800
        // wide and sy 1.5, the result is 0.75. An output width of 0 keeps sy and avoids the
        // division.
        return ow > 0 ? sy * static_cast<float>(ww) / static_cast<float>(ow) : sy;
    };
    OverlayUI::SetHost(std::move(host));
    hosting = true;
#endif
}

// Brings ImGui up at most once, and only with a window and renderer to bind to. Without the DejaVu
// face no font is added and ImGui falls back on its built-in one.
void SdlBackend::Impl::StartOverlay() {
#if PLK_HAVE_IMGUI
    if (overlay || !window || !renderer) return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // The panels' layout is the tools' own; no settings file is left in the working folder.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    auto exists = [](const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (f) std::fclose(f);
        return f != nullptr;
    };
    const std::string face = std::string(kFontFolder) + "DejaVuSans.ttf";
    if (exists(face)) {
        // Large enough to stay sharp when a panel scales its text up with the window.
        io.Fonts->AddFontFromFileTTF(face.c_str(), 22.0f);
        // Alerts may be written in Korean, which the DejaVu faces lack.
        for (const char* hangul : kHangulFaces) {
            if (!exists(hangul)) continue;
            ImFontConfig merge;
            // Merging adds the Korean glyphs to the font loaded just before, so a single font
            // covers both scripts. It therefore has to follow the DejaVu face directly.
            merge.MergeMode = true;
            io.Fonts->AddFontFromFileTTF(hangul, 22.0f, &merge, io.Fonts->GetGlyphRangesKorean());
            break;
        }
    }
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    style.FrameRounding = 3;
    style.WindowBorderSize = 0;
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    ImGui_ImplSDLRenderer_Init(renderer);
    overlay = true;
#endif
}

// Does nothing on a second call, as each step clears the flag or queue it depends on. It must run
// while the renderer still exists, because the toolkit's renderer part frees textures there.
void SdlBackend::Impl::StopOverlay() {
#if PLK_HAVE_IMGUI
    // The host goes first, and with hosting false the presenter no longer queues alerts here, so a
    // callback run below cannot add to a queue that nobody will draw.
    if (hosting) OverlayUI::ClearHost();
    hosting = false;
    // The window is going: an alert still open is dismissed.
    auto open = std::move(alerts);
    // The queue is emptied before the callbacks run, so they never see or change the list being
    // walked.
    alerts.clear();
    for (auto& a : open)
        if (a.done) a.done({true, {}});
    if (!overlay) return;
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    overlay = false;
#endif
}

// Draw passes true, which runs the tools once for that frame. SaveScreenshot passes false to
// repeat the finished picture without running tool code or answering alerts a second time.
void SdlBackend::Impl::RenderOverlay(bool fresh) {
#if PLK_HAVE_IMGUI
    // The toolkit comes up with the first tool that draws in it (or alert it shows); a plain
    // game never starts it.
    if (!overlay && fresh && (OverlayUI::Count() > 0 || !alerts.empty())) StartOverlay();
    if (!overlay) return;
    if (fresh) {
        // The renderer and platform parts must start their frame before ImGui::NewFrame, which
        // reads the display size and input they supply. Render then closes the frame and produces
        // the draw data.
        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        OverlayUI::DrawAll();
        DrawAlert();
        ImGui::Render();
    }
    ImDrawData* data = ImGui::GetDrawData();
    // There is no valid data until a first toolkit frame has been completed.
    if (!data || !data->Valid) return;
    // The toolkit draws in window pixels: the virtual screen's scaling is lifted meanwhile.
    int lw = 0, lh = 0;
    // The logical size is saved and put back because setting it to 0 also resets the renderer's
    // scale and viewport, which the next scene depends on.
    SDL_RenderGetLogicalSize(renderer, &lw, &lh);
    SDL_RenderSetLogicalSize(renderer, 0, 0);
    ImGui_ImplSDLRenderer_RenderDrawData(data);
    SDL_RenderSetLogicalSize(renderer, lw, lh);
#else
    (void)fresh;
#endif
}

// Shows the front alert until a button or its key answers it; the ones behind it wait for later
// frames. It must run between NewFrame and Render.
void SdlBackend::Impl::DrawAlert() {
#if PLK_HAVE_IMGUI && PLK_HAVE_SDL_MEDIA
    if (alerts.empty()) return;
    constexpr const char* kId = "##alert";
    // ImGui forgets a popup once it closes, so each new front alert has to open it again. The test
    // avoids reopening it in every frame.
    if (!ImGui::IsPopupOpen(kId)) ImGui::OpenPopup(kId);
    const ImGuiViewport* view = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(view->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // The dialog grows with its text from 28% up to 60% of the view's width, and up to 80% of its
    // height.
    ImGui::SetNextWindowSizeConstraints(ImVec2(view->Size.x * 0.28f, 0), ImVec2(view->Size.x * 0.6f, view->Size.y * 0.8f));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
    // kFailed doubles as "nothing pressed yet".
    int pressed = AlertDialog::kFailed;
    if (ImGui::BeginPopupModal(kId, nullptr, flags)) {
        const PendingAlert& a = alerts.front();
        // Scales the loaded font to 18 virtual units: a 22 pixel font at overlay scale 1 gets the
        // factor 18 / 22, about 0.82.
        if (const ImFont* font = ImGui::GetFont(); font && font->FontSize > 0)
            ImGui::SetWindowFontScale(18.0f * OverlayUI::Scale() / font->FontSize);
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.8f, 0.16f, 1));
        ImGui::TextUnformatted(a.dialog.title.c_str());
        ImGui::PopStyleColor();
        ImGui::Separator();
        ImGui::PushTextWrapPos(view->Size.x * 0.5f);
        ImGui::TextUnformatted(a.dialog.message.c_str());
        ImGui::PopTextWrapPos();
        ImGui::Spacing();
        for (size_t i = 0; i < a.dialog.buttons.size(); ++i) {
            const AlertDialog::Button& b = a.dialog.buttons[i];
            if (i > 0) ImGui::SameLine();
            if (ImGui::Button(b.text.c_str(), ImVec2(ImGui::GetFontSize() * 5, 0))) pressed = b.id;
            // The Enter and Escape keys count only while nothing has been pressed, so a click or
            // an earlier button's key in the same frame is not overridden by them.
            if (pressed == AlertDialog::kFailed && b.returnKey && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)))
                pressed = b.id;
            if (pressed == AlertDialog::kFailed && b.escapeKey && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
                pressed = b.id;
        }
        if (pressed != AlertDialog::kFailed) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    if (pressed == AlertDialog::kFailed) return;
    // The alert leaves the queue before its callback runs. The callback may show another alert,
    // which would then be queued safely behind those still waiting.
    PendingAlert answered = std::move(alerts.front());
    alerts.pop_front();
    if (answered.done) answered.done(AnswerForButton(answered.request, pressed));
#endif
}

// Only y changes: on a screen 1000 high, a point 100 below the top has y 900.
Vec2 SdlBackend::Impl::ToVirtual(float x, float y) const {
    return {x, static_cast<float>(options.screen.height) - y};
}

// The game's events are built first and then filtered against what the overlay claims. Quit
// requests and pausing take effect inside HandleGameEvent, so the overlay cannot hold those back.
void SdlBackend::Impl::HandleEvent(const SDL_Event& e, std::vector<InputEvent>& out) {
    // Marks where this event's additions begin; input gathered earlier in the same poll has
    // already been filtered.
    const size_t before = out.size();
    HandleGameEvent(e, out);
#if PLK_HAVE_IMGUI
    if (!overlay) return;
    ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    // An alert in the window is modal: the game sees nothing until it is answered.
    const bool modal = !alerts.empty();
    // An open alert claims both mouse and keyboard, whatever ImGui itself wants.
    const OverlayUI::Capture capture{modal || io.WantCaptureMouse, modal || io.WantCaptureKeyboard};
    out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(before), out.end(),
                             [&](const InputEvent& ev) { return !OverlayUI::ReachesGame(ev, capture); }),
              out.end());
#else
    (void)before;
#endif
}

// Translates one SDL event into zero or more engine events. The left button reports twice, as
// pointer 0 and as mouse button 0, so touch-style and mouse-style code both work.
void SdlBackend::Impl::HandleGameEvent(const SDL_Event& e, std::vector<InputEvent>& out) {
    auto pointer = [&](InputEvent::Type type, int id, Vec2 p) {
        InputEvent ev;
        ev.type = type;
        ev.id = id;
        ev.position = p;
        out.push_back(ev);
    };
    switch (e.type) {
        case SDL_QUIT: Engine::RequestQuit(); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: Engine::RequestQuit(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    // Minimising usually also loses the focus; the flag turns the pair into a
                    // single notice. Focus is reported before the pause here and after the resume
                    // below, so the two sequences mirror each other.
                    if (!paused) {
                        paused = true;
                        Engine::Focus(false);
                        Engine::Pause(true);
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    if (paused) {
                        paused = false;
                        Engine::Pause(false);
                        Engine::Focus(true);
                    }
                    break;
                default: break;
            }
            break;
        case SDL_MOUSEMOTION: {
            // SDL also makes mouse events out of touches. Those are skipped because the finger
            // cases below already report them, and one touch would otherwise act as two pointers.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // SDL gives mouse positions in the logical size set by Open, so only the y flip
            // remains.
            const Vec2 p = ToVirtual(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            pointer(InputEvent::Type::MouseMove, 0, p);
            if (leftHeld) pointer(InputEvent::Type::PointerMove, 0, p);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const Vec2 p = ToVirtual(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            int button = -1;
            if (e.button.button == SDL_BUTTON_LEFT) button = 0;
            else if (e.button.button == SDL_BUTTON_RIGHT) button = 1;
            else if (e.button.button == SDL_BUTTON_MIDDLE) button = 2;
            // Extra buttons, such as the side ones, are ignored.
            if (button < 0) break;
            if (button == 0) {
                // The leftHeld tests keep downs and ups in pairs: a second down, or an up whose
                // down was never seen, produces no pointer event.
                if (down && !leftHeld) pointer(InputEvent::Type::PointerDown, 0, p);
                if (!down && leftHeld) pointer(InputEvent::Type::PointerUp, 0, p);
                leftHeld = down;
            }
            pointer(down ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp, button, p);
            break;
        }
        case SDL_MOUSEWHEEL: {
            InputEvent ev;
            ev.type = InputEvent::Type::Scroll;
            // SDL marks reversed scrolling as flipped; multiplying by -1 gives the game the same
            // direction either way.
            const float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            ev.delta = {e.wheel.preciseX * dir, e.wheel.preciseY * dir};
            ev.hasPosition = false;
            out.push_back(ev);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touch positions come as fractions of the window: map them through the letterbox.
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window, &ww, &wh);
            float lx = 0, ly = 0;
            SDL_RenderWindowToLogical(renderer, static_cast<int>(e.tfinger.x * static_cast<float>(ww)),
                                      static_cast<int>(e.tfinger.y * static_cast<float>(wh)), &lx, &ly);
            const Vec2 p = ToVirtual(lx, ly);
            if (e.type == SDL_FINGERDOWN) {
                // Each new finger takes the next id: with fingers 1 and 2 down, lifting 1 and
                // touching again gives 3, so an id is not reused while others are still held.
                const int id = nextFinger++;
                fingers[e.tfinger.fingerId] = id;
                pointer(InputEvent::Type::PointerDown, id, p);
            } else if (auto it = fingers.find(e.tfinger.fingerId); it != fingers.end()) {
                pointer(e.type == SDL_FINGERUP ? InputEvent::Type::PointerUp : InputEvent::Type::PointerMove, it->second, p);
                if (e.type == SDL_FINGERUP) fingers.erase(it);
            }
            // Numbering starts over at 1 once the last finger is up.
            if (fingers.empty()) nextFinger = 1;
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped, so a held key gives one KeyDown and one KeyUp.
            if (e.key.repeat) break;
            const KeyCode k = MapKey(e.key.keysym.sym);
            if (k == KeyCode::None) break;
            InputEvent ev;
            ev.type = e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
            ev.id = static_cast<int>(k);
            ev.hasPosition = false;
            out.push_back(ev);
            break;
        }
        default: break;
    }
}

// Finds or makes the SDL texture for a Texture2D. One naming a picture shares the loaded file;
// otherwise its own pixels are uploaded, and again whenever its apply count moves. A null result
// makes the mesh draw in its vertex colours alone.
SDL_Texture* SdlBackend::Impl::TextureFor(const std::shared_ptr<Texture2D>& t) {
    if (!t) return nullptr;
    auto [it, fresh] = textures.try_emplace(t.get());
    TextureEntry& e = it->second;
    if (!fresh && e.owner.expired()) {
        // A new texture at the address of a freed one.
        if (e.texture && !e.fromImage) SDL_DestroyTexture(e.texture);
        // The old owner's state must go entirely: a leftover applyCount could match the new
        // texture's and suppress its first upload.
        e = TextureEntry{};
        fresh = true;
    }
    if (fresh) {
        e.owner = t;
        if (!t->imageResource().empty()) {
            // The null is stored before loading, so a picture that is missing or unreadable is
            // looked up once and not again by other textures naming it.
            auto [img, added] = images.try_emplace(t->imageResource(), nullptr);
            if (added) {
                if (auto path = Resources::ResolvePath(t->imageResource())) {
                    if (SDL_Surface* s = IMG_Load(path->c_str())) {
                        img->second = SDL_CreateTextureFromSurface(renderer, s);
                        SDL_FreeSurface(s);
                        if (img->second) SDL_SetTextureBlendMode(img->second, SDL_BLENDMODE_BLEND);
                    } else {
                        Log::Warning("The picture " + *path + " cannot be read: " + IMG_GetError());
                    }
                }
            }
            // Without a loaded picture the entry stays empty and the code below falls back on the
            // texture's own pixels.
            if (img->second) {
                e.texture = img->second;
                e.fromImage = true;
            }
        }
    }
    if (e.fromImage) return e.texture;
    // A texture that was never applied has no pixels meant for drawing yet.
    if (t->applyCount() == 0 || t->width() <= 0 || t->height() <= 0) return nullptr;
    if (e.applyCount != t->applyCount()) {
        if (!e.texture) {
            e.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, t->width(),
                                          t->height());
            if (!e.texture) return nullptr;
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        }
        // Texture rows run from the bottom up; SDL's from the top down.
        const auto& px = t->pixels32();
        std::vector<Color32> flipped(px.size());
        const size_t w = static_cast<size_t>(t->width()), h = static_cast<size_t>(t->height());
        // Row 0 of a texture 4 high is copied to row 3, row 1 to row 2, and so on.
        for (size_t y = 0; y < h; ++y) std::memcpy(&flipped[(h - 1 - y) * w], &px[y * w], w * sizeof(Color32));
        SDL_UpdateTexture(e.texture, nullptr, flipped.data(), static_cast<int>(w * sizeof(Color32)));
        e.applyCount = t->applyCount();
    }
    return e.texture;
}

// Opens a font once per name, size and style. The result stays owned by the cache and may be null,
// so callers must check it and must not close it.
TTF_Font* SdlBackend::Impl::Font(const std::string& name, int size, bool bold, bool italic) {
    // Bold is bit 0 and italic bit 1, which makes the value an index into faces below: bold italic
    // is 3, the BoldOblique face.
    const int style = (bold ? 1 : 0) | (italic ? 2 : 0);
    FontKey key{size, style, name};
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    // An empty path means that no font of the game was found; the name is checked before it
    // becomes part of a file path.
    std::string path;
    // A font the game ships under its own name wins; otherwise the DejaVu face of the style.
    if (!name.empty() && Resources::IsSafeName("fonts/" + name + ".ttf"))
        if (auto p = Resources::ResolvePath("fonts/" + name + ".ttf")) path = *p;
    if (path.empty()) {
        static const char* faces[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                       "DejaVuSans-BoldOblique.ttf"};
        path = std::string(kFontFolder) + faces[style];
    }
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    // A styled face may be absent where the regular one is installed, so plain text is preferred
    // to no text.
    if (!f && style != 0) f = TTF_OpenFont((std::string(kFontFolder) + "DejaVuSans.ttf").c_str(), size);
    if (!f) Log::Warning("No font for text at " + path + ": " + TTF_GetError());
    fonts[key] = f;
    return f;
}

// Takes a rectangle measured from the bottom and hands SDL its top edge: on a screen 1000 high, y
// 100 with height 50 gives row 850. It affects only later draws, so Render flushes the batch
// first.
void SdlBackend::Impl::SetClip(bool clipped, const Rect& clip) {
    if (!clipped) {
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    const float h = static_cast<float>(options.screen.height);
    SDL_Rect r{static_cast<int>(std::floor(clip.x)), static_cast<int>(std::floor(h - clip.yMax())),
               static_cast<int>(std::ceil(clip.width)), static_cast<int>(std::ceil(clip.height))};
    SDL_RenderSetClipRect(renderer, &r);
}

// Draws the pending triangles with the texture they were gathered for, which is null for plain
// colours. Without indices it returns at once, so Render can call it freely.
void SdlBackend::Impl::Flush(SDL_Texture* texture) {
    if (batchIndices.empty()) return;
    SDL_RenderGeometry(renderer, texture, batch.data(), static_cast<int>(batch.size()), batchIndices.data(),
                       static_cast<int>(batchIndices.size()));
    ++drawCalls;
    batch.clear();
    batchIndices.clear();
}

// Rasterises a label at output resolution and draws it scaled back to virtual units, which keeps
// text sharp in a window of any size. At scale 1.5, a 20 unit label uses a 30 pixel font, and a
// texture 90 pixels wide is drawn 60 units wide.
void SdlBackend::Impl::DrawLabel(const DrawList& list, const rt::DrawText& t) {
    // The lower limit keeps the later divisions finite when the window is tiny or the scale is 0.
    const float outScale = std::max(0.01f, [&] {
        float sx = 1, sy = 1;
        SDL_RenderGetScale(renderer, &sx, &sy);
        return sy;
    }());
    const int size = std::clamp(static_cast<int>(std::lround(t.pixelSize * outScale)), 1, 512);
    // A wrap width of 0 tells SDL_ttf to break only at line breaks in the text.
    const int wrap = t.wrap && t.box.width > 0 ? static_cast<int>(t.box.width * outScale) : 0;
    // One cache entry per text, size, style, wrap width and alignment; colour is a modulation.
    std::string key;
    key.reserve(t.text.size() + 32);
    key.append(t.text).push_back('\x1f');
    key.append(t.font).push_back('\x1f');
    key.append(std::to_string(size)).push_back(static_cast<char>('0' + (t.bold ? 1 : 0) + (t.italic ? 2 : 0)));
    key.append(std::to_string(wrap)).push_back(static_cast<char>('0' + static_cast<int>(t.alignment)));
    // This creates the entry if it is new. When rendering fails below, it stays without a texture,
    // so the next draw tries again.
    TextEntry& e = texts[key];
    if (!e.texture) {
        TTF_Font* f = Font(t.font, size, t.bold, t.italic);
        if (!f) return;
        // Alignment is a state of the font, and labels of different alignment share one font, so
        // it is set before each rendering.
        TTF_SetFontWrappedAlign(f, t.alignment == TextAlignment::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                   : t.alignment == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                         : TTF_WRAPPED_ALIGN_LEFT);
        // Rendered in white because the modulation below multiplies: white times the label's
        // colour is that colour, and one texture serves them all.
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, t.text.c_str(), SDL_Color{255, 255, 255, 255},
                                                        static_cast<Uint32>(wrap));
        if (!s) return;
        e.texture = SDL_CreateTextureFromSurface(renderer, s);
        e.w = s->w;
        e.h = s->h;
        SDL_FreeSurface(s);
        if (!e.texture) return;
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    }
    e.lastUsed = frame;
    // A gradient is drawn as one flat colour, the midpoint of its two ends.
    const Color c = t.gradient ? Color::Lerp(t.color, t.color2, 0.5f) : t.color;
    const SDL_Color sc = ToSdl(c);
    SDL_SetTextureColorMod(e.texture, sc.r, sc.g, sc.b);
    SDL_SetTextureAlphaMod(e.texture, sc.a);
    const float w = static_cast<float>(e.w) / outScale, h = static_cast<float>(e.h) / outScale;
    // The anchor numbers a grid of three by three, row by row from the upper left: 7 gives column
    // 1 and row 2, the lower centre.
    const int a = static_cast<int>(t.anchor);
    const int col = a % 3, row = a / 3;  // row 0 upper, 1 middle, 2 lower
    const float x = col == 0 ? t.box.x : col == 1 ? t.box.x + (t.box.width - w) / 2 : t.box.xMax() - w;
    // Still measured with y up: in a box at y 100 with height 40, a middle label 20 high has its
    // top at 130 and covers 110 to 130.
    const float top = row == 0 ? t.box.yMax() : row == 1 ? t.box.y + (t.box.height + h) / 2 : t.box.y + h;
    const float sh = static_cast<float>(list.screenHeight);
    SDL_FRect dst{x, sh - top, w, h};
    // The pivot is the anchor point inside the label, so a rotated label stays attached to its box
    // at that point.
    const float ax = col == 0 ? 0 : col == 1 ? w / 2 : w, ay = row == 0 ? 0 : row == 1 ? h / 2 : h;
    SDL_FPoint pivot{ax, ay};
    // SDL turns clockwise for positive angles; the minus sign makes positive angles turn
    // counter-clockwise.
    SDL_RenderCopyExF(renderer, e.texture, nullptr, &dst, -static_cast<double>(t.angle), &pivot, SDL_FLIP_NONE);
    ++drawCalls;
}

// Replays the draw list in its order, which decides what covers what. Meshes are gathered as long
// as texture and clip stay the same; it does not present, so Draw and SaveScreenshot can add the
// overlay first.
void SdlBackend::Impl::Render(const DrawList& list) {
    drawCalls = 0;
    ++frame;
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // Clears the whole output to black, including the letterbox bars that no draw record reaches.
    SDL_RenderClear(renderer);
    const float sh = static_cast<float>(list.screenHeight);
    SDL_Texture* current = nullptr;
    bool clipped = false;
    Rect clip{};
    for (const DrawItem& it : list.items) {
        // The rectangle is compared only for clipped items, since an unclipped item's clip has no
        // effect.
        const bool clipChange = it.clipped != clipped || (it.clipped && !(it.clip == clip));
        SDL_Texture* tex = it.kind == DrawItem::Kind::Mesh ? TextureFor(it.texture) : nullptr;
        if (it.kind != DrawItem::Kind::Mesh || clipChange || tex != current) {
            // Whatever has been gathered must reach the renderer before this item, and before its
            // clip is applied, or it would be drawn over the item or cut by the wrong rectangle.
            Flush(current);
            current = tex;
        }
        if (clipChange) {
            clipped = it.clipped;
            clip = it.clip;
            SetClip(clipped, clip);
        }
        switch (it.kind) {
            case DrawItem::Kind::Clear: {
                const SDL_Color c = ToSdl(it.color);
                // Blending is switched off so that the clear replaces what lies beneath, and
                // switched on again for the items after it.
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
                SDL_FRect r{it.rect.x, sh - it.rect.yMax(), it.rect.width, it.rect.height};
                SDL_RenderFillRectF(renderer, &r);
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
                break;
            }
            case DrawItem::Kind::Mesh: {
                // An upright one-colour quad (most sprites and images) is a plain copy: much
                // cheaper than triangles for the software renderer.
                if (batchIndices.empty() && DrawQuad(list, it, tex)) break;
                // The item's indices count from its own first vertex. With 8 vertices already
                // gathered, its index 2 becomes 10.
                const int base = static_cast<int>(batch.size());
                for (uint32_t k = 0; k < it.vertexCount; ++k) {
                    const DrawVertex& v = list.vertices[it.firstVertex + k];
                    // Both y and v are flipped, as SDL counts screen and texture rows from the
                    // top.
                    batch.push_back({{v.position.x, sh - v.position.y}, ToSdl(v.color), {v.uv.x, 1 - v.uv.y}});
                }
                for (uint32_t k = 0; k < it.indexCount; ++k) {
                    const uint32_t i = list.indices[it.firstIndex + k];
                    if (i < it.vertexCount) batchIndices.push_back(base + static_cast<int>(i));
                }
                break;
            }
            case DrawItem::Kind::Text:
                if (it.textIndex >= 0 && it.textIndex < static_cast<int>(list.texts.size()))
                    DrawLabel(list, list.texts[static_cast<size_t>(it.textIndex)]);
                break;
        }
    }
    // The last batch has no following item to push it out.
    Flush(current);
    SDL_RenderSetClipRect(renderer, nullptr);
    if (frame % 60 == 0) Prune();
}

// Draws a mesh as a rectangle copy if it is one, and otherwise returns false so that Render adds
// it to the batch. Every false return comes before anything is drawn or tinted, so the item is
// never drawn twice.
bool SdlBackend::Impl::DrawQuad(const DrawList& list, const DrawItem& it, SDL_Texture* texture) {
    if (it.vertexCount != 4 || it.indexCount != 6) return false;
    const DrawVertex* v = &list.vertices[it.firstVertex];
    // Collects the bounding box of the four corners, giving up at the first one with a different
    // colour, since a copy can carry only one tint.
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (int k = 1; k < 4; ++k) {
        if (!(v[k].color == v[0].color)) return false;
        x0 = std::min(x0, v[k].position.x), x1 = std::max(x1, v[k].position.x);
        y0 = std::min(y0, v[k].position.y), y1 = std::max(y1, v[k].position.y);
    }
    // Upright: every corner on the box's edges, u following x and v following y alone.
    float uAtX0 = 0, uAtX1 = 0, vAtY0 = 0, vAtY1 = 0;
    int seen = 0;
    for (int k = 0; k < 4; ++k) {
        const bool left = v[k].position.x == x0, right = v[k].position.x == x1;
        const bool bottom = v[k].position.y == y0, top = v[k].position.y == y1;
        // Rejects a corner off the box's edges, as in a rotated quad, and a box with no width or
        // height, where a corner would be both left and right.
        if (!(left || right) || !(bottom || top) || (left && right) || (bottom && top)) return false;
        // Numbers the corners 0 to 3, with bit 0 for right and bit 1 for top. The seen mask
        // demands four different ones, which rules out doubled corners.
        const int corner = (right ? 1 : 0) | (top ? 2 : 0);
        if (seen & (1 << corner)) return false;
        seen |= 1 << corner;
        float& u = left ? uAtX0 : uAtX1;
        float& w = bottom ? vAtY0 : vAtY1;
        // Each edge receives its value from two corners and keeps the later one; the loop below
        // then checks that both agree.
        u = v[k].uv.x;
        w = v[k].uv.y;
    }
    for (int k = 0; k < 4; ++k) {
        const bool left = v[k].position.x == x0, bottom = v[k].position.y == y0;
        // A mismatch means the picture is skewed or turned by a quarter on the quad, which a copy
        // cannot show.
        if (v[k].uv.x != (left ? uAtX0 : uAtX1) || v[k].uv.y != (bottom ? vAtY0 : vAtY1)) return false;
    }
    const float sh = static_cast<float>(list.screenHeight);
    const SDL_FRect dst{x0, sh - y1, x1 - x0, y1 - y0};
    const SDL_Color c = ToSdl(v[0].color);
    // Without a texture the quad is a plain filled rectangle.
    if (!texture) {
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer, &dst);
        ++drawCalls;
        return true;
    }
    int tw = 0, th = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return false;
    const float u0 = std::min(uAtX0, uAtX1), u1 = std::max(uAtX0, uAtX1);
    const float w0 = std::min(vAtY0, vAtY1), w1 = std::max(vAtY0, vAtY1);
    const float ftw = static_cast<float>(tw), fth = static_cast<float>(th);
    // Texture v runs up from the bottom row; SDL's rows run down from the top.
    const SDL_Rect src{static_cast<int>(std::lround(u0 * ftw)), static_cast<int>(std::lround((1 - w1) * fth)),
                       static_cast<int>(std::lround((u1 - u0) * ftw)), static_cast<int>(std::lround((w1 - w0) * fth))};
    // A region that rounds to nothing, such as a stretched single texel edge, is left to the
    // triangles, which sample at fractional positions.
    if (src.w <= 0 || src.h <= 0) return false;
    int flip = SDL_FLIP_NONE;
    // The source rectangle is always taken from low to high, so a picture mirrored by its
    // coordinates needs the flip: u running from 1 at the left to 0 at the right flips it
    // horizontally.
    if (uAtX0 > uAtX1) flip |= SDL_FLIP_HORIZONTAL;
    if (vAtY0 > vAtY1) flip |= SDL_FLIP_VERTICAL;
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_RenderCopyExF(renderer, texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    // The tint belongs to the texture, which other items share, so it is put back to white.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    ++drawCalls;
    return true;
}

// Runs every 60th frame. A label last drawn in frame 10 survives the pass at 120, being 110 frames
// old, and goes at 180. Pictures and fonts are kept until the window closes.
void SdlBackend::Impl::Prune() {
    for (auto it = texts.begin(); it != texts.end();) {
        if (frame - it->second.lastUsed > kTextKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            // erase returns the next entry, so the loop steps forward only when nothing was
            // removed.
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.owner.expired()) {
            if (it->second.texture && !it->second.fromImage) SDL_DestroyTexture(it->second.texture);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// -----------------------------------------------------------------------------------------------

bool SdlBackend::DisplayPresent() {
    // Tells whether a window could be opened, by briefly starting SDL's video. With no driver
    // named and no X11 or Wayland display in the environment, it answers no without touching SDL.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool explicitDriver = asked && *asked;
    if (!explicitDriver && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // These drivers start without any screen, so they count as a display only when the environment
    // asks for a driver by name.
    const bool stand_in = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    const bool ok = driver && (!stand_in || explicitDriver) && SDL_GetNumVideoDisplays() > 0;
    // SDL counts the starts of a subsystem, so this undoes only the one above and leaves a window
    // already open alone.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

// Returns null and fills error, when given, if SDL, the window or the renderer cannot be had.
// Missing PNG or font support only logs a warning, as the game can run without it.
std::unique_ptr<SdlBackend> SdlBackend::Open(const Options& options, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<SdlBackend> {
        if (error) *error = why;
        return nullptr;
    };
    // Hints must be set before the video subsystem and the renderer start, as they are read at
    // that point.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the game keeps its own SIGINT and SIGTERM
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The software renderer presents its own pixels; without this SDL would bring up OpenGL
    // just to show them.
    if (options.software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(SDL_GetError());
    // From here on a failed return destroys the Impl, which releases what has been made so far and
    // shuts the libraries down.
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    // A screen without a positive size falls back on the default facts; the divisions below need
    // both sides above 0.
    if (impl->options.screen.width <= 0 || impl->options.screen.height <= 0) impl->options.screen = ScreenFacts{};
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) Log::Warning(std::string("PNG pictures unavailable: ") + IMG_GetError());
    if (TTF_Init() != 0) Log::Warning(std::string("Text drawing unavailable: ") + TTF_GetError());

    const int vw = impl->options.screen.width, vh = impl->options.screen.height;
    int ww = options.windowWidth, wh = options.windowHeight;
    if (ww <= 0 || wh <= 0) {
        // Fit the portrait screen into the desktop's usable area, leaving a margin.
        SDL_Rect usable{0, 0, vw, vh};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
        // The smallest factor wins, and 1 keeps the window from growing past the virtual size. A
        // 1080 by 1920 screen in a usable area of 1920 by 1040 gets 0.92 * 1040 / 1920, about
        // 0.498, and so a window of 538 by 957.
        const float s = std::min({1.0f, 0.92f * static_cast<float>(usable.w) / static_cast<float>(vw),
                                  0.92f * static_cast<float>(usable.h) / static_cast<float>(vh)});
        ww = std::max(1, static_cast<int>(std::lround(static_cast<float>(vw) * s)));
        wh = std::max(1, static_cast<int>(std::lround(static_cast<float>(vh) * s)));
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, flags);
    if (!impl->window) return fail(SDL_GetError());
    Uint32 rflags = options.software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    if (options.vsync && !options.software) rflags |= SDL_RENDERER_PRESENTVSYNC;
    impl->renderer = SDL_CreateRenderer(impl->window, -1, rflags);
    // A machine without usable acceleration still gets a window, drawn in software.
    if (!impl->renderer && !options.software) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) return fail(SDL_GetError());
    // The virtual screen, letterboxed into whatever shape the window takes.
    SDL_RenderSetLogicalSize(impl->renderer, vw, vh);
    // Applies to fills and plain shapes; textures carry their own blend mode, set where they are
    // created.
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    impl->source = std::make_shared<EventSource>(impl.get());
    impl->HostOverlay();
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

// Constructor and destructor are defined here because Impl is complete only in this file, which
// deleting it requires.
SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlBackend::~SdlBackend() = default;

// This and the other accessors that use impl_ without a test need a backend that has not been
// closed.
ScreenFacts SdlBackend::screen() const { return impl_->options.screen; }
std::shared_ptr<InputSource> SdlBackend::input() { return impl_->source; }
std::unique_ptr<Clock> SdlBackend::clock() { return std::make_unique<WallClock>(); }

// An unattended run only logs links, so it does not launch anything on the desktop.
LinkOpener::Mode SdlBackend::links() const {
    return impl_->options.unattended ? LinkOpener::Mode::LogOnly : LinkOpener::Mode::Launch;
}

void SdlBackend::OnInstalled() {
#if PLK_HAVE_SDL_MEDIA
    // ---- MEDIA WIRING: device audio (SDL2_mixer), modal alerts and the window's link opener ----
    // The media module installs its audio backend, alert presenter and link mode over the
    // defaults Backend::Install just applied.
    MediaOptions media;
    media.dialogParent = impl_->window;
    media.alerts = !impl_->options.unattended;
    media.links = !impl_->options.unattended;
    rt::sdl::InstallMedia(media);
#if PLK_HAVE_IMGUI
    // While a tool draws in the overlay (the level editor), its alerts are modal dialogs inside
    // the window, answered from the same frame loop; otherwise the desktop's message box.
    if (media.alerts) {
        Impl* impl = impl_.get();
        SDL_Window* parent = impl_->window;
        // Set after InstallMedia so that it replaces the presenter installed there.
        NativeAlert::SetPresenter([impl, parent](const AlertRequest& request, NativeAlert::Callback done) {
            if (impl->hosting && (impl->overlay || OverlayUI::Count() > 0)) {
                // The call returns at once and the answer arrives in a later frame through
                // DrawAlert. If the toolkit is not up yet, RenderOverlay starts it because an
                // alert is waiting.
                impl->alerts.push_back({MakeAlertDialog(request), request, std::move(done)});
                return;
            }
            // Here the call waits for the desktop dialog, and done has run by the time it returns.
            done(AnswerForButton(request, ShowAlertDialog(MakeAlertDialog(request), parent)));
        });
    }
#endif
#endif
}

// The overlay comes after the scene so that it lies on top, and both go into the back buffer
// before the single present.
void SdlBackend::Draw(const DrawList& frame) {
    impl_->Render(frame);
    impl_->RenderOverlay(true);
    SDL_RenderPresent(impl_->renderer);
}

bool SdlBackend::SaveScreenshot(const std::string& path) {
    // The back buffer is undefined after a present: draw the last frame again and read it back.
    impl_->Render(Backend::LastFrame());
    // Passing false repeats the overlay's last picture, so taking a screenshot has no effect on
    // the tools.
    impl_->RenderOverlay(false);
    int w = 0, h = 0;
    // The size is in output pixels, which on a high-density display exceed the window's own size.
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = s != nullptr;
    if (ok) {
        // Read the whole output, letterbox included: no viewport, no logical scaling.
        SDL_Rect keepViewport;
        SDL_RenderGetViewport(impl_->renderer, &keepViewport);
        SDL_RenderSetViewport(impl_->renderer, nullptr);
        float sx = 1, sy = 1;
        SDL_RenderGetScale(impl_->renderer, &sx, &sy);
        SDL_RenderSetScale(impl_->renderer, 1, 1);
        ok = SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
        // The scale is restored before the viewport because SDL measures viewport rectangles in
        // scaled units, and this one was read at the original scale.
        SDL_RenderSetScale(impl_->renderer, sx, sy);
        SDL_RenderSetViewport(impl_->renderer, &keepViewport);
        ok = ok && IMG_SavePNG(s, path.c_str()) == 0;
    }
    if (s) SDL_FreeSurface(s);
    // Shows the redrawn frame, which is the same picture as before.
    SDL_RenderPresent(impl_->renderer);
    if (!ok) Log::Error("The screenshot " + path + " cannot be written: " + SDL_GetError());
    return ok;
}

void SdlBackend::Close() {
#if PLK_HAVE_SDL_MEDIA
    // ---- MEDIA WIRING: the media module lets go of the audio device and dialogs here ----
    rt::sdl::UninstallMedia();
#endif
    // Destroys the window and all caches. The accessors below that test impl_ then answer 0, false
    // or null.
    impl_.reset();
}

// Keeps the window responsive when no frame loop is polling: quit and focus events still take
// effect, while the input gathered is thrown away.
void SdlBackend::PumpEvents() {
    if (!impl_ || !impl_->source) return;
    std::vector<InputEvent> ignored;
    impl_->source->Poll(ignored);
}

// In pixels of the renderer's output, letterbox bars included, and 0 once closed.
int SdlBackend::outputWidth() const {
    int w = 0, h = 0;
    if (impl_) SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return w;
}
int SdlBackend::outputHeight() const {
    int w = 0, h = 0;
    if (impl_) SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return h;
}
// Output pixels per virtual unit. The logical size scales both axes alike, so one of them is
// enough; it is 1 once closed.
float SdlBackend::scale() const {
    float sx = 1, sy = 1;
    if (impl_) SDL_RenderGetScale(impl_->renderer, &sx, &sy);
    return sy;
}
int SdlBackend::cachedTexts() const { return impl_ ? static_cast<int>(impl_->texts.size()) : 0; }
int SdlBackend::drawCalls() const { return impl_ ? impl_->drawCalls : 0; }
bool SdlBackend::paused() const { return impl_ && impl_->paused; }
// The renderer stays owned by this backend, and the pointer is dead after Close.
void* SdlBackend::nativeRenderer() const { return impl_ ? impl_->renderer : nullptr; }
unsigned SdlBackend::windowId() const { return impl_ && impl_->window ? SDL_GetWindowID(impl_->window) : 0; }

}  // namespace rt::sdl
