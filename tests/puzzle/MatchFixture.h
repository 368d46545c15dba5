#pragma once
// A level controller over a small hand-built board: the landed shot is a view in its cell, set
// as moveShooter; the quest hook is back at its defaults after every test.
#include <optional>
#include <string>
#include <vector>

#include "PuzzleBoardFixture.h"
#include "puzzle/QuestHook.h"
#include "puzzle/ScorePopups.h"
#include "runtime/kernel/Log.h"

namespace plk::test {

// One cell of a hand-built board.
struct Cell {
    int x = 0, y = 0, c = 0;
    BubbleType t = BubbleType::Normal;
};

class MatchTest : public PuzzleBoardTest {
protected:
    void SetUp() override {
        PuzzleBoardTest::SetUp();
        QuestHook::Reset();
        const std::string scoreKey = VHPool::Lower(BubbleScoreHandler::POOL_NAME);
        if (!rt::Templates::Has(scoreKey))
            rt::Templates::Register(scoreKey, [] {
                auto go = rt::GameObject::Create(BubbleScoreHandler::POOL_NAME);
                go->AddComponent<BubbleScoreHandler>();
                return go;
            });
        auto go = rt::GameObject::Create("ctrl");
        ctrl = go->AddComponent<PuzzleCtrl>();
        ctrl->grid = board;
        ctrl->random.Seed(11);
        ctrl->remainCount = 10;
        // The queue refill at the end of a match draws from the level's colours once the board
        // has none left.
        level_ = std::make_shared<Data::Level>();
        level_->boardCondition->color = {0, 1, 2, 3, 4, 5};
        ctrl->currentLevel = level_.get();
        logSink_ = rt::Log::AddSink([this](const rt::LogLine& l) {
            if (l.level == rt::LogLevel::Warning) warnings.push_back(l.text);
            if (l.level == rt::LogLevel::Error) errors.push_back(l.text);
        });
    }
    void TearDown() override {
        rt::Log::RemoveSink(logSink_);
        QuestHook::Reset();
        PuzzleBoardTest::TearDown();
    }

    void Build(const std::vector<Cell>& cells) {
        for (const Cell& c : cells) views.push_back(Put(c.x, c.y, c.c, c.t));
    }
    // The landed shot: in its cell, as the controller's moveShooter.
    BubbleGrid::View Land(const Cell& c) {
        BubbleGrid::View v = Put(c.x, c.y, c.c, c.t);
        ctrl->moveShooter = v;
        return v;
    }
    // Runs Match; the pop wait, or none when the callback was not called.
    std::optional<float> RunMatch() {
        std::optional<float> wait;
        int calls = 0;
        ctrl->Match([&](float t) {
            wait = t;
            ++calls;
        });
        EXPECT_LE(calls, 1);
        return wait;
    }
    // Long enough for every pop, crack, chain and cloud routine to report.
    static void Settle() { Frames(120); }
    int Score() const { return ctrl->scoreInfo->score; }

    rt::Ref<PuzzleCtrl> ctrl;
    std::vector<BubbleGrid::View> views;  // in the order of Build
    std::vector<std::string> warnings, errors;

private:
    std::shared_ptr<Data::Level> level_;
    int logSink_ = 0;
};

}  // namespace plk::test
