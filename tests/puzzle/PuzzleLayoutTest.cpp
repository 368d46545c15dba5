// The play layout: every scene reference the controller reads is there, the shooter comes to
// rest above y = -10 where the shot path's walls begin, and the walls are where the guide and
// the flight bounce.
#include <gtest/gtest.h>

#include <cmath>

#include "pool/VHPool.h"
#include "puzzle/BubbleGrid.h"
#include "puzzle/PuzzleArea.h"
#include "puzzle/PuzzleLayout.h"
#include "runtime/physics/Physics.h"
#include "runtime/render/Camera.h"
#include "runtime/store/Resources.h"
#include "support/EngineFixture.h"
#include "util/Coordinate.h"

namespace plk::test {
namespace {

class PuzzleLayoutTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedRoots_ = rt::Resources::Roots();
        rt::Resources::SetRoots({});
        VHPool::Reset();
        PuzzleArea::Register();
        parent = rt::GameObject::Create("PlayScene");
        pc = PuzzleLayout::Build(parent);
    }
    void TearDown() override {
        VHPool::Reset();
        rt::Templates::Clear();
        rt::Resources::SetRoots(savedRoots_);
        EngineTest::TearDown();
    }
    // A level of one full row; the intro runs to its end and its tweens settle.
    void LoadOneRowAndFinishTheIntro() {
        level_ = std::make_shared<Data::Level>();
        level_->bubbles.emplace();
        for (int x = 0; x < 11; ++x) level_->bubbles->push_back(std::make_shared<Data::Bubble>(Data::Bubble{x, 0, 0, 0}));
        level_->boardCondition->color = std::vector<int32_t>{0, 1};
        level_->boardCondition->moveCount = 5;
        pc->LoadLevel(level_.get(), false, false);
        for (int i = 0; i < 600 && pc->IsStart; ++i) Frames(1);
        Frames(40);
    }

    rt::Ref<rt::GameObject> parent;
    rt::Ref<PuzzleCtrl> pc;

private:
    std::shared_ptr<Data::Level> level_;
    std::vector<std::string> savedRoots_;
};

TEST_F(PuzzleLayoutTest, EverythingTheControllerReadsIsThere) {
    ASSERT_TRUE(pc);
    EXPECT_TRUE(pc->viewCamera);
    EXPECT_TRUE(pc->grid);
    EXPECT_TRUE(pc->shooterBoard);
    for (const auto& anchor : {pc->currentPosition, pc->nextPosition, pc->thirdPosition, pc->fourthPosition}) {
        ASSERT_TRUE(anchor);
        EXPECT_TRUE(anchor->parent() == pc->shooterBoard) << anchor->name();
    }
    EXPECT_TRUE(pc->dinoSpine);
    EXPECT_TRUE(pc->dropPosition);
    ASSERT_TRUE(pc->playCurtain);
    EXPECT_FALSE(pc->playCurtain->activeInHierarchy()) << "a raised curtain stops the per-frame dispatch";
    EXPECT_TRUE(pc->scoreText);
    EXPECT_TRUE(pc->LevelText);
    EXPECT_TRUE(pc->scoreProgress);
    EXPECT_TRUE(pc->fireComboProgress);
    EXPECT_TRUE(pc->beamComboProgress);
    EXPECT_TRUE(pc->btnCancel);
    EXPECT_TRUE(pc->itemForm);
    ASSERT_EQ(pc->directions.size(), static_cast<size_t>(PuzzleLayout::kGuideDots));
    for (const auto& dot : pc->directions) EXPECT_FALSE(dot->activeSelf());
    // The guide counts the board's scroll from its parent; a board at the scene root has none.
    EXPECT_TRUE(pc->grid->gameObject().parent());
    EXPECT_TRUE(pc->shooterBoard->parent() == pc->grid->gameObject().parent());
    EXPECT_TRUE(pc->gameObject().activeInHierarchy());
    EXPECT_EQ(pc->viewCamera->aspect(), 720.0f / 1280.0f);
}

TEST_F(PuzzleLayoutTest, TheWallsAreTheControllersAndTheBoardFitsTheView) {
    // The controller sets its walls from the board's width at each level load.
    EXPECT_EQ(pc->minX, -5.0f);
    EXPECT_EQ(pc->maxX, 5.0f);
    const float outer = Coordinate::sizeX * static_cast<float>(Coordinate::width) * 0.5f;
    const rt::Rect view = pc->viewCamera->viewRect();
    EXPECT_GE(view.width * 0.5f, outer) << "both outer columns are seen in full";
    // The board's top row and the floor are in view; the floor is under the queue.
    const float boardY = pc->grid->transform().position().y;
    const float camY = pc->viewCamera->transform().position().y;
    EXPECT_LT(boardY + 0.5f, camY + pc->viewCamera->orthographicSize());
    EXPECT_GE(pc->dropPosition->transform().position().y, camY - pc->viewCamera->orthographicSize());
    EXPECT_LT(pc->dropPosition->transform().position().y, pc->fourthPosition->transform().position().y);
}

TEST_F(PuzzleLayoutTest, TheShooterRestsAboveTheShotPathsWallBottom) {
    EXPECT_GE(pc->currentPosition->transform().position().y, -10.0f);
    // After the intro the shooter board is tweened to its resting place: the same height.
    LoadOneRowAndFinishTheIntro();
    ASSERT_FALSE(pc->IsStart);
    EXPECT_GE(pc->currentPosition->transform().position().y, -10.0f);
    EXPECT_LE(pc->currentPosition->transform().position().y, -9.0f);
    ASSERT_TRUE(pc->shooter);
    EXPECT_EQ(pc->shooter->transform().position(), pc->currentPosition->transform().position());
    EXPECT_EQ(pc->minX, -5.0f);
    EXPECT_EQ(pc->maxX, 5.0f);
}

// Shots that hardly rise meet the walls close above the shooter: the guide and the flight must
// bounce at the same points there, which they do only above the flight's wall bottom (y = -10).
TEST_F(PuzzleLayoutTest, TheGuideAndTheFlightBounceAtTheSameWallPoints) {
    LoadOneRowAndFinishTheIntro();
    ASSERT_TRUE(pc->shooter);
    for (float degrees : {10.0f, 14.0f, 25.0f, 155.0f, 166.0f, 170.0f}) {
        SCOPED_TRACE(degrees);
        const float r = degrees / 57.29578f;
        pc->prevShooterDirection = {};
        pc->shooterDirection = {std::cos(r), std::sin(r), 0};
        pc->DirectionMove(pc->shooter);
        ASSERT_GE(pc->bounceSound.size(), 2u);
        std::vector<rt::Vec3> guideWalls;
        for (int k = 0; k < pc->directionCount; ++k) {
            const rt::Vec3 p = pc->directions[static_cast<size_t>(k)]->transform().position();
            if (std::fabs(std::fabs(p.x) - 5.0f) < 1e-4f) guideWalls.push_back(p);
        }
        ASSERT_GE(guideWalls.size(), 2u);
        for (size_t w = 0; w < 2; ++w) {
            const rt::Vec3 wall = pc->movePaths[static_cast<size_t>(pc->bounceSound[w])];
            EXPECT_NEAR(guideWalls[w].x, wall.x, 1e-4f) << w;
            EXPECT_NEAR(guideWalls[w].y, wall.y, 1e-3f) << w;
        }
        pc->DirectionActive(false);
    }
}

// A touch anywhere between the walls above the shooter, even over a bubble, reaches the play area.
TEST_F(PuzzleLayoutTest, TouchesOverTheBoardHitThePlayArea) {
    const rt::Vec3 shooter = pc->currentPosition->transform().position();
    for (rt::Vec3 at :
         {shooter + rt::Vec3{0, 1, 0}, rt::Vec3{-4.9f, 2.5f, 0}, rt::Vec3{4.9f, -3, 0}, rt::Vec3{0, 3.5f, 0}}) {
        const rt::Ray ray = pc->viewCamera->ScreenPointToRay(pc->viewCamera->WorldToScreenPoint(at));
        std::vector<rt::RaycastHit> hits;
        ASSERT_GT(rt::Physics::RaycastAll(ray, hits), 0u) << at.x << "," << at.y;
        EXPECT_EQ(hits.front().gameObject()->tag(), "_PlayTouchArea");
    }
}

}  // namespace
}  // namespace plk::test
