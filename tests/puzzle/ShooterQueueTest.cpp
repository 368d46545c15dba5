// The shooter queue: the colour help's gates and its open-edge colours, the colour choice of a
// refill with its history rules, recolouring, the slots moving up, and the swap.
#include <algorithm>
#include <set>

#include "data/Root.h"
#include "puzzle/LevelFlowFixture.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/store/Store.h"

namespace plk::test {
namespace {

// The tests drive the controller pc directly and read its four queue slots: shooter, nextShooter,
// thirdShooter and fourthShooter. An empty third or fourth slot is a null view, which is the usual
// state unless a test fills it.
class ShooterQueueTest : public LevelFlowTest {
protected:
    // Selects a data set and a current level for the help's gates.
    void Gate(const std::string& dataSet, int32_t streak, int32_t levelNumber, bool cleared) {
        // The help reads its conditions from three places: the data set postfix, the current
        // level's number and clear record, and the stored streak. All are set together so that
        // nothing from an earlier case remains. The level number counts from 0, so 49 is shown as
        // level 50.
        DataContainer::SetPostfix(dataSet);
        auto root = std::make_shared<Data::Root>();
        root->currentLevel = std::make_shared<Data::Level>();
        root->currentLevel->levelNumber = levelNumber;
        root->currentLevel->record().isClear = cleared;
        DataContainer::SetData(root);
        rt::Store::SetInt("VICTORY_COUNT", streak);
    }
    // The help always applies, without a draw (the first fifty levels of "pavokB").
    void HelpAlways() { Gate("pavokB", 0, 0, false); }

    // Init comes before the bubbles because some tests build several boards in turn on the same
    // grid.
    void Build(const std::vector<Data::Bubble>& bubbles) {
        pc->grid->Init();
        for (const Data::Bubble& b : bubbles) pc->grid->Create(b, {0, 1, 2, 3, 4, 5});
    }
    // The position in the list is the column: {3, 3, 1} puts colours 3, 3 and 1 at x 0, 1 and 2.
    // All bubbles get kind 0.
    static std::vector<Data::Bubble> Colours(int32_t y, std::vector<int32_t> colors) {
        std::vector<Data::Bubble> out;
        for (size_t x = 0; x < colors.size(); ++x) out.push_back({static_cast<int32_t>(x), y, colors[x], 0});
        return out;
    }
    // Leaves the order of the offered colours open. Duplicates stay in, so a colour offered twice
    // fails the comparison.
    static std::vector<int32_t> Sorted(std::vector<int32_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    // Builds a queue bubble in the shooter board without putting it in the queue; the caller
    // assigns it to a slot.
    PuzzleCtrl::View Slot(int32_t color, BubbleType kind = BubbleType::Normal) {
        auto view = VHPool::GetItem<BubbleHandler>(BubbleHandler::POOL_NAME, pc->shooterBoard);
        view->GetComponent<rt::Rigidbody2D>()->SetBodyType(rt::RigidbodyType2D::Static);  // as the queue's own
        view->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, color, ToInt(kind)}));
        return view;
    }
};

// Which data set, streak and level give the help how often. The log line names the clamped
// streak and the percent; the help applies when the draw (0 to 99) is at most the percent.
TEST_F(ShooterQueueTest, TheHelpsChanceFollowsTheDataSetStreakAndLevel) {
    struct Case {
        const char* set;
        int32_t streak, levelNumber;
        bool cleared;
        int32_t a, p;  // p -1: no draw at all (the help always applies); -2: never any help
    };
    // In the drawn "pavokB" rows the streak is held within -5 to 5 and the percent is 50 - 10 *
    // streak: -2 gives 70, and -9 becomes -5 and gives 100. In the "pavokC" rows it is held within
    // -10 to 0 and the percent is -10 * streak: -4 gives 40, and 3 becomes 0 and gives 0. The
    // empty data set's row fits the same rule.
    const Case cases[] = {
        {"pavokA", -10, 80, false, 0, -2},
        {"pavokB", 3, 49, false, 0, -1},  // shown level 50
        {"pavokB", 0, 50, false, 0, 50},  // shown level 51
        {"pavokB", 7, 60, false, 5, 0},
        {"pavokB", -2, 60, false, -2, 70},
        {"pavokB", -9, 60, false, -5, 100},
        {"pavokC", 3, 0, false, 0, 0},
        {"pavokC", -4, 0, false, -4, 40},
        {"pavokC", -15, 0, false, -10, 100},
        {"pavokC", -4, 0, true, 0, 0},  // a cleared level counts as no streak
        {"", -7, 0, false, -7, 70},
    };
    // The board holds pairs, so the help has colours to offer whenever it applies. An empty result
    // in the loop therefore means that the help was refused.
    Build(Colours(0, {1, 1, 2, 2}));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " streak " + std::to_string(c.streak) + " level " + std::to_string(c.levelNumber));
        Gate(c.set, c.streak, c.levelNumber, c.cleared);
        // Each case starts from the same seed, so its 500 draws do not depend on the cases before
        // it. The case without a draw also compares against this seed.
        pc->grid->random = Vornhale::MSRandom(3);
        logs.clear();
        int helped = 0;
        constexpr int kDraws = 500;
        for (int i = 0; i < kDraws; ++i)
            if (!pc->grid->GetEdgeColors(9, true).empty()) ++helped;
        // The log text gives the current streak, the chance and whether the help applied. An "O"
        // after this head marks a call that did apply, so those lines must equal the number of
        // non-empty results.
        const std::string head = "현재 연승은 " + std::to_string(c.a) + " 확률은 " + std::to_string(c.p) + " 적용 ";
        if (c.p == -2) {
            EXPECT_EQ(helped, 0);
            EXPECT_EQ(CountLogs("현재 연승은"), 0);
        } else if (c.p == -1) {
            EXPECT_EQ(helped, kDraws);
            EXPECT_EQ(CountLogs("현재 연승은"), 0);
            EXPECT_EQ(pc->grid->random.seed, Vornhale::MSRandom(3).seed) << "no draw was made";
        } else {
            EXPECT_EQ(CountLogs(head), kDraws);
            EXPECT_EQ(CountLogs(head + "O"), helped);
            // Because a draw equal to the percent still counts, the true share is one point
            // higher: 0 helps in 1 of 100 draws and 50 in 51. At 100 the sum is cut back to a
            // share of 1. The margin of 0.06 allows for chance over 500 draws.
            EXPECT_NEAR(static_cast<double>(helped) / kDraws, std::min(c.p + 1, 100) / 100.0, 0.06);
        }
        // The recolouring's call draws the same way but logs nothing.
        logs.clear();
        pc->grid->GetEdgeColors(9, false);
        EXPECT_EQ(CountLogs("현재 연승은"), 0);
    }
}

TEST_F(ShooterQueueTest, TheHelpOffersTheEdgeColoursThatTouchTheirOwnColour) {
    HelpAlways();
    struct Case {
        const char* name;
        std::vector<Data::Bubble> board;
        std::vector<int32_t> expected;  // sorted
    };
    // Two plain bubbles of colour 2 sit side by side among the wood. The wood bubbles carry colour
    // 0, which must not be offered.
    std::vector<Data::Bubble> woodRow = Row(0, 0, ToInt(BubbleType::Wood));
    woodRow[5].c = 2, woodRow[5].t = 0, woodRow[6].c = 2, woodRow[6].t = 0;
    // Row 1 closes row 0 off from below: only row 1 is the edge.
    std::vector<Data::Bubble> closed = Colours(0, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0});
    // Colours 3 and 4 alternate along row 1, so no two neighbours match and the help falls back to
    // all the colours of the edge. The 0s and 1s of row 0 must stay out of the result.
    for (int32_t x = 0; x < 10; ++x) closed.push_back({x, 1, 3 + x % 2, 0});
    // The full row of 5s at the top has many pairs but lies far above the bubbles in row 12, so
    // only colour 1 may come back.
    std::vector<Data::Bubble> deep = Row(0, 5);
    deep.push_back({4, 12, 1, 0});
    deep.push_back({5, 12, 1, 0});
    // With a single bubble in row 12 there is no neighbour to compare, and the result is empty.
    // This differs from the board without pairs, where bubbles have coloured neighbours and every
    // edge colour is offered.
    std::vector<Data::Bubble> deepAlone = Row(0, 5);
    deepAlone.push_back({5, 12, 1, 0});
    const std::vector<Case> cases = {
        {"pairs", Colours(0, {3, 3, 1, 2, 4, 4, 5, 0, 1, 2, 5}), {3, 4}},
        {"no pair: every colour of the edge", Colours(0, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1}), {0, 1, 2}},
        // x 5 holds 1 and 2 and touches a 2: the high colour counts; the 4s pair up.
        {"two-coloured", Colours(0, {4, 4, 4, 4, 3, 21, 2, 4, 4, 4, 4}), {2, 4}},
        {"kinds without colour are passed over", woodRow, {2}},
        {"a closed-off row is not the edge", closed, {3, 4}},
        {"rows above the lines are not looked at", deep, {1}},
        {"an edge bubble with no colour neighbour gives nothing", deepAlone, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.board);
        EXPECT_EQ(Sorted(pc->grid->GetEdgeColors(9, true)), c.expected);
    }
}

TEST_F(ShooterQueueTest, StartColoursComeFirstAndStayOutOfTheHistory) {
    auto level = MakeLevel(Colours(0, {1, 3, 4, 1, 3, 4, 1, 3, 4, 1, 3}), 20, {1, 3, 4});
    // Three start colours cover the first two slots and one refill. Only the bubble after that is
    // drawn.
    level->boardCondition->startColor = std::vector<int32_t>{4, 3, 4};
    LoadAndStart(level);
    EXPECT_EQ(pc->shooter->c(), 4);
    EXPECT_EQ(pc->nextShooter->c(), 3);
    EXPECT_TRUE(pc->colorList.empty());
    EXPECT_TRUE(pc->shooterColorList.empty());
    EXPECT_EQ(pc->shooterBubbleCreateCount, 2);
    pc->GenerateShooter(false, true);
    EXPECT_EQ(pc->shooter->c(), 3);
    EXPECT_EQ(pc->nextShooter->c(), 4);
    EXPECT_TRUE(pc->shooterColorList.empty());
    // The start colours are used up, so this refill is the first real draw and the first entry in
    // the history. The create count reaches 3 here and no longer rises.
    pc->GenerateShooter(false, true);
    EXPECT_EQ(pc->shooterBubbleCreateCount, 3);
    ASSERT_EQ(pc->shooterColorList.size(), 1u);
    EXPECT_EQ(pc->shooterColorList[0], pc->nextShooter->c());
    // Seven colours have now been drawn, yet the lists keep only 2 and 4 entries.
    for (int i = 0; i < 6; ++i) pc->GenerateShooter(false, true);
    EXPECT_EQ(pc->colorList.size(), 2u);
    EXPECT_EQ(pc->shooterColorList.size(), 4u);
    EXPECT_EQ(pc->shooterBubbleCreateCount, 3);
}

// The colours a refill may give the new next bubble, over many seeded draws.
TEST_F(ShooterQueueTest, RefillsAvoidLongRunsOfOneColour) {
    // Row 1 (all 2, the edge) closes off row 0 (0s and 1s): the help offers 2 alone.
    std::vector<Data::Bubble> board = Colours(0, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0});
    // Ten bubbles of colour 2 fill row 1.
    for (int32_t x = 0; x < 10; ++x) board.push_back({x, 1, 2, 0});
    struct Case {
        const char* name;
        bool help;
        std::vector<int32_t> shooterHistory, history;
        std::set<int32_t> allowed;
    };
    // The board holds 0, 1 and 2. With history {2, 2, 2} the help's only colour is refused and the
    // draw falls back to the board without 2, which leaves 0 and 1. In {2, 1, 2} no three are in a
    // row, so 2 is still given. Without help, {1, 1} in the other list rules out 1.
    const Case cases[] = {
        {"the help's one colour", true, {2, 1, 2}, {}, {2}},
        {"three of it in a row: the board's colours without it", true, {2, 2, 2}, {}, {0, 1}},
        {"three in a row ending earlier still count", true, {2, 2, 2, 0}, {}, {0, 1}},
        {"two equal last draws are avoided", false, {}, {1, 1}, {0, 2}},
        {"without help: the board's colours", false, {}, {}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.help) HelpAlways();
        else DataContainer::SetPostfix("pavokA");
        auto level = MakeLevel(board, 99, {0, 1, 2});
        LoadAndStart(level);
        std::set<int32_t> seen;
        for (uint32_t seed = 0; seed < 40; ++seed) {
            pc->random.Seed(seed);
            // Both histories are set again before each refill, because a refill adds its own draw
            // to them and would change the case for the next seed.
            pc->shooterColorList = c.shooterHistory;
            pc->colorList = c.history;
            pc->GenerateShooter(false, true);
            seen.insert(pc->nextShooter->c());
        }
        // Equality checks both directions: no forbidden colour came up, and each allowed one
        // appeared at least once in the 40 seeds.
        EXPECT_EQ(seen, c.allowed);
    }
}

TEST_F(ShooterQueueTest, WithTheHelpTheNextBubbleDiffersFromTheCurrent) {
    HelpAlways();
    std::vector<Data::Bubble> board;
    // Both colours form pairs, so the help offers 0 and 1 and there is always another colour to
    // choose. With only one colour on offer, as in the test above, the same colour may repeat.
    for (int32_t x = 0; x < 11; ++x) board.push_back({x, 0, (x / 2) % 2, 0});  // 0 0 1 1 0 0 1 1 ...
    auto level = MakeLevel(board, 99, {0, 1});
    LoadAndStart(level);
    for (uint32_t seed = 0; seed < 40; ++seed) {
        pc->random.Seed(seed);
        // Each refill moves the former next bubble to the front, so the colours must alternate
        // over the whole loop whatever the seed.
        pc->GenerateShooter(false, true);
        EXPECT_NE(pc->nextShooter->c(), pc->shooter->c()) << "seed " << seed;
    }
}

TEST_F(ShooterQueueTest, QueuedPlainBubblesWhoseColourLeftTheBoardAreRecoloured) {
    auto level = MakeLevel(Row(0, 1), 20, {1});
    LoadAndStart(level);
    // The board holds only colour 1, so colours 4 and 5 in the queue can no longer match anything.
    // The four slots cover a plain bubble to recolour, a special one, a plain one in the third
    // slot and one whose colour is still present.
    pc->shooter->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 4, ToInt(BubbleType::Normal)}));
    pc->nextShooter->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 4, ToInt(BubbleType::Beam)}));
    pc->thirdShooter = Slot(5);
    pc->fourthShooter = Slot(1);
    // Comparing the record's pointer afterwards shows that the record was left alone, not replaced
    // by one of equal colour.
    const auto fourthRecord = pc->fourthShooter->data;
    pc->CheckRemainShooter();
    EXPECT_EQ(pc->shooter->c(), 1);
    EXPECT_EQ(pc->shooter->t(), ToInt(BubbleType::Normal));
    EXPECT_EQ(pc->nextShooter->c(), 4) << "a special bubble keeps its record";
    EXPECT_EQ(pc->nextShooter->t(), ToInt(BubbleType::Beam));
    EXPECT_EQ(pc->thirdShooter->c(), 1);
    EXPECT_EQ(pc->fourthShooter->data, fourthRecord) << "a colour still on the board stays";
}

TEST_F(ShooterQueueTest, ADrawWithNoColourAnywhereLogsAnErrorAndUsesColourZero) {
    auto level = MakeLevel(Row(0, 0, ToInt(BubbleType::Wood)), 20, {});
    LoadAndStart(level);
    ASSERT_TRUE(pc->shooter && pc->nextShooter);
    // Filling the first two slots takes two draws, and each finds no colour on the wooden board.
    // More lines are allowed.
    EXPECT_GE(CountLogs("no colour to draw a shooter from; using colour 0"), 2);
    for (const auto& v : {pc->shooter, pc->nextShooter}) EXPECT_EQ(v->c(), 0);
}

TEST_F(ShooterQueueTest, TheQueueMovesUpThroughTheThirdAndFourthSlots) {
    auto level = MakeLevel(Row(0, 1), 20, {1});
    LoadAndStart(level);
    const auto b = pc->nextShooter;
    // Both bubbles have the board's only colour, so the slots are told apart by view and not by
    // colour.
    const auto c = Slot(1), d = Slot(1);
    pc->thirdShooter = c;
    pc->fourthShooter = d;
    pc->GenerateShooter(false, true);
    EXPECT_EQ(pc->shooter, b);
    EXPECT_EQ(pc->nextShooter, c);
    // Only one bubble moves into the next slot per refill. The fourth one stays where it is and
    // leaves a gap in the third slot.
    EXPECT_FALSE(pc->thirdShooter);
    EXPECT_EQ(pc->fourthShooter, d);
    EXPECT_EQ(pc->ballChangeState, BallChangeState::Change);
    // Twenty frames are enough for the movement to end, which the state's return to None confirms
    // before the positions are compared.
    Frames(20);
    EXPECT_EQ(pc->ballChangeState, BallChangeState::None);
    EXPECT_NEAR(rt::Vec3::Distance(b->transform().position(), pc->currentPosition->transform().position()), 0, 1e-5f);
    EXPECT_NEAR(rt::Vec3::Distance(c->transform().position(), pc->nextPosition->transform().position()), 0, 1e-5f);
    EXPECT_NEAR(c->transform().localScale().x, 0.8f, 1e-5f);
    // With the third slot empty, the fourth bubble goes straight to the next slot.
    pc->GenerateShooter(false, true);
    EXPECT_EQ(pc->shooter, c);
    EXPECT_EQ(pc->nextShooter, d);
    EXPECT_FALSE(pc->fourthShooter);
    Frames(20);
    EXPECT_NEAR(rt::Vec3::Distance(d->transform().position(), pc->nextPosition->transform().position()), 0, 1e-5f);
    // Both spare slots are empty now, so this refill must create a new bubble.
    pc->GenerateShooter(false, true);
    EXPECT_EQ(pc->shooter, d);
    ASSERT_TRUE(pc->nextShooter);
    EXPECT_NE(pc->nextShooter, d);
    Frames(20);
    EXPECT_NEAR(pc->nextShooter->transform().localScale().x, 0.8f, 1e-5f) << "a new next bubble grows to its slot";
}

TEST_F(ShooterQueueTest, TheSwapRotatesTheQueueAndSettlesOnTheAnchors) {
    struct Case {
        bool third, fourth;
    };
    // With a, b, c and d in the slots from front to back, the swap gives b, c, d, a. With only the
    // fourth slot filled it gives b, d, an empty third slot and a. With neither filled, a and b
    // change places.
    for (const Case& k : {Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(std::to_string(k.third) + std::to_string(k.fourth));
        auto level = MakeLevel(Row(0, 1), 20, {1});
        LoadAndStart(level);
        const auto a = pc->shooter, b = pc->nextShooter;
        const auto c = k.third ? Slot(1) : PuzzleCtrl::View{}, d = k.fourth ? Slot(1) : PuzzleCtrl::View{};
        pc->thirdShooter = c;
        pc->fourthShooter = d;
        int resets = 0;
        // Counts the notifications: one swap must send exactly one.
        pc->onItemReset.Add([&] { ++resets; });
        pc->BallChange();
        EXPECT_EQ(pc->ballChangeState, BallChangeState::Change);
        EXPECT_EQ(resets, 1);
        // The slots hold their new bubbles as soon as the call returns. Only positions and scales
        // follow over the next frames.
        EXPECT_EQ(pc->shooter, b);
        if (k.third) {
            EXPECT_EQ(pc->nextShooter, c);
            EXPECT_EQ(pc->thirdShooter, d);
            EXPECT_EQ(pc->fourthShooter, a);
        } else if (k.fourth) {
            EXPECT_EQ(pc->nextShooter, d);
            EXPECT_EQ(pc->fourthShooter, a);
        } else {
            EXPECT_EQ(pc->nextShooter, a);
        }
        Frames(10);
        EXPECT_EQ(pc->ballChangeState, BallChangeState::Change) << "the tweens last 0.3 s";
        Frames(10);
        EXPECT_EQ(pc->ballChangeState, BallChangeState::None);
        EXPECT_NEAR(rt::Vec3::Distance(pc->shooter->transform().position(), pc->currentPosition->transform().position()), 0,
                    1e-5f);
        EXPECT_NEAR(rt::Vec3::Distance(pc->nextShooter->transform().position(), pc->nextPosition->transform().position()), 0,
                    1e-5f);
        // The scale shrinks towards the back of the queue: 1.0 for the current bubble, 0.8 for the
        // next and 0.6 for the fourth.
        EXPECT_NEAR(pc->shooter->transform().localScale().x, 1.0f, 1e-5f);
        EXPECT_NEAR(pc->nextShooter->transform().localScale().x, 0.8f, 1e-5f);
        if (pc->fourthShooter) {
            EXPECT_NEAR(pc->fourthShooter->transform().localScale().x, 0.6f, 1e-5f);
        }
        // The handler refers to the local counter, so it must be removed before the counter goes
        // out of scope at the end of this pass.
        pc->onItemReset.Clear();
    }
}

TEST_F(ShooterQueueTest, TheSwapDoesNothingWhileTheQueueCannotMove) {
    struct Case {
        const char* name;
        void (*arrange)(PuzzleCtrl&);
    };
    // Each entry breaks one condition on a freshly started level, so a refused swap can be traced
    // to that condition. The lambdas capture nothing, which lets them convert to the plain
    // function pointer in Case.
    const Case cases[] = {
        {"item over the queue", [](PuzzleCtrl& p) { p.itemShooter = p.nextShooter; }},
        {"not playing", [](PuzzleCtrl& p) { p.SetState(GAMESTATE::FINAL); }},
        {"shot in flight", [](PuzzleCtrl& p) { p.shooterState = ShooterState::None; }},
        {"queue moving", [](PuzzleCtrl& p) { p.ballChangeState = BallChangeState::Change; }},
        {"one move left", [](PuzzleCtrl& p) { p.nextShooter->gameObject().SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto level = MakeLevel(Row(0, 1), 20, {1});
        LoadAndStart(level);
        const auto a = pc->shooter, b = pc->nextShooter;
        c.arrange(*pc);
        pc->BallChange();
        // A refused swap must leave both views where they were.
        EXPECT_EQ(pc->shooter, a);
        EXPECT_EQ(pc->nextShooter, b);
        // The first case leaves an item over the queue. It is taken off here so that it cannot be
        // the reason why a later case refuses the swap.
        pc->itemShooter.reset();
    }
}

}  // namespace
}  // namespace plk::test
