// The SDL2 window backend: pictures read back from screenshots, events injected through SDL.
#include <gmock/gmock.h>

#include <fstream>

#include "runtime/input/Input.h"
#include "runtime/kernel/Engine.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/store/Resources.h"
#include "support/WindowFixture.h"

using namespace rt;

namespace {

// Same colour as MakeCamera sets, packed as 0xRRGGBB; the two have to change together.
constexpr uint32_t kBackground = 0x283c50;

// Writes down pause and focus callbacks in the order they arrive, so a test can check their
// sequence as well as their number.
class PauseLog : public Component {
    RT_COMPONENT(PauseLog, Component, "Test.PauseLog")
public:
    std::vector<std::string> events;

protected:
    void OnApplicationPause(bool p) override { events.push_back(p ? "pause" : "resume"); }
    void OnApplicationFocus(bool f) override { events.push_back(f ? "focus" : "blur"); }
};

// Tests share a virtual screen of 720 x 1280 with y up, shown in a 360 x 640 window with y down.
// WX and WY turn virtual points into window pixels for reading screenshots.
class WindowBackendTest : public plk::test::WindowTest {
protected:
    // A 64 x 64 atlas: bottom-left red, bottom-right green, top-left blue, top-right white
    // (bottom meaning the texture's lower rows, y up), written as a PNG beside its JSON.
    void WriteAtlas() {
        std::filesystem::create_directories(dir_ / "sprites");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(s);
        // SDL counts rows from the top while the atlas JSON counts from the bottom. fill(0, 32)
        // therefore paints the bottom-left block, which the JSON calls "red" at [0, 0].
        auto fill = [&](int x, int y, uint32_t rgb) {  // y: picture rows from the top
            SDL_Rect r{x, y, 32, 32};
            SDL_FillRect(s, &r, 0xff000000u | rgb);
        };
        fill(0, 32, 0xff0000);
        fill(32, 32, 0x00ff00);
        fill(0, 0, 0x0000ff);
        fill(32, 0, 0xffffff);
        ASSERT_EQ(IMG_SavePNG(s, (dir_ / "sprites/Quad.png").c_str()), 0);
        SDL_FreeSurface(s);
        // The temporary stream closes at the end of the statement, so the JSON is fully on disk
        // before anything loads it.
        std::ofstream(dir_ / "sprites/Quad.json") << R"({
          "texture": { "name": "Quad", "width": 64, "height": 64 },
          "pixelsPerUnit": 32,
          "sprites": [
            { "name": "red", "rect": [0, 0, 32, 32] },
            { "name": "white", "rect": [32, 32, 32, 32] },
            { "name": "redgreen", "rect": [0, 0, 64, 32] },
            { "name": "blue_low", "rect": [0, 32, 32, 32], "pivot": [0.5, 0] }
          ] })";
        // Sprite() loads "Quad" through this root, so WriteAtlas has to run before it.
        Resources::SetRoots({dir_.string()});
    }
    // The name serves twice, for the game object and for the sprite looked up in the atlas, so it
    // must be one listed in Quad.json.
    Ref<SpriteRenderer> Sprite(const char* name, Vec3 at) {
        auto go = GameObject::Create(name);
        go->transform().SetPosition(at);
        return go->AddComponent<SpriteRenderer>(SpriteCollection::Load("Quad"), name);
    }
    static void MakeCamera() {
        auto cam = GameObject::Create("Cam");
        cam->transform().SetPosition({0, 0, -10});
        auto c = cam->AddComponent<Camera>();
        c->SetBackgroundColor({0x28 / 255.0f, 0x3c / 255.0f, 0x50 / 255.0f, 1});
    }
    // Window pixel of a virtual screen point (y up) in a 360 x 640 window.
    static int WX(float x) { return static_cast<int>(x / 2); }
    // Flips the axis and halves the scale: virtual y 1280 is window row 0, and 640 is row 320.
    static int WY(float y) { return static_cast<int>((1280 - y) / 2); }
};

TEST_F(WindowBackendTest, KnownSpritesShowAtTheirPlacesWithFlipsPivotsAndColour) {
    WriteAtlas();
    OpenWindow();
    MakeCamera();
    // One unit is 128 virtual pixels; a 32-pixel sprite at 32 per unit is one unit wide.
    Sprite("red", {-2, 3, 0});
    Sprite("white", {2, 3, 0})->SetColor({1, 1, 0, 1});  // tinted yellow
    auto flipped = Sprite("redgreen", {0, 0, 0});         // two units wide: red left, green right
    flipped->SetFlipX(true);
    Sprite("blue_low", {0, -3, 0});  // pivot at its bottom edge: drawn above y = -3
    Frames(2);
    auto pic = Screenshot();
    ASSERT_TRUE(pic->s);
    EXPECT_EQ(pic->s->w, 360);
    EXPECT_EQ(pic->s->h, 640);
    // World (-2, 3) is 256 left of and 384 above the centre (360, 640), which lands on window
    // pixel (52, 128).
    EXPECT_TRUE(Near(pic->At(WX(360 - 256), WY(640 + 384)), 0xff0000));
    EXPECT_TRUE(Near(pic->At(WX(360 + 256), WY(640 + 384)), 0xffff00));
    // The sprite reaches 128 virtual pixels to either side of the centre, so 64 samples the middle
    // of each half.
    EXPECT_TRUE(Near(pic->At(WX(360 - 64), WY(640)), 0x00ff00));  // flipped: green on the left
    EXPECT_TRUE(Near(pic->At(WX(360 + 64), WY(640)), 0xff0000));
    // The sprite spans virtual y 256 to 384, and this reads its middle at 320. The next check
    // reads 224, which would be blue if the pivot were taken as the centre, since the sprite would
    // then span 192 to 320.
    EXPECT_TRUE(Near(pic->At(WX(360), WY(640 - 384 + 64)), 0x0000ff));
    EXPECT_TRUE(Near(pic->At(WX(360), WY(640 - 384 - 32)), kBackground));
    EXPECT_TRUE(Near(pic->At(5, 5), kBackground));
}

// At height 640 the 9:16 picture is 360 wide, leaving (400 - 360) / 2 = 20 black pixels on each
// side. Columns 5 and 395 fall in the bars, and 25 is just inside the picture.
TEST_F(WindowBackendTest, AWiderWindowLetterboxesTheVirtualScreen) {
    OpenWindow(400, 640);
    MakeCamera();
    Frames(1);
    auto pic = Screenshot();
    ASSERT_TRUE(pic->s);
    EXPECT_TRUE(Near(pic->At(5, 320), 0x000000));
    EXPECT_TRUE(Near(pic->At(395, 320), 0x000000));
    EXPECT_TRUE(Near(pic->At(200, 320), kBackground));
    EXPECT_TRUE(Near(pic->At(25, 320), kBackground));
}

TEST_F(WindowBackendTest, TextIsDrawnAndItsGlyphsAreCachedBetweenFrames) {
    OpenWindow();
    MakeCamera();
    auto go = GameObject::Create("Label");
    auto tm = go->AddComponent<TextMesh>("WWWW");
    tm->SetAnchor(TextAnchor::MiddleCenter);
    tm->SetCharacterSize(0.5f);
    Frames(3);
    // Three frames drew the same label, yet one entry exists: the rendered text is reused, not
    // added again each frame.
    EXPECT_EQ(window_->cachedTexts(), 1);
    auto pic = Screenshot();
    ASSERT_TRUE(pic->s);
    int bright = 0;
    // WY falls as y grows, so the loop starts at the higher virtual y. It covers 150 x 60 window
    // pixels and counts those with green above 200; the background's green is 0x3c, or 60, and
    // does not count.
    for (int y = WY(640 + 60); y < WY(640 - 60); ++y)
        for (int x = WX(360 - 150); x < WX(360 + 150); ++x)
            if (((pic->At(x, y) >> 8) & 0xff) > 200) ++bright;
    EXPECT_GT(bright, 200);
    EXPECT_TRUE(Near(pic->At(WX(360 - 300), WY(640)), kBackground));
}

// A phase lasts for one frame, so the steps depend on running exactly one frame after each event.
// Window (100, 200) is virtual (200, 880).
TEST_F(WindowBackendTest, MouseButtonIsTouchZeroThroughItsPhasesAtVirtualPixels) {
    OpenWindow();
    PushButton(true, 100, 200);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{200, 1280 - 400}));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    PushMotion(110, 200);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // Ten window pixels are twenty virtual ones.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{20, 0}));
    // With no new event the held button turns Stationary.
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    PushButton(false, 110, 200);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // The ended touch stays readable for its own frame and is gone in the next.
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

// Finger ids start at 1 because 0 belongs to the mouse, whatever id SDL reports. SDL gives finger
// positions as fractions from the top left: 0.25 * 720 = 180 and (1 - 0.75) * 1280 = 320.
TEST_F(WindowBackendTest, RealTouchesAreTouchesFromOneAndTheirMadeUpMouseIsDropped) {
    OpenWindow();
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 77;
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.75f;
    SDL_PushEvent(&f);
    SDL_Event m{};  // what SDL makes of the same touch for mouse-only programs
    m.type = SDL_MOUSEBUTTONDOWN;
    // This id marks a mouse event that SDL made from a touch. If it were let through, the touch
    // count would be 2.
    m.button.which = SDL_TOUCH_MOUSEID;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.windowID = window_->windowId();
    SDL_PushEvent(&m);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_NEAR(Input::GetTouch(0).position.x, 180, 2);
    EXPECT_NEAR(Input::GetTouch(0).position.y, 320, 2);
    // The event keeps finger id 77, so the release ends the same touch.
    f.type = SDL_FINGERUP;
    SDL_PushEvent(&f);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(WindowBackendTest, WheelEscapeAndBackAreReadAsScrollAndTheBackKey) {
    OpenWindow();
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = window_->windowId();
    wheel.wheel.y = 2;
    wheel.wheel.preciseY = 2;
    SDL_PushEvent(&wheel);
    Frames(1);
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, 2);
    // The axis reads a tenth of the scroll delta: 2 steps give 0.2.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    // Both keys map to KeyCode::Escape. Press and release go in separate frames so that the held
    // state can be seen before the release.
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
        Frames(1);
        EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
        Frames(1);
        EXPECT_TRUE(Input::backKeyReleased()) << key;
    }
    SDL_Event a{};
    a.type = SDL_KEYDOWN;
    a.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&a);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
}

TEST_F(WindowBackendTest, FocusLossPausesReturnResumesAndClosingAsksToQuit) {
    OpenWindow();
    auto log = GameObject::Create("Log")->AddComponent<PauseLog>();
    Frames(1);
    // Drops whatever start-up logged, leaving the callbacks caused by the events below.
    log->events.clear();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // already paused: no second pause
    Frames(1);
    EXPECT_TRUE(window_->paused());
    // Events must still be handled while paused, or this one would go unseen. It alone brings both
    // resume and focus, in the reverse order of blur and pause.
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    Frames(1);
    EXPECT_THAT(log->events, ::testing::ElementsAre("blur", "pause", "resume", "focus"));
    // Checked before the close event too, so the request can be put down to closing the window and
    // not to the pause.
    EXPECT_FALSE(Engine::quitRequested());
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Frames(1);
    EXPECT_TRUE(Engine::quitRequested());
}

}  // namespace
