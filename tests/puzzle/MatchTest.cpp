// Matching of a landed shot over small boards: which cells pop, which stay or change, the
// per-turn pop score, the pop wait handed to the turn loop and the score once every pop routine
// has reported.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MatchFixture.h"

namespace plk::test {
namespace {

constexpr int R = 0, G = 1, B = 2, O = 3, P = 4, S = 5;
constexpr int NC = 9;  // a colour value no bubble of these boards shows
constexpr int Duo(int low, int high) { return low + high * 10; }
using BT = BubbleType;

// A cell whose view stays, with the kind and colour it has right after Match.
struct Kept {
    int x, y;
    BT t;
    int c;
};

struct Scenario {
    std::string name;
    std::vector<Cell> board;
    Cell shot;                  // a Beam is fired, not landed: it has no cell
    std::vector<Point> popped;  // cells empty when Match returns; every other cell keeps its view
    std::vector<Kept> kept;
    int popScore;
    std::optional<float> wait;  // none: the callback is not called
    int scoreAtOnce;            // right after Match
    int finalScore;
    int remainAfter = 10;
    std::vector<std::pair<Point, float>> delays = {};  // effect times by the cell a view started in
};

std::ostream& operator<<(std::ostream& os, const Scenario& s) { return os << s.name; }

// Row 0 of seven plain bubbles, no two neighbours alike: something to hang from.
std::vector<Cell> Ceiling(std::vector<Cell> more) {
    std::vector<Cell> out{{0, 0, G}, {1, 0, B}, {2, 0, O}, {3, 0, P}, {4, 0, S}, {5, 0, G}, {6, 0, B}};
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

const std::vector<Scenario> kScenarios = {
    {"OneJoinedPopsNothing", {{0, 0, R}, {5, 0, B}}, {1, 0, R}, {}, {}, 0, std::nullopt, 0, 0},
    {"StraightChainPopsRingByRing",
     {{1, 0, R}, {2, 0, R}, {3, 0, R}, {4, 0, R}},
     {0, 0, R},
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}},
     {},
     50,
     0.16f,
     0,
     50,
     10,
     {{{0, 0}, 0.0f}, {{1, 0}, 0.0f}, {{2, 0}, 0.08f}, {{3, 0}, 0.16f}, {{4, 0}, 0.24f}}},
    {"TwoNeighboursPopAtOnce", {{0, 0, R}, {2, 0, R}, {3, 0, G}}, {1, 0, R}, {{0, 0}, {1, 0}, {2, 0}}, {}, 30, 0.0f, 0, 30},
    {"GroupRunsThroughColouredKindsNotDisabledGhost",
     {{1, 0, R, BT::Chain}, {2, 0, R, BT::Event}, {3, 0, R, BT::Baby}, {4, 0, R, BT::GhostEnable},
      {5, 0, R, BT::GhostDisable}, {6, 0, R}},
     {0, 0, R},
     {{0, 0}, {2, 0}, {3, 0}, {4, 0}},
     // The chain breaks and stays; the disabled ghost blocks and then switches on with the turn.
     {{1, 0, BT::Normal, R}, {5, 0, BT::GhostEnable, R}, {6, 0, BT::Normal, R}},
     590,
     0.16f,
     0,
     590},
    {"MetalBlocksTheGroup",
     {{0, 0, R}, {0, 1, R}, {2, 0, 0, BT::Metal}, {3, 0, R}, {4, 0, R}},
     {1, 0, R},
     {{0, 0}, {0, 1}, {1, 0}},
     {{2, 0, BT::Metal, 0}},
     30,
     0.0f,
     0,
     30},
    {"RedGroupLeavesBlueOfRedBlue", {{0, 0, R}, {1, 0, Duo(R, B)}}, {2, 0, R}, {{0, 0}, {2, 0}}, {{1, 0, BT::Normal, B}}, 30, 0.0f, 0, 30},
    {"IceCracksWithTheGroupsColourAndStopsIt",
     {{0, 0, G}, {1, 0, G}, {3, 0, O, BT::Ice}, {4, 0, G}},
     {2, 0, G},
     {{0, 0}, {1, 0}, {2, 0}},
     {{3, 0, BT::Normal, G}, {4, 0, BT::Normal, G}},
     80,  // the ice was counted when it joined; it scores nothing when it cracks
     0.0f,
     0,
     30},
    {"IceNextToRainbowShotPops", {{0, 0, O, BT::Ice}}, {1, 0, NC, BT::Rainbow}, {{0, 0}, {1, 0}}, {}, 60, 0.0f, 0, 60},
    {"RainbowFloodsBothNeighbourColours",
     {{0, 0, R}, {1, 0, R}, {3, 0, B}, {4, 0, B}, {5, 0, B}, {6, 0, B}},
     {2, 0, NC, BT::Rainbow},
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}},
     {},
     70,
     0.08f,
     0,
     70,
     10,
     {{{3, 0}, 0.0f}, {{5, 0}, 0.08f}, {{6, 0}, 0.16f}}},
    {"RainbowBothColoursOfTargetPopItWhole", {{0, 0, Duo(R, B)}}, {1, 0, NC, BT::Rainbow}, {{0, 0}, {1, 0}}, {}, 20, 0.0f, 0, 20},
    {"RainbowRedFloodOnlyTurnsRedBlueBlue",
     {{0, 0, Duo(R, B)}, {1, 0, R}},
     {2, 0, NC, BT::Rainbow},
     {{1, 0}, {2, 0}},
     {{0, 0, BT::Normal, B}},
     30,
     0.0f,
     0,
     30},
    // Two neighbours flood one after the other; the later (blue) flood decides what it loses.
    {"RainbowRedAndBlueFloodsFromTwoSides",
     {{1, 0, R}, {1, 1, B}, {0, 1, Duo(R, B)}},
     {2, 0, NC, BT::Rainbow},
     {{1, 0}, {1, 1}, {2, 0}},
     {{0, 1, BT::Normal, R}},
     40,
     0.0f,
     0,
     40},
    {"LightningTakesItsRow",
     Ceiling({{0, 1, P}, {1, 1, S, BT::Chain}, {2, 1, 1, BT::Wood}, {3, 1, 0, BT::Metal}, {4, 1, 0, BT::Spike},
              {6, 1, B, BT::Ice}, {7, 1, Duo(G, O)}, {0, 2, R}}),
     {5, 1, NC, BT::Lightning},
     {{0, 1}, {5, 1}, {6, 1}, {7, 1}},
     // A special in its own area fires whatever it touches, so the spike does not swallow it.
     {{1, 1, BT::Normal, S}, {2, 1, BT::Wood, 0}, {3, 1, BT::Metal, 0}, {4, 1, BT::Spike, 0}},
     100,
     0.0f,
     10,
     100},
    {"FireReachedByLightningPopsTwoRings",
     Ceiling({{1, 1, NC, BT::Fire}}),
     {5, 1, NC, BT::Lightning},
     {{5, 1}, {1, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}},
     {},
     60,
     0.0f,
     0,
     60,
     10,
     {{{1, 1}, 0.0f}, {{0, 0}, 0.0f}, {{3, 0}, 0.0f}}},
    // Two rings overlap: what both fires reach pops once and is counted once.
    {"TwoFiresReachedByLightningOverlap",
     Ceiling({{1, 1, NC, BT::Fire}, {3, 1, NC, BT::Fire}}),
     {6, 1, NC, BT::Lightning},
     {{6, 1}, {1, 1}, {3, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}},
     {},
     90,
     0.0f,
     0,
     90},
    {"MagicReachedByLightningPopsItsRingLater",
     Ceiling({{1, 1, NC, BT::Magic}}),
     {5, 1, NC, BT::Lightning},
     {{5, 1}, {1, 1}, {1, 0}, {2, 0}},
     {},
     40,
     0.0f,
     0,
     40,
     10,
     {{{1, 0}, 0.1f}, {{2, 0}, 0.1f}}},
    {"MagicTouchedByShotPopsFirstAndTakesTheShot",
     {{1, 0, G}, {2, 0, B}, {3, 0, O}, {4, 0, P}, {2, 1, NC, BT::Magic}},
     {1, 1, R},
     {{2, 1}, {1, 1}, {2, 0}, {3, 0}},
     {},
     30,  // the touched magic itself is not counted in the pop score
     0.0f,
     0,
     40,
     10,
     {{{1, 1}, 0.0f}, {{2, 0}, 0.0f}, {{3, 0}, 0.0f}}},
    {"BeamTakesTheCellsAlongItsLine",
     {{2, 0, G}, {3, 0, B}, {4, 0, O}, {2, 1, P}, {3, 1, 0, BT::Metal}, {5, 1, S}},
     {0, -5, NC, BT::Beam},
     {{3, 0}, {2, 1}},
     {{3, 1, BT::Metal, 0}},
     30,
     0.0f,
     0,
     30},
    {"TouchedCloudPopsWithoutPopScore", {{3, 0, G}, {4, 0, B}, {4, 1, 0, BT::Cloud}}, {3, 1, R}, {{4, 1}}, {}, 0, 0.0f, 0, 50},
    {"WoodLosesStrengthAndShotBreaks",
     {{1, 0, G}, {2, 0, 2, BT::Wood}},
     {1, 1, R},
     {{1, 1}},
     {{2, 0, BT::Wood, 1}},
     0,
     0.0f,
     10,
     10},
    {"WoodWithoutStrengthBreaks", {{1, 0, G}, {2, 0, 0, BT::Wood}}, {1, 1, R}, {{1, 1}, {2, 0}}, {}, 0, 0.0f, 0, 10},
    {"SpikeSwallowsShot", {{1, 0, G}, {2, 0, 0, BT::Spike}}, {1, 1, R}, {{1, 1}}, {}, 0, std::nullopt, 0, 0},
    {"ArmedSwitchSpikeSwallowsShot", {{1, 0, G}, {2, 0, 0, BT::SpikeEnable}}, {1, 1, R}, {{1, 1}}, {}, 0, std::nullopt, 0, 0},
    {"DisarmedSwitchSpikeLeavesShot", {{1, 0, G}, {2, 0, 0, BT::SpikeDisable}}, {1, 1, R}, {}, {}, 0, std::nullopt, 0, 0},
    {"GroupedShotIsNotSwallowed",
     {{0, 1, R}, {1, 0, R}, {2, 0, 0, BT::Spike}},
     {1, 1, R},
     {{0, 1}, {1, 0}, {1, 1}},
     {},
     30,
     0.0f,
     0,
     30},
    {"PlusInGroupGivesTwoMoves", {{0, 0, R, BT::Plus}, {1, 0, R}}, {2, 0, R}, {{0, 0}, {1, 0}, {2, 0}}, {}, 30, 0.0f, 0, 30, 12},
    {"MinusInGroupTakesTwoMoves", {{0, 0, R, BT::Minus}, {1, 0, R}}, {2, 0, R}, {{0, 0}, {1, 0}, {2, 0}}, {}, 30, 0.0f, 0, 30, 8},
    {"PlusAndMinusCancel", {{0, 0, R, BT::Plus}, {1, 0, R, BT::Minus}}, {2, 0, R}, {{0, 0}, {1, 0}, {2, 0}}, {}, 30, 0.0f, 0, 30, 10},
    {"PaintPopsWithItsGroup", {{0, 0, R, BT::Paint}, {1, 0, R}, {0, 1, B}}, {2, 0, R}, {{0, 0}, {1, 0}, {2, 0}}, {}, 30, 0.0f, 0, 30},
};

class MatchScenario : public MatchTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(MatchScenario, PopsKeepsAndScores) {
    const Scenario& s = GetParam();
    Build(s.board);
    std::vector<Cell> cells = s.board;
    if (s.shot.t == BT::Beam) {
        // Fired from the current slot straight up through the centre of column 3.
        auto beam = VHPool::GetItem<BubbleHandler>(BubbleHandler::POOL_NAME);
        ASSERT_TRUE(beam);
        beam->SetData(std::make_shared<Data::Bubble>(Data::Bubble{s.shot.x, s.shot.y, s.shot.c, ToInt(BT::Beam)}));
        auto slot = rt::GameObject::Create("currentPosition");
        slot->transform().SetPosition(Coordinate::PuzzleToWorld(3, 12));
        ctrl->currentPosition = slot;
        ctrl->shooterDirection = {0, 1, 0};
        ctrl->moveShooter = beam;
    } else {
        Land(s.shot);
        cells.push_back(s.shot);
        views.push_back(ctrl->moveShooter);
    }

    const std::optional<float> wait = RunMatch();

    for (size_t i = 0; i < cells.size(); ++i) {
        const Point at(cells[i].x, cells[i].y);
        if (at.y < 0) continue;
        SCOPED_TRACE("cell " + at.ToString());
        const bool popped = std::find(s.popped.begin(), s.popped.end(), at) != s.popped.end();
        if (popped) {
            EXPECT_FALSE(board->Get(at));
        } else {
            EXPECT_TRUE(board->Get(at) == views[i]);
        }
    }
    for (const Kept& k : s.kept) {
        SCOPED_TRACE("kept " + Point(k.x, k.y).ToString());
        auto v = board->Get(k.x, k.y);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->t(), ToInt(k.t));
        EXPECT_EQ(v->c(), k.c);
    }
    for (const auto& [at, delay] : s.delays) {
        SCOPED_TRACE("delay " + at.ToString());
        for (size_t i = 0; i < cells.size(); ++i)
            if (Point(cells[i].x, cells[i].y) == at) {
                EXPECT_FLOAT_EQ(views[i]->effectTime, delay);
            }
    }
    EXPECT_EQ(ctrl->scoreInfo->popScore, s.popScore);
    ASSERT_EQ(wait.has_value(), s.wait.has_value());
    if (wait) {
        EXPECT_FLOAT_EQ(*wait, *s.wait);
    }
    EXPECT_EQ(ctrl->remainCount, s.remainAfter);
    EXPECT_EQ(Score(), s.scoreAtOnce);

    Settle();
    EXPECT_EQ(Score(), s.finalScore);
    // Every counted view has reported or left the list at once.
    EXPECT_TRUE(ctrl->scoreInfo->matchBubbles.empty());
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

INSTANTIATE_TEST_SUITE_P(Boards, MatchScenario, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

// --- the area operations on their own ------------------------------------------------------

TEST_F(MatchTest, IsMatchableNeedsThreeOfTheShotsColour) {
    struct Case {
        const char* name;
        std::vector<Cell> board;
        bool matchable;
    };
    const std::vector<Case> cases = {
        {"alone", {}, false},
        {"one", {{0, 0, R}}, false},
        {"two in a line", {{0, 0, R}, {0, 1, R}}, true},
        {"second colour of a red-blue counts", {{0, 0, Duo(R, B)}, {0, 1, R}}, true},
        {"ice does not count", {{0, 0, R, BT::Ice}, {0, 1, R}}, false},
        {"disabled ghost does not count", {{0, 0, R, BT::GhostDisable}, {0, 1, R}}, false},
        {"other colour", {{0, 0, G}, {0, 1, G}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board->Init();
        Build(c.board);
        auto shot = Put(1, 0, R);
        EXPECT_EQ(ctrl->IsMatchable(shot), c.matchable);
    }
}

TEST_F(MatchTest, RainbowPreviewChangesNoStateAndLeavesIceOut) {
    Build({{1, 0, Duo(R, B)}, {2, 0, R}, {0, 0, O, BT::Ice}});
    auto target = board->Get(1, 0);
    auto red = board->Get(2, 0);
    auto ice = board->Get(0, 0);
    red->state = BubbleState::Link;  // anything but what the real flood would write

    const PuzzleCtrl::Steps preview = ctrl->GetColorTypeStepMatchBubbles(false, target, 0.5f);
    ASSERT_EQ(preview.size(), 1u);
    EXPECT_EQ(Cells(preview[0]), (std::vector<Point>{{1, 0}, {2, 0}}));
    EXPECT_EQ(red->state, BubbleState::Link);
    EXPECT_EQ(target->matchedColor, -1);
    EXPECT_EQ(ice->c(), O);
    EXPECT_FLOAT_EQ(red->effectTime, 0.5f);

    const PuzzleCtrl::Steps real = ctrl->GetColorTypeStepMatchBubbles(true, target, 0.0f);
    ASSERT_EQ(real.size(), 1u);
    // Blue first (high colour) reaches the target alone, red then reaches it again with its
    // neighbour: popped whole; the ice next to it cracks into the target's own value.
    EXPECT_EQ(Cells(real[0]), (std::vector<Point>{{1, 0}, {0, 0}, {2, 0}}));
    EXPECT_EQ(target->state, BubbleState::Match);
    EXPECT_EQ(target->matchedColor, R);
    EXPECT_EQ(red->state, BubbleState::Stay);
    EXPECT_EQ(ice->c(), Duo(R, B));
}

TEST_F(MatchTest, BeamAreaOnTheAimLineOnly) {
    Build({{3, 0, G}, {2, 0, B}, {2, 1, O}, {3, 1, P}, {3, 2, S}, {1, 2, G}});
    auto slot = rt::GameObject::Create("currentPosition");
    slot->transform().SetPosition(Coordinate::PuzzleToWorld(3, 12));
    ctrl->currentPosition = slot;
    ctrl->shooterDirection = {0, 1, 0};
    // Board order; the dead-centre bubbles (distance 0) are hit.
    EXPECT_EQ(ctrl->GetBeamArea(), (std::vector<Point>{{3, 0}, {2, 1}, {3, 1}, {3, 2}}));
    ctrl->shooterDirection = {0, 0, 0};
    EXPECT_TRUE(ctrl->GetBeamArea().empty());
    ctrl->currentPosition = {};
    ctrl->shooterDirection = {0, 1, 0};
    EXPECT_TRUE(ctrl->GetBeamArea().empty());
}

TEST_F(MatchTest, SortingByEffectTimeIsStableAndEmptiesTheInput) {
    const std::vector<float> times{0.16f, 0.0f, 0.08f, 0.0f, -0.1f, 0.08f, 0.0f};
    PuzzleCtrl::Views list;
    for (size_t i = 0; i < times.size(); ++i) {
        auto v = Put(static_cast<int>(i), 0, R);
        v->effectTime = times[i];
        list.push_back(v);
    }
    const PuzzleCtrl::Views input = list;
    const PuzzleCtrl::Views sorted = PuzzleCtrl::SortingByEffectTime(list);
    EXPECT_TRUE(list.empty());
    const std::vector<size_t> order{4, 1, 3, 6, 2, 5, 0};
    ASSERT_EQ(sorted.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_TRUE(sorted[i] == input[order[i]]) << "position " << i;
}

TEST_F(MatchTest, GetMatchBubbleIsTheFlatColourGroup) {
    Build({{0, 0, R}, {1, 0, R}, {2, 0, Duo(R, B)}, {3, 0, R, BT::Ice}, {0, 1, G}, {1, 1, R}});
    EXPECT_EQ(Cells(ctrl->GetMatchBubble(board->Get(0, 0), R)), (std::vector<Point>{{0, 0}, {1, 0}, {2, 0}, {1, 1}}));
}

TEST_F(MatchTest, NoShotLogsAndDoesNothing) {
    Build({{0, 0, R}, {1, 0, R}, {2, 0, R}});
    ctrl->moveShooter = {};
    EXPECT_FALSE(RunMatch().has_value());
    EXPECT_EQ(errors, (std::vector<std::string>{"moveShooter == null@@@@@@@@@@@@@@@@@@"}));
    EXPECT_TRUE(board->Get(0, 0));
}

TEST_F(MatchTest, TurnsDropListAndMorphColoursAreSetInTheLandingFrame) {
    // The group's pops cut the hanging bubble loose in the same frame.
    Build({{0, 0, R}, {1, 0, R}, {1, 1, G}, {5, 0, 0, BT::Morph}, {6, 0, 0, BT::GhostEnable}});
    auto level = std::make_unique<Data::Level>();
    level->boardCondition->color = std::vector<int32_t>{P};
    ctrl->currentLevel = level.get();
    Land({2, 0, R});
    ctrl->matchPump->dropBubbles = {views[0]};
    RunMatch();
    EXPECT_EQ(Cells(ctrl->matchPump->dropBubbles), (std::vector<Point>{{1, 1}}));
    EXPECT_EQ(board->Get(5, 0)->c(), P);
    EXPECT_EQ(board->Get(6, 0)->kind(), BT::GhostDisable);
    ctrl->currentLevel = nullptr;
}

}  // namespace
}  // namespace plk::test
