// A shipped level played start to finish through the play layout with scripted touches, and
// single turns of hand-built levels traced frame by frame: one that pops, one that drops, one
// whose pop leaves a cloud without a hold.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LevelPlayer.h"
#include "data/DataContainer.h"
#include "data/DataSetLoader.h"
#include "pool/VHPool.h"
#include "puzzle/PuzzleArea.h"
#include "runtime/input/Input.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/TextMesh.h"
#include "runtime/store/Resources.h"
#include "runtime/time/Time.h"
#include "support/EngineFixture.h"

namespace plk::test {
namespace {

class PlayLevelTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedRoots_ = rt::Resources::Roots();
        rt::Resources::SetRoots(
            {std::string(PLK_TEST_BINARY_DIR) + "/resources", std::string(PLK_TEST_SOURCE_DIR) + "/resources"});
        VHPool::Reset();
        rt::Input::Reset();
        PuzzleArea::Register();
        logSink_ = rt::Log::AddSink([this](const rt::LogLine& l) {
            if (l.level == rt::LogLevel::Error) errors.push_back(l.text);
        });
        player.Build();
        player.pc->random.Seed(5);
        player.pc->grid->random = Vornhale::MSRandom(9);
        errors.clear();  // the scene change's own complaints (no wallet here)
    }
    void TearDown() override {
        rt::Log::RemoveSink(logSink_);
        Scene::Reset();
        DataContainer::SetData(nullptr);
        DataContainer::SetPostfix("");
        DataSetLoader::OnMergeLevels.Clear();
        VHPool::Reset();
        rt::Templates::Clear();
        rt::Input::Reset();
        rt::Time::SetTimeScale(1);
        rt::Resources::SetRoots(savedRoots_);
        EngineTest::TearDown();
    }

    // The tree an install of data set A plays: the set's levels merged into the master.
    static std::shared_ptr<Data::Level> ShippedLevel(size_t package, size_t index) {
        DataSetLoader::OnMergeLevels.Add(
            [](const std::shared_ptr<Data::Root>& s, const std::shared_ptr<Data::Root>& m) {
                DataSetLoader::MergeLevels(s, m);
            });
        if (!DataSetLoader::LoadInternal("pavokA")) return nullptr;
        auto root = DataContainer::Data();
        if (!root || !root->packages || root->packages->size() <= package) return nullptr;
        auto& levels = (*root->packages)[package]->levels;
        return levels && levels->size() > index ? (*levels)[index] : nullptr;
    }

    std::shared_ptr<Data::Level> MakeLevel(std::vector<Data::Bubble> bubbles, std::vector<int32_t> colors,
                                           std::vector<int32_t> startColors, int32_t moves = 10) {
        auto level = std::make_shared<Data::Level>();
        level->levelNumber = 4;
        level->bubbles.emplace();
        for (const Data::Bubble& b : bubbles) level->bubbles->push_back(std::make_shared<Data::Bubble>(b));
        level->boardCondition->color = std::move(colors);
        level->boardCondition->startColor = std::move(startColors);
        level->boardCondition->moveCount = moves;
        level->boardCondition->starScore = std::vector<int32_t>{100, 200, 300};
        made_.push_back(level);
        return level;
    }

    using Phase = std::pair<PUMP_STATE, int>;

    LevelPlayer player;
    std::vector<std::string> errors;

private:
    std::vector<std::string> savedRoots_;
    std::vector<std::shared_ptr<Data::Level>> made_;
    int logSink_ = 0;
};

constexpr PUMP_STATE IDLE = PUMP_STATE::IDLE, MATCH = PUMP_STATE::MATCH, CLOUD = PUMP_STATE::CLOUD,
                     SPIKE = PUMP_STATE::SPIKE, END = PUMP_STATE::END;

// Shipped levels of data set A: the first of a package (a player aiming for the largest group
// clears it), and later ones with special bubbles, move bubbles and a board deep enough to scroll.
struct Shipped {
    size_t package, index;
    bool mustClear;
    int32_t moves = 0;  // above 0: the level is given only these moves (it then fails)
};

class ShippedLevelTest : public PlayLevelTest, public ::testing::WithParamInterface<Shipped> {};

TEST_P(ShippedLevelTest, IsPlayedToItsEnd) {
    const Shipped& param = GetParam();
    auto level = ShippedLevel(param.package, param.index);
    ASSERT_TRUE(level);
    if (param.moves > 0) level->boardCondition->moveCount = param.moves;
    const int32_t moves = level->boardCondition->moveCount;
    ASSERT_GT(moves, 0);
    bool moveBubbles = false;
    for (const auto& b : *level->bubbles)
        moveBubbles = moveBubbles || b->t == ToInt(BubbleType::Plus) || b->t == ToInt(BubbleType::Minus);

    const LevelPlayer::Result r = player.Play(level.get());
    ASSERT_TRUE(r.ended) << "after " << r.frames << " frames, " << r.turns << " turns";
    const auto& ev = player.events;
    const PuzzleCtrl& pc = *player.pc;
    EXPECT_EQ(r.refused, 0) << "every release at rest fires";
    EXPECT_EQ(ev.ready, 1);
    EXPECT_EQ(ev.clears + ev.fails, 1);
    if (param.mustClear) {
        EXPECT_EQ(ev.clears, 1);
    }
    if (param.moves > 0) {
        EXPECT_EQ(ev.fails, 1) << "too few moves to clear";
        EXPECT_EQ(r.turns, param.moves);
    }
    EXPECT_EQ(pc.State(), ev.clears ? GAMESTATE::FINAL : GAMESTATE::OVER);

    // One report of the moves left per shot, counting down from the level's moves (a move
    // bubble adds reports of its own).
    if (!moveBubbles) {
        ASSERT_EQ(ev.remain.size(), static_cast<size_t>(r.turns));
        for (size_t i = 0; i < ev.remain.size(); ++i) EXPECT_EQ(ev.remain[i], moves - static_cast<int32_t>(i) - 1) << i;
    } else {
        EXPECT_GE(ev.remain.size(), static_cast<size_t>(r.turns));
    }
    EXPECT_EQ(ev.moveLeft, ev.remain);
    EXPECT_EQ(pc.MoveCount(), r.turns);
    if (ev.fails) {
        EXPECT_EQ(ev.remain.back(), 0) << "a fail comes only after the last move";
    }

    EXPECT_GT(pc.scoreInfo->score, 0);
    if (ev.clears) {
        EXPECT_EQ(ev.clearScore, pc.scoreInfo->score);
        EXPECT_EQ(pc.remainCount, 0) << "the bonus spends every move left";
    }
    EXPECT_EQ(pc.scoreText->text(), PuzzleCtrl::FormatScore(pc.scoreInfo->score));
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Everything the turns took from the pool was given back but the board's and the queue's.
    Frames(120);
    EXPECT_EQ(VHPool::GetUsingItems(BubbleHandler::POOL_NAME).size(),
              pc.grid->GetRemainBubbles().size() + (pc.shooter ? 1 : 0) + (pc.nextShooter ? 1 : 0) +
                  (pc.thirdShooter ? 1 : 0) + (pc.fourthShooter ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(DataSetA, ShippedLevelTest,
                         ::testing::Values(Shipped{0, 0, true}, Shipped{0, 18, false}, Shipped{2, 6, false},
                                           Shipped{4, 0, false}, Shipped{4, 12, false}, Shipped{4, 18, false},
                                           Shipped{4, 18, false, 3}),
                         [](const ::testing::TestParamInfo<Shipped>& i) {
                             return "A" + std::to_string(i.param.package + 1) + "_" + std::to_string(i.param.index) +
                                    (i.param.moves > 0 ? "_" + std::to_string(i.param.moves) + "moves" : "");
                         });

// Row 0 of colour 2 with colour 1 at x = 3 to 6: the first shot (colour 1) joins them and pops
// the five, ring by ring (three rings or more: the pop has a wait); "drops" adds a colour-2 bubble under them (it falls), "cloud" a cloud floating alone
// (held by nothing, it evaporates at the turn's end; a cloud next to a pop pops with it, and a
// cloud holds what hangs from it, so a lone one is the turn that waits for a cloud).
struct TurnCase {
    const char* name;
    std::vector<Data::Bubble> extra;
    bool drops, cloud;
};

TEST_F(PlayLevelTest, ATurnThatPopsDropsOrFreesACloudPassesTheLoopInItsFrames) {
    const std::vector<TurnCase> cases = {
        {"pops", {}, false, false},
        {"drops", {{4, 1, 2, 0}}, true, false},
        {"cloud", {{1, 4, 0, ToInt(BubbleType::Cloud)}}, false, true},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Data::Bubble> board;
        for (int x = 0; x < 11; ++x) board.push_back({x, 0, (x >= 3 && x <= 6) ? 1 : 2, 0});
        for (const Data::Bubble& b : c.extra) board.push_back(b);
        auto level = MakeLevel(board, {1, 2}, {1, 1, 1});
        ASSERT_TRUE(player.Start(level.get()));
        ASSERT_EQ(player.pc->shooter->c(), 1);
        const int before = player.screen->tutorials;
        float popTime = -1;
        std::vector<Phase> runs;
        player.afterFrame = [&] {
            PuzzleCtrl& pc = *player.pc;
            const PUMP_STATE s = pc.Pump()->State();
            if (s == MATCH && pc.matchPump->isWait && popTime < 0) popTime = pc.matchPump->returnPopTime;
            if (runs.empty() || runs.back().first != s) runs.push_back({s, 0});
            ++runs.back().second;
        };
        ASSERT_TRUE(player.PlayTurn());
        player.afterFrame = {};
        EXPECT_EQ(player.pc->grid->GetBubbles(BubbleType::Normal).size(), 7u)
            << "the four of colour 1 and the shot popped (and what hung from them fell)";
        std::vector<PUMP_STATE> states;
        for (const Phase& p : runs) states.push_back(p.first);
        // The flight and landing take frames at IDLE, then the loop's states in order.
        EXPECT_EQ(states, (std::vector<PUMP_STATE>{IDLE, MATCH, CLOUD, SPIKE, END, IDLE}));
        ASSERT_EQ(runs.size(), 6u);
        // MATCH waits out the pop time the pop reported (a frame to start, a frame to go on);
        // CLOUD the half second of an evaporating cloud, else a frame's worth.
        ASSERT_GT(popTime, 0.0f) << "the pop reported its wait";
        EXPECT_NEAR(runs[1].second, 2 + popTime * 60.0f, 1.01f);
        EXPECT_NEAR(runs[2].second, c.cloud ? 33 : 3, c.cloud ? 1 : 0) << "CLOUD";
        EXPECT_EQ(runs[3].second, 1);
        // END waits for its board scroll: 0.1 s and a frame to decide.
        EXPECT_EQ(runs[4].second, 8);
        EXPECT_EQ(player.pc->grid->GetBubbles(BubbleType::Cloud).empty(), true);
        EXPECT_EQ(player.screen->tutorials - before, c.drops ? 1 : 0) << "only a drop goes through the screen";
        EXPECT_EQ(player.pc->shooterState, ShooterState::Stay);
        EXPECT_EQ(player.pc->State(), GAMESTATE::PLAY);
        EXPECT_EQ(player.pc->remainCount, 9);
        EXPECT_TRUE(errors.empty()) << errors.front();
        errors.clear();
    }
}

}  // namespace
}  // namespace plk::test
