// A nine-slice panel from the generated interface atlas, drawn large in the real window: its
// corners keep the atlas's pixels at one scale on both axes, its edges stretch along one axis
// only, and the middle is the atlas's middle. The picture stays in the build folder
// (shots/sliced_panel.png) to be looked at.
#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/kernel/SceneManager.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/store/Resources.h"
#include "support/WindowFixture.h"
#include "ui/GlimSlicedSprite.h"

namespace {

class WindowSlicedPanelTest : public plk::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        roots_ = rt::Resources::Roots();
        rt::Resources::SetRoots({std::string(PLK_TEST_BINARY_DIR) + "/resources", std::string(PLK_TEST_SOURCE_DIR) + "/resources"});
    }
    void TearDown() override {
        WindowTest::TearDown();
        rt::Resources::SetRoots(roots_);
    }
    std::vector<std::string> roots_;
};

struct Surface {
    SDL_Surface* s = nullptr;
    explicit Surface(const std::string& path) {
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Surface() {
        if (s) SDL_FreeSurface(s);
    }
    uint32_t At(int x, int y) const { return static_cast<const uint32_t*>(s->pixels)[static_cast<size_t>(y) * (s->pitch / 4) + x]; }
};

TEST_F(WindowSlicedPanelTest, ALargePanelKeepsItsCornersAndStretchesItsMiddle) {
    OpenWindow(720, 1280);  // one window pixel a screen pixel: 128 a world unit
    auto ui = rt::SpriteCollection::Load("UI");
    ASSERT_TRUE(ui);
    const rt::SpriteDefinition* def = ui->FindDefinition("panel");
    ASSERT_TRUE(def) << "no panel in the UI atlas";
    constexpr uint32_t kBackground = 0x204060;
    rt::Ref<GlimSlicedSprite> panel;
    rt::SceneManager::Register("Panel", [&] {
        auto camObj = rt::GameObject::Create("Camera");
        camObj->SetTag("MainCamera");
        camObj->transform().SetPosition({0, 0, -10});
        auto cam = camObj->AddComponent<rt::Camera>();
        cam->SetBackgroundColor(rt::Color{0x20 / 255.f, 0x40 / 255.f, 0x60 / 255.f, 1});
        auto go = rt::GameObject::Create("Panel");
        panel = go->AddComponent<GlimSlicedSprite>(ui, "panel");
        panel->SetAnchor(GlimSlicedSprite::MiddleCenter);
        // The atlas's 40-pixel border of the 128-pixel image.
        panel->SetBorder(40.f / 128, 40.f / 128, 40.f / 128, 40.f / 128);
        // 500 x 300 window pixels: sprite pixels at 100 a unit shown at 128 a unit.
        panel->SetDimensions({500 * 100.f / 128, 300 * 100.f / 128});
    });
    rt::SceneManager::LoadSceneNow("Panel");
    Frames(2);
    const std::filesystem::path shots = std::filesystem::path(PLK_TEST_BINARY_DIR) / "shots";
    std::filesystem::create_directories(shots);
    ASSERT_TRUE(rt::Backend::Current()->SaveScreenshot((shots / "sliced_panel.png").string()));
    auto shot = Screenshot();
    ASSERT_TRUE(shot->s);

    auto atlasPath = rt::Resources::ResolvePath("sprites/UI.png");
    ASSERT_TRUE(atlasPath);
    const Surface atlas(*atlasPath);
    ASSERT_TRUE(atlas.s);
    // The panel's image in the atlas, from its top-left corner (the atlas's boxes count from
    // the bottom-left).
    const int ax = static_cast<int>(def->atlasRect.x);
    const int aTop = atlas.s->h - static_cast<int>(def->atlasRect.y + def->atlasRect.height);
    ASSERT_EQ(def->name, "panel");
    auto atlasPx = [&](int x, int y) { return atlas.At(ax + x, aTop + y); };

    // The panel is 500 x 300 around the window's centre: (110, 490) to (610, 790).
    const int left = 110, top = 490, right = 610, bottom = 790;
    const float k = 1.28f;  // window pixels per atlas pixel, on both axes, in the corners
    // Corners: the atlas's pixels 20 in from each corner, at the same scale both ways.
    struct Probe {
        int wx, wy, sx, sy;
    } probes[] = {
        {left + static_cast<int>(20 * k), top + static_cast<int>(20 * k), 20, 20},
        {right - 1 - static_cast<int>(20 * k), top + static_cast<int>(20 * k), 107, 20},
        {left + static_cast<int>(20 * k), bottom - 1 - static_cast<int>(20 * k), 20, 107},
        {right - 1 - static_cast<int>(20 * k), bottom - 1 - static_cast<int>(20 * k), 107, 107},
        {left + static_cast<int>(4 * k), top + 150, 4, 64},   // the left edge's rim, stretched down
        {360, top + static_cast<int>(4 * k), 64, 4},          // the top edge's rim, stretched across
        {360, 640, 64, 64},                                    // the middle
    };
    for (const Probe& p : probes) {
        const uint32_t want = atlasPx(p.sx, p.sy);
        EXPECT_TRUE(Near(shot->At(p.wx, p.wy), want & 0xffffff, 24))
            << "window (" << p.wx << ", " << p.wy << ") against atlas (" << p.sx << ", " << p.sy << ")";
    }
    // Outside the box the background shows; just inside the rim the panel does.
    EXPECT_TRUE(Near(shot->At(left - 3, 640), kBackground));
    EXPECT_TRUE(Near(shot->At(360, bottom + 3), kBackground));
    EXPECT_FALSE(Near(shot->At(left + 3, 640), kBackground));
    // No seam along the slice lines: across the left slice line at 51 pixels in, the rim
    // colour of the row continues.
    const int seamX = left + static_cast<int>(40 * k);
    EXPECT_TRUE(Near(shot->At(seamX - 2, 640), shot->At(seamX + 2, 640) & 0xffffff, 24));
    EXPECT_TRUE(Near(shot->At(360, top + static_cast<int>(40 * k) - 2), shot->At(360, top + static_cast<int>(40 * k) + 2) & 0xffffff, 24));
}

}  // namespace
