// The board model on small hand-built boards: building, landing, growth, the board queries,
// the link search and the shot path's collision test.
#include <gtest/gtest.h>

#include <algorithm>

#include "PuzzleBoardFixture.h"
#include "runtime/kernel/Log.h"

namespace {

using plk::test::PuzzleBoardTest;
using BT = BubbleType;
using BS = BubbleState;

// Checks the board model by filling chosen cells and comparing the board's answers with expected
// values. Bubbles get in through the fixture's Put, through Create with a record, or through Set
// with a view taken from the pool, and the queries then run on that same board. A cell is an x
// across and a y counted from the top row, with eleven columns in even rows and ten in odd ones.
// Some tests call Init midway to empty the board, and the last one changes static state that it
// must clear again.
bool InList(const std::vector<int32_t>& list, int32_t c) { return std::find(list.begin(), list.end(), c) != list.end(); }

TEST_F(PuzzleBoardTest, EmptyAfterInit) {
    auto a = Put(3, 0);
    auto b = Put(4, 1);
    board->Init();
    // rows holds the width, eleven cells in an even row, and cols the number of allocated rows, so
    // cols is the one that grows with depth. lastCols is one past the deepest used row: 0 here, 2
    // after a bubble in row 1.
    EXPECT_EQ(board->rows, 11);
    EXPECT_EQ(board->cols, 100);
    EXPECT_EQ(board->lastCols, 0);
    EXPECT_EQ(board->GetRemainCount(), 0);
    EXPECT_EQ(board->GetHighY(), 0);
    EXPECT_TRUE(board->GetRemainColor(9).empty());
    EXPECT_TRUE(board->GetUnLinkBubble(0).empty());
    // Every view went back to the pool.
    EXPECT_FALSE(VHPool::IsOccupied(a->gameObjectRef()));
    EXPECT_FALSE(VHPool::IsOccupied(b->gameObjectRef()));
}

TEST_F(PuzzleBoardTest, CreatePlacesANamedScaledViewWithItsOwnRecord) {
    Data::Bubble record{3, 1, 2, ToInt(BT::Normal)};
    auto v = board->Create(record, allColors);
    ASSERT_TRUE(v);
    EXPECT_EQ(board->Get(3, 1), v);
    EXPECT_EQ(v->gameObject().name(), "bubble[3,1]");
    EXPECT_EQ(v->transform().localPosition(), Coordinate::PuzzleToWorld(3, 1));
    EXPECT_EQ(v->transform().localScale(), (rt::Vec3{1, 1, 1}));
    EXPECT_EQ(v->state, BS::Stay);
    EXPECT_EQ(v->matchScore, 10);
    EXPECT_EQ(v->dropScore, 20);
    EXPECT_EQ(board->lastCols, 2);
    v->data->c = 5;
    EXPECT_EQ(record.c, 2);  // the level's record is not shared

    auto cloud = Put(0, 0, 0, BT::Cloud);
    EXPECT_EQ(board->initClouds.size(), 1u);
    auto wolf = Put(5, 0, 0, BT::Wolf);
    EXPECT_FLOAT_EQ(wolf->transform().localPosition().z, -0.2f);
    (void)cloud;
}

TEST_F(PuzzleBoardTest, RandomColoursComeFromTheLevelList) {
    const std::vector<int32_t> level{1, 4};
    // The colours are drawn at random, so a single pass could land on a listed colour by luck.
    // Init frees the four cells for the next pass.
    for (int i = 0; i < 40; ++i) {
        board->Init();
        // Colour 99 asks for a random colour; for Morph and Duo the kind itself causes the draw
        // and the given colour is dropped.
        auto random = board->Create({0, 0, 99, ToInt(BT::Normal)}, level);
        auto morph = board->Create({1, 0, 0, ToInt(BT::Morph)}, level);  // its own colour is replaced
        auto duo = board->Create({2, 0, 3, ToInt(BT::Duo)}, level);
        auto wood = board->Create({3, 0, 2, ToInt(BT::Wood)}, level);
        EXPECT_TRUE(InList(level, random->c()));
        EXPECT_TRUE(InList(level, morph->c()));
        // A Duo does not keep its kind: it becomes a Normal bubble whose colour packs two
        // different colours into two digits. From 1 and 4 the higher takes the tens, so the result
        // is 4 * 10 + 1 = 41.
        EXPECT_EQ(duo->t(), ToInt(BT::Normal));
        EXPECT_EQ(duo->c(), 41);  // low + high * 10, whichever was drawn first
        EXPECT_EQ(wood->c(), 2);  // a strength, kept
    }
}

TEST_F(PuzzleBoardTest, EmptyOrSingleColourListsStillGiveRealColours) {
    rt::LogCapture log;
    auto random = board->Create({0, 0, 99, ToInt(BT::Normal)}, {});
    auto morph = board->Create({1, 0, 0, ToInt(BT::Morph)}, {});
    auto duo = board->Create({2, 0, 0, ToInt(BT::Duo)}, {});
    EXPECT_TRUE(BubbleColors::IsPlain(random->c()));
    EXPECT_TRUE(BubbleColors::IsPlain(morph->c()));
    EXPECT_EQ(duo->t(), ToInt(BT::Normal));
    EXPECT_TRUE(BubbleColors::IsPlain(duo->c() % 10));
    EXPECT_TRUE(BubbleColors::IsPlain(duo->c() / 10));
    // Strictly less covers two rules at once: the smaller colour sits in the units digit, and the
    // two colours differ.
    EXPECT_LT(duo->c() % 10, duo->c() / 10);
    EXPECT_GE(log.Count("BubbleGrid.Create : no level colours for a random colour; drawing from all six"), 1);
    EXPECT_TRUE(log.ContainsPart("no level colours for Morph"));
    EXPECT_TRUE(log.ContainsPart("no level colours for Duo"));

    // One colour (also listed twice): a plain bubble of it rather than a fake pair.
    auto single = board->Create({3, 0, 0, ToInt(BT::Duo)}, {2});
    // The choice between a pair and a plain bubble depends on distinct colours, not on the length
    // of the list, so {3, 3} gives 3 and not 33.
    auto twice = board->Create({4, 0, 0, ToInt(BT::Duo)}, {3, 3});
    EXPECT_EQ(single->t(), ToInt(BT::Normal));
    EXPECT_EQ(single->c(), 2);
    EXPECT_EQ(twice->c(), 3);
}

TEST_F(PuzzleBoardTest, CreateSkipsCellsOffTheBoardAndGrowsForDeepRows) {
    rt::LogCapture log;
    // The cases sit just outside a limit. Even rows end at column 10, so x = 11 fails in row 0;
    // odd rows end at column 9, so x = 10 fails in rows 1 and 3; MAX_ROWS is itself a refused row.
    struct Case {
        int x, y;
    } offBoard[] = {{0, -1}, {-1, 0}, {11, 0}, {10, 1}, {10, 3}, {5, BubbleGrid::MAX_ROWS}};
    for (const Case& c : offBoard) {
        EXPECT_FALSE(board->Create({c.x, c.y, 0, 0}, allColors)) << c.x << "," << c.y;
        EXPECT_TRUE(log.ContainsPart("BubbleGrid.Create : cell [" + std::to_string(c.x) + "," + std::to_string(c.y) + "]"));
    }
    EXPECT_EQ(board->GetRemainCount(), 0);
    EXPECT_EQ(board->lastCols, 0);

    auto deep = Put(10, 260);
    ASSERT_TRUE(deep);
    // The new size is the next multiple of 50 above the row: 260 gives 300 here, and landing in
    // row 100 gives 150 in the next test.
    EXPECT_EQ(board->cols, 300);
    EXPECT_EQ(board->Get(10, 260), deep);
    EXPECT_EQ(board->lastCols, 261);
    EXPECT_EQ(board->GetHighY(), 260);
}

TEST_F(PuzzleBoardTest, SetLandsGrowsAndSetsTheGhostAside) {
    Put(0, 0);
    auto shot = VHPool::GetItem<BubbleHandler>("Bubble");
    // The record names cell (0,0), which is already taken; Set overwrites x and y with the landing
    // cell.
    shot->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 1, 0}));
    ASSERT_TRUE(board->Set({4, 100}, shot));
    EXPECT_EQ(board->cols, 150);
    EXPECT_EQ(shot->x(), 4);
    EXPECT_EQ(shot->y(), 100);
    EXPECT_EQ(shot->gameObject().name(), "bubble");
    EXPECT_EQ(shot->transform().localPosition(), Coordinate::PuzzleToWorld(4, 100));
    EXPECT_EQ(board->lastCols, 101);
    EXPECT_FALSE(board->Set({10, 5}, shot));  // odd row: no column 10
    EXPECT_FALSE(board->Set({0, -1}, shot));

    auto ghost = Put(6, 0, 2, BT::GhostDisable);
    auto shot2 = VHPool::GetItem<BubbleHandler>("Bubble");
    shot2->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 1, 0}));
    // Landing on a GhostDisable bubble does not destroy it: Set parks the ghost in
    // remainGhostBubble and gives the cell to the shot. SetRemainGhost later decides where the
    // ghost goes, by whether that cell is still taken.
    board->Set({6, 0}, shot2);
    EXPECT_EQ(board->remainGhostBubble, ghost);
    EXPECT_EQ(board->Get(6, 0), shot2);
    // The shot stays: the ghost has no cell to go back to and returns to the pool.
    board->SetRemainGhost();
    EXPECT_FALSE(board->remainGhostBubble);
    EXPECT_FALSE(VHPool::IsOccupied(ghost->gameObjectRef()));

    auto ghost2 = Put(7, 0, 2, BT::GhostDisable);
    auto shot3 = VHPool::GetItem<BubbleHandler>("Bubble");
    shot3->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 1, 0}));
    board->Set({7, 0}, shot3);
    // Destroy has to come before SetRemainGhost, because the ghost returns only to an empty cell.
    board->Destroy({7, 0});  // the shot popped
    board->SetRemainGhost();
    EXPECT_EQ(board->Get(7, 0), ghost2);
}

TEST_F(PuzzleBoardTest, NeighbourViewsInNeighbourOrder) {
    auto a = Put(3, 1), b = Put(4, 2), c = Put(2, 1), d = Put(4, 0);
    // In an odd row the diagonal neighbours are at x and x + 1, so (3,1) touches (4,0) and (4,2).
    // The list is not in board order, which would put (4,0) first.
    EXPECT_EQ(Cells(board->GetNeighborBubbles(3, 1)), (std::vector<Point>{{2, 1}, {4, 2}, {4, 0}}));
    EXPECT_EQ(Cells(board->GetNeighborBubbles(a)), (std::vector<Point>{{2, 1}, {4, 2}, {4, 0}}));
    EXPECT_TRUE(board->GetNeighborBubbles(-1, 0).empty());
    EXPECT_TRUE(board->GetNeighborBubbles(0, 100).empty());
    (void)b, (void)c, (void)d;
}

TEST_F(PuzzleBoardTest, CountsAndListsWalkTheUsedRowsInBoardOrder) {
    Put(5, 2, 1);
    Put(0, 0, 0);
    Put(3, 0, 0, BT::Metal);
    Put(2, 5, 3, BT::GhostDisable);  // past an empty row inside the used extent
    auto fire = Put(4, 1, 0, BT::Fire);
    EXPECT_EQ(board->GetRemainCount(), 5);
    EXPECT_EQ(Cells(board->GetRemainBubbles()), (std::vector<Point>{{0, 0}, {3, 0}, {4, 1}, {5, 2}, {2, 5}}));
    EXPECT_EQ(board->GetRemainColorBubbleCount(), 3);  // Normal, Normal, see-through ghost
    EXPECT_EQ(board->GetHighY(), 5);
    // The answer is row 2, from the bubble at (5,2), although the board reaches row 5: the
    // GhostDisable bubble at (2,5) does not count here.
    EXPECT_EQ(board->GetHighY(board->GetGhostBubbles()), 2);
    EXPECT_EQ(Cells(board->GetBubbles(BT::Metal)), (std::vector<Point>{{3, 0}}));
    fire->state = BS::Fire;
    EXPECT_EQ(Cells(board->GetSpecialBubbles()), (std::vector<Point>{{4, 1}}));
    // Keep this query last: it marks the bubbles it returns as Drop, the burning one included, so
    // later checks would see a changed board.
    const auto all = board->GetAllDropBubbles();
    EXPECT_EQ(all.size(), 5u);
    for (const auto& v : all) EXPECT_EQ(v->state, BS::Drop);
}

TEST_F(PuzzleBoardTest, IceShinesInTheTenRowsUpToTheGivenRow) {
    auto above = Put(0, 2, 0, BT::Ice), first = Put(0, 3, 0, BT::Ice), last = Put(1, 12, 0, BT::Ice);
    auto below = Put(0, 13, 0, BT::Ice), plain = Put(2, 12);
    // The window ends at the argument and starts at 12 - 9 = 3. Rows 2 and 13 test both edges from
    // outside, and the plain bubble in row 12 shows that being in the window is not enough.
    board->SetIceShine(12);
    EXPECT_FALSE(above->iceShine);
    EXPECT_TRUE(first->iceShine);
    EXPECT_TRUE(last->iceShine);
    EXPECT_FALSE(below->iceShine);
    EXPECT_FALSE(plain->iceShine);
}

TEST_F(PuzzleBoardTest, RemainingColoursNearTheBottom) {
    // The only resting colour bubble in the scanned rows is two-coloured 35: low colour first.
    Put(0, 0, 1);
    Put(0, 1, 35);
    Put(1, 1, 4, BT::Metal);
    EXPECT_EQ(board->GetRemainColor(9), (std::vector<int32_t>{1, 5, 3}));
    // Metal adds no colour but still lengthens the used extent, which moves the window to rows 14
    // - 9 = 5 up to 14.
    for (int y = 2; y <= 14; ++y) Put(0, y, 0, BT::Metal);
    // Rows 5..14 hold no colour: the rows above are scanned instead, in board order.
    EXPECT_EQ(board->GetRemainColor(9), (std::vector<int32_t>{1, 5, 3}));
    // One resting colour bubble inside the window stops the fallback, so the 1 from row 0 is no
    // longer reported.
    Put(3, 12, 35);
    EXPECT_EQ(board->GetRemainColor(9), (std::vector<int32_t>{5, 3}));
    board->Get(3, 12)->state = BS::Drop;  // not at rest: not counted
    EXPECT_EQ(board->GetRemainColor(9), (std::vector<int32_t>{1, 5, 3}));
}

// Link search scenarios: what hangs from the top or from a cloud stays; the result is in board
// order; every searched view is back at rest afterwards.
TEST_F(PuzzleBoardTest, LinkSearchRoots) {
    struct Bubble {
        int x, y;
        BT type = BT::Normal;
        BS state = BS::Stay;
    };
    struct Scenario {
        const char* name;
        std::vector<Bubble> board;
        std::vector<Point> unlinked;
    } scenarios[] = {
        {"chain from the top stays", {{3, 0}, {3, 1}, {3, 2}}, {}},
        {"loose group falls in board order", {{3, 0}, {6, 2}, {5, 2}, {6, 3}}, {{5, 2}, {6, 2}, {6, 3}}},
        {"hanging from a cloud stays", {{6, 3, BT::Cloud}, {6, 4}, {5, 5}}, {}},
        {"a lone cloud is a root", {{2, 7, BT::Cloud}}, {}},
        {"a top bubble not at rest is no root", {{3, 0, BT::Normal, BS::Drop}, {3, 1}}, {{3, 0}, {3, 1}}},
        {"a matched bubble separates like a hole", {{3, 0}, {3, 1, BT::Normal, BS::Match}, {3, 2}}, {{3, 2}}},
        {"metal falls too", {{0, 0}, {8, 4, BT::Metal}}, {{8, 4}}},
    };
    for (const Scenario& s : scenarios) {
        board->Init();
        for (const Bubble& b : s.board) {
            auto v = Put(b.x, b.y, 0, b.type);
            v->state = b.state;
        }
        // Landing row 0 does not cut the search short: the metal in row 4 is still found.
        EXPECT_EQ(Cells(board->GetUnLinkBubble(0)), s.unlinked) << s.name;
        for (const auto& v : board->GetRemainBubbles()) {
            if (v->state == BS::Match || v->state == BS::Drop) continue;
            EXPECT_EQ(v->state, BS::Stay) << s.name;
        }
        // The loop above skips Match views, so one that the search left in that state would slip
        // through; comparing the count with the scenario's own Match bubbles catches it.
        EXPECT_EQ(board->GetBubbles(BS::Match).size(),
                  static_cast<size_t>(std::count_if(s.board.begin(), s.board.end(), [](const Bubble& b) { return b.state == BS::Match; })))
            << s.name;
    }
}

TEST_F(PuzzleBoardTest, LinkSearchReachesPastTheLandingRow) {
    // A landing far below every record (limit from parkingY) still searches down to it.
    Put(0, 0);
    auto shot = VHPool::GetItem<BubbleHandler>("Bubble");
    shot->SetData(std::make_shared<Data::Bubble>());
    board->Set({5, 30}, shot);
    EXPECT_EQ(Cells(board->GetUnLinkBubble(30)), (std::vector<Point>{{5, 30}}));
}

TEST_F(PuzzleBoardTest, CloudsWithoutARestingNeighbour) {
    auto held = Put(1, 2, 0, BT::Cloud);
    auto lone = Put(8, 2, 0, BT::Cloud);
    auto falling = Put(4, 4, 0, BT::Cloud);
    Put(1, 1);
    auto n = Put(4, 3);
    n->state = BS::Drop;
    // (1,2) is held by the resting bubble at (1,1). (4,4) does touch (4,3), but a dropping
    // neighbour gives no hold, so that cloud is listed like the lone one.
    EXPECT_EQ(Cells(board->GetUnLinkCloud()), (std::vector<Point>{{8, 2}, {4, 4}}));
    lone->state = BS::Cloud;
    EXPECT_EQ(Cells(board->GetCloudBubbles()), (std::vector<Point>{{8, 2}}));
    board->RemoveCloud(lone);
    EXPECT_EQ(board->initClouds.size(), 2u);
    (void)held, (void)falling;
}

TEST_F(PuzzleBoardTest, CollisionWithRestingBubblesOnly) {
    // Column 5 is the middle of the eleven, hence x = 0, and neighbouring columns are one unit
    // apart, so the distances below read directly as cell widths.
    Put(5, 0);  // at (0, 0)
    // Exactly 0.59 cell widths from the segment collides; a little more does not.
    EXPECT_TRUE(board->IsCollidingBubble({-1, 0.59f, 0}, {1, 0.59f, 0}));
    EXPECT_FALSE(board->IsCollidingBubble({-1, 0.6f, 0}, {1, 0.6f, 0}));
    // The foot of the perpendicular beside the segment: no collision even when near.
    EXPECT_FALSE(board->IsCollidingBubble({0.3f, 0.3f, 0}, {2, 0.3f, 0}));

    board->Get(5, 0)->state = BS::Drop;
    EXPECT_FALSE(board->IsCollidingBubble({-1, 0.3f, 0}, {1, 0.3f, 0}));
    Put(4, 0, 1, BT::GhostDisable);  // at (-1, 0)
    EXPECT_FALSE(board->IsCollidingBubble({-2, 0.3f, 0}, {0, 0.3f, 0}));

    // World positions: the board object's scroll moves the bubbles.
    board->Init();
    Put(5, 0);
    // The bubble now sits at y = 2, so the segment at 2.3 passes 0.3 away and hits, while the one
    // at 0.3 passes 1.7 away.
    board->transform().SetPosition({0, 2, 0});
    EXPECT_TRUE(board->IsCollidingBubble({-1, 2.3f, 0}, {1, 2.3f, 0}));
    EXPECT_FALSE(board->IsCollidingBubble({-1, 0.3f, 0}, {1, 0.3f, 0}));
}

TEST_F(PuzzleBoardTest, ControllerOfTheShowingScene) {
    auto play = rt::GameObject::Create("play")->AddComponent<PuzzleCtrl>();
    auto challenge = rt::GameObject::Create("challenge")->AddComponent<PuzzleCtrl>();
    Coordinate::ChallengePC = challenge;
    Coordinate::PlayPC = play;
    std::string showing = "ChallengePlayScene";
    // The lambda holds showing by reference, so assigning a new name switches the controller
    // without setting the source again. "PlayScene" is also the tail of "ChallengePlayScene", so
    // looking for the shorter name inside the longer one would confuse the two.
    Coordinate::SetSceneNameSource([&] { return showing; });
    EXPECT_EQ(Coordinate::PC(), challenge);  // not the one that registered last
    showing = "PlayScene";
    EXPECT_EQ(Coordinate::PC(), play);
    // The source is static and would outlive showing, leaving a dangling reference, so it is
    // cleared before the test returns.
    Coordinate::SetSceneNameSource(nullptr);
    Coordinate::PlayPC.reset();
    Coordinate::ChallengePC.reset();
}

}  // namespace
