// The play screen in the window, in the middle of a level: the bubbles of the board and the
// shooter are on screen where the controller has them, over the screen's own backdrop, and a
// popup opened over it leaves it in view behind its shade.
#include <memory>

#include <gtest/gtest.h>

#include "audio/VHSound.h"
#include "audio/VHSoundHelper.h"
#include "data/DataContainer.h"
#include "data/Root.h"
#include "pool/VHPool.h"
#include "puzzle/BubbleGrid.h"
#include "puzzle/PuzzleArea.h"
#include "runtime/kernel/Product.h"
#include "runtime/store/Resources.h"
#include "scene/Scene.h"
#include "screens/Item.h"
#include "screens/PlaySceneHandler.h"
#include "screens/ScreensArea.h"
#include "support/TestProduct.h"
#include "support/WindowFixture.h"
#include "util/Coordinate.h"

namespace plk::test {
namespace {

class WindowPlaySceneTest : public WindowTest {
protected:
    void TearDown() override {
        Scene::Reset();
        DataContainer::SetData(nullptr);
        VHPool::Reset();
        rt::Templates::Clear();
        VHSound::Reset();
        VHSoundHelper::Reset();
        rt::Resources::SetRoots(savedRoots_);
        WindowTest::TearDown();
    }
    // Window pixel of a world point seen through the play screen's camera (the 720 x 1280
    // virtual screen is drawn at half size, y down).
    static std::pair<int, int> WindowPixel(const rt::Camera& cam, rt::Vec3 world) {
        const rt::Vec3 s = cam.WorldToScreenPoint(world);
        return {static_cast<int>(s.x / 2), static_cast<int>((1280 - s.y) / 2)};
    }
    // Red is the strongest channel by far: a red bubble.
    static bool Reddish(uint32_t argb) {
        const int r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
        return r > 150 && r > g + 60 && r > b + 60;
    }
    std::vector<std::string> savedRoots_;
};

TEST_F(WindowPlaySceneTest, TheBoardAndTheShooterAreDrawnWhereTheControllerHasThem) {
    OpenWindow(360, 640);
    savedRoots_ = rt::Resources::Roots();
    rt::Product::Set(TestProduct());
    rt::Resources::UseDefaultRoots();
    VHPool::Reset();
    Scene::Reset();
    PuzzleArea::Register();
    auto gameRoot = rt::GameObject::Create(Scene::kGameSceneName);
    auto popupRoot = rt::GameObject::Create(Scene::kPopupWndName);
    rt::GameObject::Create(Scene::kUIOverlayName);
    // Four rows of red: the shooter is red too.
    auto level = std::make_shared<Data::Level>();
    level->levelNumber = 7;
    level->bubbles.emplace();
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < Coordinate::RowWidth(y); ++x)
            level->bubbles->push_back(std::make_shared<Data::Bubble>(Data::Bubble{x, y, 0, 0}));
    level->boardCondition->color = std::vector<int32_t>{0};
    level->boardCondition->moveCount = 20;
    level->boardCondition->starScore = std::vector<int32_t>{100, 200, 300};
    auto root = std::make_shared<Data::Root>();
    root->currentLevel = level;
    DataContainer::SetData(root);
    rt::Ref<PlaySceneHandler> screen = PlaySceneHandler::Build(gameRoot)->GetComponent<PlaySceneHandler>();
    Screens::BuildReadyRibbonPopup(popupRoot);
    Screens::BuildFailPopup(popupRoot);
    ASSERT_TRUE(Scene::Init());
    rt::Dict d;
    d.Set("isEdit", rt::Value(false));
    d.Set("addMoveCount", rt::Value(0));
    Scene::ChangeTo("PlayScene", rt::Value(std::move(d)));
    rt::Ref<PuzzleCtrl> pc = screen->puzzleCtrl;
    for (int i = 0; i < 600 && !(pc->State() == GAMESTATE::PLAY && pc->shooterState == ShooterState::Stay); ++i) Frames(1);
    ASSERT_EQ(pc->State(), GAMESTATE::PLAY);
    Frames(30);  // the shooter board's tweens settle

    const rt::Camera& cam = *pc->viewCamera;
    ASSERT_TRUE(pc->shooter);
    const auto shooterAt = WindowPixel(cam, pc->shooter->transform().position());
    auto cell = pc->grid->Get(5, 1);
    ASSERT_TRUE(cell);
    const auto cellAt = WindowPixel(cam, cell->transform().position());
    // Halfway between the board's last row and the shooter nothing is drawn but the backdrop.
    const float emptyY = (cell->transform().position().y - 4 * Coordinate::sizeY + pc->shooter->transform().position().y) / 2;
    const auto emptyAt = WindowPixel(cam, {0, emptyY, 0});

    auto shot = Screenshot();
    ASSERT_TRUE(shot->s);
    // A little below each centre, off the spheres' highlight.
    EXPECT_TRUE(Reddish(shot->At(shooterAt.first, shooterAt.second + 4))) << std::hex << shot->At(shooterAt.first, shooterAt.second + 4);
    EXPECT_TRUE(Reddish(shot->At(cellAt.first, cellAt.second + 4))) << std::hex << shot->At(cellAt.first, cellAt.second + 4);
    EXPECT_FALSE(Reddish(shot->At(emptyAt.first, emptyAt.second))) << std::hex << shot->At(emptyAt.first, emptyAt.second);

    // A popup over the screen draws over it, without clearing it: the booster bar under the
    // popup's card still shows, darker, behind the shade.
    ASSERT_TRUE(screen->fire && screen->fire->item);
    const auto boosterAt = WindowPixel(cam, screen->fire->item->transform().position());
    auto bright = [](uint32_t argb) { return ((argb >> 16) & 0xff) + ((argb >> 8) & 0xff) + (argb & 0xff); };
    const int before = bright(shot->At(boosterAt.first, boosterAt.second));
    Scene::ShowPopup("FailPopup", rt::Value::Shared(level));
    Frames(120);
    auto under = Screenshot();
    ASSERT_TRUE(under->s);
    const int after = bright(under->At(boosterAt.first, boosterAt.second));
    EXPECT_GT(after, 30) << "the play screen is still drawn under the popup";
    EXPECT_LT(after, before * 3 / 4) << "behind the popup's shade";
}

}  // namespace
}  // namespace plk::test
