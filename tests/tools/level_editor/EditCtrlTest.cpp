// The editor's board: painting with the brush and its keys, erasing, the two-row moves, the
// board's cells and what it reads back.
#include <set>
#include <tuple>

#include "puzzle/BubbleHandler.h"
#include "runtime/kernel/Log.h"
#include "tools/level_editor/EditorFixture.h"

namespace plk::test {
namespace {

using rt::KeyCode;

class EditCtrlTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        Enter();
    }
    void Brush(int32_t c, int32_t t) {
        ctrl->currentBubble->c = c;
        ctrl->currentBubble->t = t;
    }
    void Paint(Point p, int32_t c, int32_t t) {
        Brush(c, t);
        ctrl->SetBubble(p, *ctrl->grid, 0);
    }
    // (c, t) of the cell, or (-1, -1) when it is empty.
    std::pair<int32_t, int32_t> Cell(int32_t x, int32_t y) const {
        auto v = ctrl->At(x, y);
        return v ? std::make_pair(v->c(), v->t()) : std::make_pair(-1, -1);
    }
    std::set<std::pair<int32_t, int32_t>> Filled() const {
        std::set<std::pair<int32_t, int32_t>> out;
        for (const auto& b : ctrl->GetBubbles()) out.insert({b->x, b->y});
        return out;
    }
    // The screen point of a cell's centre, through the board's camera.
    rt::Vec2 ScreenOf(Point p) const {
        const rt::Vec3 world = ctrl->board->transform().TransformPoint(Coordinate::PuzzleToWorld(p));
        const rt::Vec3 s = ctrl->viewCamera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Holds `key` (None: no key) and the mouse button over the cell for `frames` frames.
    void Hold(Point p, int button, KeyCode key, int frames = 1) {
        auto& in = rt::ScriptedInput::Get();
        const int f = rt::ScriptedInput::NextFrame();
        if (key != KeyCode::None) in.KeyDown(f, key);
        in.MouseMove(f, ScreenOf(p));
        in.MouseDown(f, ScreenOf(p), button);
        Frames(frames);
        Release(button, key);
    }
    void Release(int button, KeyCode key) {
        auto& in = rt::ScriptedInput::Get();
        const int f = rt::ScriptedInput::NextFrame();
        in.MouseUp(f, button);
        if (key != KeyCode::None) in.KeyUp(f, key);
        Frames(1);
    }
};

TEST_F(EditCtrlTest, InitLaysATileOnEveryCellAndMakesTheBrushARedNormalBubble) {
    EXPECT_EQ(ctrl->defaultBoards.size(), 1050u);
    ASSERT_TRUE(ctrl->currentBubble);
    EXPECT_EQ(ctrl->currentBubble->c, 0);
    EXPECT_EQ(ctrl->currentBubble->t, 0);
    EXPECT_NEAR(Coordinate::sizeX * 11, ctrl->GetScreenSize().x, 1e-4);
    EXPECT_NEAR(Coordinate::sizeY, Coordinate::sizeX * 0.866f, 1e-6);
    // An empty board laid again keeps one tile a cell.
    ctrl->Init();
    EXPECT_EQ(ctrl->defaultBoards.size(), 1050u);
    EXPECT_TRUE(ctrl->GetBubbles().empty());
}

TEST_F(EditCtrlTest, TheBoardCellsAreElevenOrTenColumnsOfAHundredRows) {
    const std::tuple<int, int, bool> cases[] = {
        {0, 0, true},  {10, 0, true}, {11, 0, false},  {9, 1, true},    {10, 1, false}, {-1, 2, false},
        {0, 99, true}, {9, 99, true}, {10, 99, false}, {0, 100, false}, {0, -1, false},
    };
    for (auto [x, y, on] : cases) EXPECT_EQ(EditCtrl::IsValidPoint(x, y), on) << x << "," << y;
}

TEST_F(EditCtrlTest, PaintingABrushOnACellFollowsTheTwoColourRule) {
    struct Case {
        int32_t hadC, hadT;  // the cell before (-1: empty)
        int32_t brushC, brushT;
        int32_t wantC, wantT;
    };
    const Case cases[] = {
        {-1, -1, 3, 0, 3, 0},                            // an empty cell takes the brush
        {-1, -1, 99, 11, 99, 11},                        // the random pair
        {-1, -1, 1, 10, 1, 10},                          // wood of strength 1
        {4, 0, 2, 0, 24, 0},                             // two colours make the pair: the brush's is the high one
        {2, 0, 4, 0, 42, 0},      {24, 0, 4, 0, 24, 0},  // a pair takes no third colour
        {4, 0, 4, 0, 4, 0},                              // the same colour changes nothing
        {4, 0, 99, 0, 4, 0},                             // the random colour never combines
        {99, 0, 2, 0, 99, 0},                            // nor does a random bubble take a colour
        {4, 2, 2, 0, 4, 2},                              // ice is no Normal bubble
        {4, 0, 0, 2, 4, 0},                              // a special brush never paints over a bubble
        {0, 7, 3, 20, 0, 7},
    };
    for (const Case& c : cases) {
        ctrl->Init();
        const Point p{4, 3};
        if (c.hadC >= 0) Paint(p, c.hadC, c.hadT);
        Paint(p, c.brushC, c.brushT);
        EXPECT_EQ(Cell(4, 3), std::make_pair(c.wantC, c.wantT))
            << "cell " << c.hadC << "/" << c.hadT << " brush " << c.brushC << "/" << c.brushT;
        EXPECT_EQ(ctrl->GetBubbles().size(), 1u);
    }
}

TEST_F(EditCtrlTest, APaintedRecordIsNeverTheBrush) {
    Paint({1, 1}, 2, 0);
    ctrl->currentBubble->c = 5;
    EXPECT_EQ(Cell(1, 1).first, 2);
    EXPECT_NE(ctrl->At(1, 1)->data, ctrl->currentBubble);
}

TEST_F(EditCtrlTest, TheLeftButtonPaintsAndTheRightOneErasesUnderThePointer) {
    Brush(5, 0);
    Hold({3, 2}, 0, KeyCode::None);
    EXPECT_EQ(Cell(3, 2), std::make_pair(5, 0));
    EXPECT_EQ(Filled().size(), 1u);
    Hold({3, 2}, 1, KeyCode::None);
    EXPECT_EQ(Cell(3, 2), std::make_pair(-1, -1));
}

TEST_F(EditCtrlTest, QFillsOnlyTheEmptyCellsOfTheRow) {
    Paint({4, 5}, 1, 2);  // ice stays as it is
    Brush(3, 0);
    Hold({0, 5}, 0, KeyCode::Q);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(Cell(x, 5), x == 4 ? std::make_pair(1, 2) : std::make_pair(3, 0)) << x;
    EXPECT_EQ(Filled().size(), 10u);  // an odd row holds ten
    Hold({2, 4}, 0, KeyCode::Q);
    EXPECT_EQ(Filled().size(), 21u);
}

TEST_F(EditCtrlTest, TheKeysWidenAStrokeToTheRingOrADiagonal) {
    struct Case {
        KeyCode key;
        Point at;
        std::set<std::pair<int32_t, int32_t>> cells;
    };
    const Case cases[] = {
        // The ring leaves the centre empty; on an odd row's last cell there is no column 10.
        {KeyCode::W, {4, 4}, {{3, 4}, {5, 4}, {3, 5}, {4, 5}, {3, 3}, {4, 3}}},
        {KeyCode::W, {9, 3}, {{8, 3}, {9, 4}, {10, 4}, {9, 2}, {10, 2}}},
        {KeyCode::E, {4, 4}, {{4, 4}, {4, 3}, {3, 5}}},
        {KeyCode::E, {4, 3}, {{4, 3}, {5, 2}, {4, 4}}},
        {KeyCode::R, {4, 4}, {{4, 4}, {3, 3}, {4, 5}}},
        {KeyCode::R, {4, 3}, {{4, 3}, {4, 2}, {5, 4}}},
        {KeyCode::E, {0, 0}, {{0, 0}}},  // cells off the board are passed over
    };
    for (const Case& c : cases) {
        ctrl->Init();
        Brush(2, 0);
        Hold(c.at, 0, c.key);
        EXPECT_EQ(Filled(), c.cells) << static_cast<int>(c.key) << " at " << c.at.ToString();
        // Erasing with the same key takes the same cells.
        Hold(c.at, 1, c.key);
        EXPECT_TRUE(Filled().empty());
    }
}

TEST_F(EditCtrlTest, AHeldButtonWithXInsertsTwoRowsOncePerCell) {
    for (int y = 0; y < 6; ++y) Paint({0, y}, y % 6, 0);
    Paint({0, 98}, 1, 0);
    auto& in = rt::ScriptedInput::Get();
    int f = rt::ScriptedInput::NextFrame();
    in.KeyDown(f, KeyCode::X);
    in.MouseMove(f, ScreenOf({0, 2}));
    in.MouseDown(f, ScreenOf({0, 2}), 0);
    Frames(5);  // held over one cell: one insert
    EXPECT_EQ(Filled(), (std::set<std::pair<int32_t, int32_t>>{{0, 0}, {0, 1}, {0, 4}, {0, 5}, {0, 6}, {0, 7}}));
    EXPECT_EQ(Cell(0, 4).first, 2);
    EXPECT_EQ(Cell(0, 7).first, 5);
    f = rt::ScriptedInput::NextFrame();
    in.MouseMove(f, ScreenOf({0, 3}));
    Frames(3);  // the next cell: two more
    EXPECT_EQ(Filled(), (std::set<std::pair<int32_t, int32_t>>{{0, 0}, {0, 1}, {0, 6}, {0, 7}, {0, 8}, {0, 9}}));
    EXPECT_EQ(Cell(0, 9).first, 5);
    Release(0, KeyCode::X);
    EXPECT_EQ(ctrl->prevPoint, Point(-1, -1));
    // The moves paint with the moved bubbles' own colours; the brush is the palette's still.
    EXPECT_EQ(ctrl->currentBubble->c, 1);
}

TEST_F(EditCtrlTest, DeletingTwoRowsMovesTheRowsUnderThemUp) {
    Paint({2, 96}, 0, 0);
    Paint({2, 97}, 1, 1);
    Paint({3, 99}, 24, 0);
    Paint({9, 99}, 1, 10);
    Paint({1, 95}, 5, 0);
    ctrl->DeleateTowLinesInGrid({0, 97});
    EXPECT_EQ(Cell(3, 97), std::make_pair(24, 0));
    EXPECT_EQ(Cell(9, 97), std::make_pair(1, 10));
    EXPECT_EQ(Cell(2, 97), std::make_pair(-1, -1));
    EXPECT_EQ(Cell(2, 96), std::make_pair(0, 0));
    EXPECT_EQ(Cell(1, 95), std::make_pair(5, 0));
    EXPECT_EQ(Filled().size(), 4u);
    for (int x = 0; x < 11; ++x) {
        EXPECT_FALSE(ctrl->At(x, 98));
        EXPECT_FALSE(ctrl->At(x, 99));
    }
    // The same cell again does nothing until the pointer has moved on.
    ctrl->DeleateTowLinesInGrid({0, 97});
    EXPECT_EQ(Filled().size(), 4u);
}

TEST_F(EditCtrlTest, GetBubblesListsRowByRowWhateverThePaintingOrder) {
    Paint({5, 2}, 0, 0);
    Paint({1, 0}, 1, 0);
    Paint({0, 2}, 2, 0);
    Paint({7, 0}, 3, 0);
    Paint({4, 1}, 4, 0);
    std::vector<std::pair<int32_t, int32_t>> order;
    for (const auto& b : ctrl->GetBubbles()) order.push_back({b->x, b->y});
    EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {7, 0}, {4, 1}, {0, 2}, {5, 2}}));
}

TEST_F(EditCtrlTest, ALevelIsShownWithItsOwnRecordsAndBubblesOffTheBoardAreLeftOut) {
    auto level = std::make_shared<Data::Level>();
    auto in1 = std::make_shared<Data::Bubble>(Data::Bubble{2, 1, 3, 0});
    auto in2 = std::make_shared<Data::Bubble>(Data::Bubble{10, 0, 24, 0});
    level->bubbles = std::vector<std::shared_ptr<Data::Bubble>>{
        in2,
        std::make_shared<Data::Bubble>(Data::Bubble{10, 1, 0, 0}),   // column 10 of an odd row
        std::make_shared<Data::Bubble>(Data::Bubble{0, 100, 0, 0}),  // below the last row
        std::make_shared<Data::Bubble>(Data::Bubble{-1, 4, 0, 0}),
        in1,
        std::make_shared<Data::Bubble>(Data::Bubble{2, 1, 5, 0}),  // a cell taken already
    };
    rt::LogCapture log;
    ctrl->LevelLoad(level);
    EXPECT_EQ(ctrl->GetBubbles(), (std::vector<std::shared_ptr<Data::Bubble>>{in2, in1}));
    EXPECT_EQ(ctrl->currentLevel, level);
    EXPECT_TRUE(log.ContainsPart("[10,1] lies outside the board"));
    EXPECT_TRUE(log.ContainsPart("[0,100] lies outside the board"));
    EXPECT_TRUE(log.ContainsPart("[2,1] repeats a cell"));
    EXPECT_TRUE(log.ContainsPart("4 bubbles were left out"));
}

TEST_F(EditCtrlTest, TheArrowsScrollAndZoomTheBoardWithinTheirLimits) {
    const float y0 = ctrl->board->transform().localPosition().y;
    auto& in = rt::ScriptedInput::Get();
    int f = rt::ScriptedInput::NextFrame();
    in.KeyDown(f, KeyCode::DownArrow);
    Frames(3);
    in.KeyUp(rt::ScriptedInput::NextFrame(), KeyCode::DownArrow);
    Frames(1);
    EXPECT_NEAR(ctrl->board->transform().localPosition().y, y0 + 3, 1e-4);
    in.KeyDown(rt::ScriptedInput::NextFrame(), KeyCode::LeftArrow);
    Frames(10);
    in.KeyUp(rt::ScriptedInput::NextFrame(), KeyCode::LeftArrow);
    Frames(1);
    EXPECT_FLOAT_EQ(ctrl->board->transform().localScale().x, 0.5f);
    in.KeyDown(rt::ScriptedInput::NextFrame(), KeyCode::RightArrow);
    Frames(10);
    EXPECT_FLOAT_EQ(ctrl->board->transform().localScale().x, 1.0f);
}

TEST_F(EditCtrlTest, APressOverThePaletteIsNoStroke) {
    const rt::Rect board = ctrl->viewCamera->pixelRect();
    auto& in = rt::ScriptedInput::Get();
    const int f = rt::ScriptedInput::NextFrame();
    const rt::Vec2 beside{board.xMax() + 20, board.center().y};
    in.MouseMove(f, beside);
    in.MouseDown(f, beside, 0);
    Frames(2);
    EXPECT_TRUE(ctrl->GetBubbles().empty());
}

}  // namespace
}  // namespace plk::test

namespace plk::test {
namespace {

// The random colour has no picture in the bubble view; the board marks its cells itself.
TEST_F(EditCtrlTest, RandomColourCellsCarryAMarkWhileTheyHoldTheBubble) {
    auto marks = [this] {
        int n = 0;
        for (const auto& child : ctrl->board->children())
            n += child && child->activeSelf() && child->name() == "randomMark";
        return n;
    };
    Paint({1, 1}, 99, 0);
    Paint({2, 1}, 99, 11);
    Paint({3, 1}, 2, 0);
    EXPECT_EQ(marks(), 2);
    ctrl->DeleteBubble({1, 1}, *ctrl->grid);
    EXPECT_EQ(marks(), 1);
    ctrl->Init();
    EXPECT_EQ(marks(), 0);
}

}  // namespace
}  // namespace plk::test
