#pragma once
// A level controller on a small play scene (board, shooter board with its four anchors, mascot,
// texts), with hand-built levels. The pooled "Bubble" view is registered and no resources are
// read, so every level is the few bubbles a test gives it.
#include <memory>
#include <string>
#include <vector>

#include "data/DataContainer.h"
#include "data/Level.h"
#include "pool/VHPool.h"
#include "puzzle/BubbleGrid.h"
#include "puzzle/BubbleProgress.h"
#include "puzzle/PuzzleArea.h"
#include "puzzle/PuzzleCtrl.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/TextMesh.h"
#include "runtime/store/Resources.h"
#include "runtime/time/Time.h"
#include "support/EngineFixture.h"
#include "util/Coordinate.h"

namespace plk::test {

class LevelFlowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedRoots_ = rt::Resources::Roots();
        rt::Resources::SetRoots({});
        VHPool::Reset();
        PuzzleArea::Register();
        // No colour help unless a test asks for it: the queue then draws from the board.
        DataContainer::SetPostfix("pavokA");
        logSink_ = rt::Log::AddSink([this](const rt::LogLine& line) { logs.push_back(line.text); });

        root = rt::GameObject::Create("PlayRoot");
        auto boardGo = rt::GameObject::Create("board");
        boardGo->SetParent(root, false);
        shooterBoardGo = rt::GameObject::Create("shooterBoard");
        shooterBoardGo->SetParent(root, false);
        shooterBoardGo->transform().SetLocalPosition({0, -14.1f * Coordinate::sizeY, 0});
        auto anchor = [&](const char* name, rt::Vec3 at) {
            auto go = rt::GameObject::Create(name);
            go->SetParent(shooterBoardGo, false);
            go->transform().SetLocalPosition(at);
            return go;
        };
        dino = rt::GameObject::Create("dino");
        dino->SetParent(root, false);

        auto ctrlGo = rt::GameObject::Create("PuzzleCtrl");
        ctrlGo->SetParent(root, false);
        pc = ctrlGo->AddComponent<PuzzleCtrl>();
        pc->grid = boardGo->AddComponent<BubbleGrid>();
        pc->grid->random = Vornhale::MSRandom(7);
        pc->shooterBoard = shooterBoardGo;
        pc->currentPosition = anchor("currentPosition", {0, 0, 0});
        pc->nextPosition = anchor("nextPosition", {-2, -0.5f, 0});
        pc->thirdPosition = anchor("thirdPosition", {-3, -0.7f, 0});
        pc->fourthPosition = anchor("fourthPosition", {-4, -0.9f, 0});
        pc->dinoSpine = dino;
        pc->LevelText = rt::GameObject::Create("LevelText")->AddComponent<rt::TextMesh>();
        pc->scoreText = rt::GameObject::Create("ScoreText")->AddComponent<rt::TextMesh>();
        pc->scoreProgress = rt::GameObject::Create("ScoreProgress")->AddComponent<BubbleProgress>();
        pc->btnCancel = rt::GameObject::Create("btnCancel");
        pc->itemForm = rt::GameObject::Create("itemForm");
        pc->random.Seed(11);
    }
    void TearDown() override {
        rt::Log::RemoveSink(logSink_);
        DataContainer::SetPostfix("");
        DataContainer::SetData(nullptr);
        VHPool::Reset();
        rt::Templates::Clear();
        rt::Resources::SetRoots(savedRoots_);
        EngineTest::TearDown();
    }

    // A level with the given bubbles (x, y, colour, kind), colours and moves.
    std::shared_ptr<Data::Level> MakeLevel(std::vector<Data::Bubble> bubbles, int32_t moves = 20,
                                           std::vector<int32_t> colors = {0, 1, 2}, int32_t levelNumber = 4) {
        auto level = std::make_shared<Data::Level>();
        level->levelNumber = levelNumber;
        level->bubbles.emplace();
        for (const Data::Bubble& b : bubbles) level->bubbles->push_back(std::make_shared<Data::Bubble>(b));
        level->boardCondition->color = std::move(colors);
        level->boardCondition->moveCount = moves;
        level->boardCondition->starScore = std::vector<int32_t>{100, 200, 300};
        levels.push_back(level);
        return level;
    }
    // A row of plain bubbles of one colour across row y.
    static std::vector<Data::Bubble> Row(int32_t y, int32_t color, int32_t kind = 0) {
        std::vector<Data::Bubble> out;
        for (int32_t x = 0; x < Coordinate::RowWidth(y); ++x) out.push_back({x, y, color, kind});
        return out;
    }
    // Loads the level and runs the intro to its end (its tweens run on half a second after the
    // ready), then starts the game.
    void LoadAndStart(const std::shared_ptr<Data::Level>& level) {
        pc->LoadLevel(level.get(), false, false);
        for (int i = 0; i < 600 && pc->IsStart; ++i) Frames(1);
        Frames(31);
        pc->shooterState = ShooterState::Stay;  // the play screen's part at the ready
        pc->GameStart();
    }
    // Runs frames until the predicate holds (at most `limit`); the number run.
    template <class P>
    int FramesUntil(P&& done, int limit = 1200) {
        int n = 0;
        while (!done() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }
    int CountLogs(const std::string& text) const {
        int n = 0;
        for (const std::string& l : logs)
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }
    static size_t BubblesInUse() { return VHPool::GetUsingItems(BubbleHandler::POOL_NAME).size(); }

    rt::Ref<rt::GameObject> root, shooterBoardGo, dino;
    rt::Ref<PuzzleCtrl> pc;
    std::vector<std::shared_ptr<Data::Level>> levels;
    std::vector<std::string> logs;

private:
    std::vector<std::string> savedRoots_;
    int logSink_ = 0;
};

}  // namespace plk::test
