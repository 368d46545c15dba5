/*
 * Edits a level's bubbles on a grid of pooled views. Update turns the pointer into a cell and
 * passes it on to painting, erasing or, with X held, moving rows. The grid and the random marks
 * describe the same cells, so bubbles leave through DeleteBubble, which returns the view, empties
 * the cell and drops its mark. Init sets the cell size, an empty grid and the brush, and has to
 * come before painting. LevelLoad fills only empty cells and clears none, so a fresh board needs
 * Init first; GetBubbles reads the records back.
 */
#include "tools/level_editor/EditCtrl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "pool/VHPool.h"
#include "puzzle/BubbleHandler.h"
#include "puzzle/BubbleKinds.h"
#include "runtime/input/Input.h"
#include "runtime/kernel/Log.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/store/Resources.h"
#include "util/Coordinate.h"
#include "util/SpriteNames.h"

namespace {

constexpr int32_t kNormal = ToInt(BubbleType::Normal);

rt::Vec3 CellPosition(Point p, float z) {
    const rt::Vec3 at = Coordinate::PuzzleToWorld(p);
    return {at.x, at.y, z};
}

// Uses sizeX on all axes, so a bubble keeps its proportions although rows lie closer together than
// columns.
rt::Vec3 CellScale() { return {Coordinate::sizeX, Coordinate::sizeX, Coordinate::sizeX}; }

// A view from the pool, resting on the board: its fall body static and its collider off.
rt::Ref<BubbleHandler> TakeView(const rt::Ref<rt::GameObject>& board, Point p, float z) {
    rt::Ref<BubbleHandler> view = VHPool::GetItem<BubbleHandler>(BubbleHandler::POOL_NAME, board);
    // The pool may have nothing to give; callers must test for an empty handle.
    if (!view) return {};
    view->gameObject().SetParent(board, false);
    // A pooled view still carries the placement of its last use, so position, rotation and scale
    // are all set again.
    view->transform().SetLocalPosition(CellPosition(p, z));
    view->transform().SetLocalRotation(rt::Quat{});
    view->transform().SetLocalScale(CellScale());
    view->gameObject().SetName("bubble");
    if (auto body = view->GetComponent<rt::Rigidbody2D>()) body->SetBodyType(rt::RigidbodyType2D::Static);
    if (auto col = view->GetComponent<rt::CircleCollider2D>()) col->SetEnabled(false);
    return view;
}

}  // namespace

// --- the board's cells -----------------------------------------------------------------------------

bool EditCtrl::IsValidPoint(int32_t x, int32_t y) {
    // Odd rows hold one cell fewer: with a width of 11, even rows take columns 0 to 10 and odd
    // rows 0 to 9.
    if (x < 0 || x > Coordinate::width - 1) return false;
    if (Coordinate::IsOddRow(y) && x > Coordinate::width - 2) return false;
    return y >= 0 && y < ROWS;
}

// The cell with its upper right and lower left neighbours. Odd rows sit half a cell to the right,
// so the columns depend on the row: (4,2) gives (4,1) and (3,3), while (4,3) gives (5,2) and
// (4,4). The results may lie off the board; StrokeCells filters them.
std::vector<Point> EditCtrl::GetRigthUpPoints(Point p) {
    const bool odd = Coordinate::IsOddRow(p.y);
    return {p, {odd ? p.x + 1 : p.x, p.y - 1}, {odd ? p.x : p.x - 1, p.y + 1}};
}

// The other diagonal, upper left and lower right: (4,2) gives (3,1) and (4,3), while (4,3) gives
// (4,2) and (5,4).
std::vector<Point> EditCtrl::GetRigthDownPoints(Point p) {
    const bool odd = Coordinate::IsOddRow(p.y);
    return {p, {odd ? p.x : p.x - 1, p.y - 1}, {odd ? p.x + 1 : p.x, p.y + 1}};
}

// An empty handle stands for an empty cell, a point off the board or a missing grid alike.
rt::Ref<BubbleHandler> EditCtrl::At(int32_t x, int32_t y) const {
    if (!grid || !IsValidPoint(x, y)) return {};
    return (*grid)[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

void EditCtrl::EnsureGrid() {
    if (!grid) grid = std::make_unique<Grid>();
}

// --- set-up ----------------------------------------------------------------------------------------

rt::Vec2 EditCtrl::GetScreenSize() const {
    // Without a camera the size is zero, which Init takes as a sign to keep the present cell size.
    if (!viewCamera) return {};
    const float near = viewCamera->nearClipPlane();
    const rt::Vec3 low = viewCamera->ViewportToWorldPoint({0, 0, near});
    const rt::Vec3 high = viewCamera->ViewportToWorldPoint({1, 1, near});
    return {high.x - low.x, high.y - low.y};
}

void EditCtrl::Init() {
    const rt::Vec2 view = GetScreenSize();
    if (view.x > 0) {
        // The columns share the view's width: a view 22 wide with 11 columns gives a sizeX of 2
        // and a sizeY of 1.732.
        Coordinate::sizeX = view.x / static_cast<float>(Coordinate::width);
        Coordinate::sizeY = Coordinate::sizeX * 0.866f;
    }
    // Must come before the grid is replaced: the old cells are how the views and marks are found
    // to be given back.
    ReturnViews();
    grid = std::make_unique<Grid>();
    currentBubble = std::make_shared<Data::Bubble>();
    currentBubble->c = static_cast<int32_t>(BubbleColor::Red);
    currentBubble->t = kNormal;
    DefaultBoardMake();
    // Row 0 starts under the top of the view the first time; later empties keep the designer's
    // scroll.
    if (board && viewCamera && !boardPlaced_) {
        const rt::Vec3 top = viewCamera->ViewportToWorldPoint({0.5f, 1, viewCamera->nearClipPlane()});
        rt::Vec3 at = board->transform().position();
        // Only the height follows the view's top edge by an offset: with a sizeY of 1.732 the
        // board's origin lands about 1.56 below it. Delete clears the flag, so the next Init
        // places the board again.
        board->transform().SetPosition({top.x, top.y - Coordinate::sizeY * 0.9f, at.z});
        boardPlaced_ = true;
    }
}

void EditCtrl::DefaultBoardMake() {
    if (!board) return;
    // Counts the cells in row order and doubles as the index into defaultBoards, so a tile keeps
    // its cell from one call to the next.
    size_t n = 0;
    for (int32_t y = 0; y < ROWS; ++y) {
        for (int32_t x = 0; x < Coordinate::RowWidth(y); ++x) {
            // The tiles already laid are moved to the new cell size instead of being given back
            // and taken again: a thousand pool objects a clear would otherwise pile up until
            // the pool's next recycling.
            rt::Ref<rt::GameObject> tile = n < defaultBoards.size() ? defaultBoards[n] : rt::Ref<rt::GameObject>();
            if (!tile) {
                tile = VHPool::GetItem(TILE_POOL_NAME, board);
                if (!tile) return;
                tile->SetParent(board, false);
                // A slot whose tile has gone is refilled in place; past the end the list grows.
                if (n < defaultBoards.size())
                    defaultBoards[n] = tile;
                else
                    defaultBoards.push_back(tile);
            }
            tile->transform().SetLocalPosition(CellPosition({x, y}, 0));
            tile->transform().SetLocalScale(CellScale());
            ++n;
        }
    }
    // Tiles beyond the last cell go back to the pool before the list is cut to the cells laid.
    for (size_t i = n; i < defaultBoards.size(); ++i)
        if (defaultBoards[i]) VHPool::Abandon(defaultBoards[i]);
    defaultBoards.resize(n);
}

void EditCtrl::LevelLoad(const std::shared_ptr<Data::Level>& level) {
    // Set before the check, so a null level or one without bubbles still becomes the current one.
    currentLevel = level;
    if (!level || !level->bubbles) return;
    EnsureGrid();
    int32_t skipped = 0;
    for (const std::shared_ptr<Data::Bubble>& record : *level->bubbles) {
        if (!record) continue;
        const Point p{record->x, record->y};
        // The first bubble in a cell wins. Of two records at (3,0), the second is left out, as is
        // any record for a cell filled before the load.
        if (!IsValidPoint(p) || At(p.x, p.y)) {
            ++skipped;
            rt::Log::Warning("EditCtrl.LevelLoad : the bubble at " + p.ToString() +
                             (IsValidPoint(p) ? " repeats a cell; left out" : " lies outside the board; left out"));
            continue;
        }
        rt::Ref<BubbleHandler> view = TakeView(board, p, 0);
        if (!view) return;
        (*grid)[static_cast<size_t>(p.x)][static_cast<size_t>(p.y)] = view;
        view->SetData(record, BubbleState::Stay);
        MarkRandom(p, *record);
    }
    if (skipped > 0) rt::Log::Warning("EditCtrl.LevelLoad : " + std::to_string(skipped) + " bubbles were left out");
}

// Goes row by row from row 0 and left to right, so the order does not depend on the order of
// painting. The list holds the views' own records, not copies.
std::vector<std::shared_ptr<Data::Bubble>> EditCtrl::GetBubbles() const {
    std::vector<std::shared_ptr<Data::Bubble>> out;
    if (!grid) return out;
    for (int32_t y = 0; y < ROWS; ++y)
        for (int32_t x = 0; x < COLUMNS; ++x)
            if (rt::Ref<BubbleHandler> view = At(x, y); view && view->data) out.push_back(view->data);
    return out;
}

void EditCtrl::ReturnViews() {
    if (!grid) return;
    // Runs over the full column count even on the shorter rows; Remove ignores the cell that is
    // not there.
    for (int32_t y = 0; y < ROWS; ++y)
        for (int32_t x = 0; x < COLUMNS; ++x) Remove(x, y);
}

// Unlike ReturnViews, this also destroys the background tiles, and it makes the next Init position
// the board anew. The grid itself stays, with its cells empty.
void EditCtrl::Delete() {
    ReturnViews();
    for (auto& tile : defaultBoards)
        if (tile) rt::Destroy(tile);
    defaultBoards.clear();
    boardPlaced_ = false;
}

void EditCtrl::OnDestroy() { ReturnViews(); }

// --- painting and erasing --------------------------------------------------------------------------

std::vector<Point> EditCtrl::StrokeCells(Point p, bool& keyed) const {
    // Tells the caller whether a widening key is held. Q takes the row, W the neighbours, E and R
    // the two diagonals; with several held, the first in that order wins.
    keyed = true;
    std::vector<Point> cells;
    if (rt::Input::GetKey(rt::KeyCode::Q)) {
        for (int32_t x = 0; x < Coordinate::RowWidth(p.y); ++x) cells.push_back({x, p.y});
    } else if (rt::Input::GetKey(rt::KeyCode::W)) {
        // The shared neighbour list names column 10 on odd rows; the board test below drops it.
        cells = Coordinate::GetNeighborPoints(p);
    } else if (rt::Input::GetKey(rt::KeyCode::E)) {
        cells = GetRigthUpPoints(p);
    } else if (rt::Input::GetKey(rt::KeyCode::R)) {
        cells = GetRigthDownPoints(p);
    } else {
        keyed = false;
        cells.push_back(p);
    }
    // Each shape can run over the board's edge, and the callers index the grid directly, so this
    // filter is what keeps their indexes in range.
    cells.erase(std::remove_if(cells.begin(), cells.end(), [](Point c) { return !IsValidPoint(c); }), cells.end());
    return cells;
}

void EditCtrl::OnMouseLeftDrag(Point p) {
    if (!IsValidPoint(p) || !grid) return;
    SetBubbles(p, *grid, 0);
}

void EditCtrl::OnMouseRightDrag(Point p) {
    if (!IsValidPoint(p) || !grid) return;
    DeleteBubbles(p, *grid);
}

void EditCtrl::SetBubbles(Point p, Grid& cells, float z) {
    bool keyed = false;
    for (Point c : StrokeCells(p, keyed)) {
        if (keyed) {
            // A widened stroke only fills empty cells.
            if (!cells[static_cast<size_t>(c.x)][static_cast<size_t>(c.y)]) SetBubble(c, cells, z);
        } else {
            // A plain stroke also reaches occupied cells, since Put may mix the brush into the
            // colour there.
            SetBubble(c, cells, z);
        }
    }
}

void EditCtrl::SetBubble(Point p, Grid& cells, float z) {
    if (!currentBubble) return;
    Put(p, cells, z, currentBubble->c, currentBubble->t, true);
}

// Fills an empty cell or, with combine set, mixes a normal bubble's colour into a normal one
// already there. Any other occupied cell stays as it is. Row moves pass combine as false, so they
// never mix.
void EditCtrl::Put(Point p, Grid& cells, float z, int32_t color, int32_t kind, bool combine) {
    if (!IsValidPoint(p)) return;
    // A reference into the grid, so the assignment further down fills the cell itself.
    rt::Ref<BubbleHandler>& cell = cells[static_cast<size_t>(p.x)][static_cast<size_t>(p.y)];
    auto record = std::make_shared<Data::Bubble>();
    record->x = p.x;
    record->y = p.y;
    record->c = color;
    record->t = kind;
    if (combine && kind == kNormal && cell && cell->t() == kNormal) {
        const int32_t had = cell->c();
        if (color == BubbleColors::RANDOM_COLOR) return;
        // Up to 9 is a single colour; from 10 on the cell already holds two. Painting 1 over 2
        // stores 12, and as a drag repeats in every frame, the next pass finds 12 and leaves it
        // alone. The test for an equal colour does the same for a bubble just painted.
        if (had <= 9 && had != color) {
            // The brush's colour becomes the upper half over the colour the cell had.
            record->c = had + color * 10;
            cell->SetData(record, BubbleState::Stay);
            MarkRandom(p, *record);
        }
        return;
    }
    if (cell) return;
    // Taken before the cell is touched, so when the pool has no view the cell stays empty.
    rt::Ref<BubbleHandler> view = TakeView(board, p, z);
    if (!view) return;
    cell = view;
    view->SetData(record, BubbleState::Stay);
    MarkRandom(p, *record);
}

void EditCtrl::DeleteBubbles(Point p, Grid& cells) {
    bool keyed = false;
    for (Point c : StrokeCells(p, keyed))
        if (cells[static_cast<size_t>(c.x)][static_cast<size_t>(c.y)]) DeleteBubble(c, cells);
}

void EditCtrl::DeleteBubble(Point p, Grid& cells) {
    if (!IsValidPoint(p)) return;
    rt::Ref<BubbleHandler>& cell = cells[static_cast<size_t>(p.x)][static_cast<size_t>(p.y)];
    if (!cell) return;
    // The view is given back while the cell still refers to it; only then is the handle dropped,
    // and the mark after it.
    VHPool::Abandon(cell->gameObjectRef());
    cell.reset();
    Unmark(p);
}

void EditCtrl::MarkRandom(Point p, const Data::Bubble& record) {
    // Clearing first means a cell has at most one mark, and that a bubble which is no longer
    // random loses its old one.
    Unmark(p);
    if (record.c != BubbleColors::RANDOM_COLOR || !board || rt::Resources::Roots().empty()) return;
    rt::Ref<rt::GameObject> mark = rt::GameObject::Create("randomMark", board);
    const bool whole = record.t == kNormal;
    auto picture = mark->AddComponent<rt::SpriteRenderer>(
        rt::SpriteCollection::Load(plk::SpriteNames::BALL),
        whole ? plk::SpriteNames::EDITOR_RANDOM : plk::SpriteNames::EDITOR_RANDOM_DUO);
    picture->SetSortingOrder(5);
    // A normal bubble gets a full-size mark at its centre, other kinds a half-size one towards the
    // lower right. With a sizeX of 2 the sizes are 3.6 and 1.8, and the shift is 0.56 each way.
    const float size = Coordinate::sizeX * 1.8f * (whole ? 1.0f : 0.5f);
    rt::Vec3 at = CellPosition(p, -0.05f);
    if (!whole) at = {at.x + Coordinate::sizeX * 0.28f, at.y - Coordinate::sizeX * 0.28f, at.z};
    mark->transform().SetLocalPosition(at);
    mark->transform().SetLocalScale({size, size, 1});
    // Marks hang on the board and not on the bubble's view, so they are found by cell index and
    // need Unmark to go.
    marks_[Coordinate::PuzzleToIndex(p)] = mark;
}

void EditCtrl::Unmark(Point p) {
    auto it = marks_.find(Coordinate::PuzzleToIndex(p));
    if (it == marks_.end()) return;
    if (it->second) {
        // Switched off first, so the mark is out of sight whenever the destruction takes effect.
        it->second->SetActive(false);
        rt::Destroy(it->second);
    }
    marks_.erase(it);
}

void EditCtrl::Remove(int32_t x, int32_t y) {
    if (grid && IsValidPoint(x, y)) DeleteBubble({x, y}, *grid);
}

// --- rows --------------------------------------------------------------------------------------------

void EditCtrl::AddTowLinesInGrid(Point p) {
    // Update calls this in each frame the button is held; the remembered point limits it to one
    // insertion per cell entered.
    if (p == prevPoint) return;
    prevPoint = p;
    if (p.y < 0 || p.y >= ROWS || !grid) return;
    Grid& cells = *grid;
    // Runs from the bottom up, so each source row is read before it is overwritten. Inserting at
    // row 3 moves row 3 to 5 and 4 to 6, leaves 3 and 4 empty and drops what stood in the last two
    // rows. Shifting by two keeps odd rows on odd rows, so the columns still fit.
    for (int32_t i = ROWS - 1; i >= p.y; --i) {
        for (int32_t x = 0; x < COLUMNS; ++x) {
            // The target must be emptied first, because Put leaves an occupied cell alone.
            Remove(x, i);
            if (i < p.y + 2) continue;
            // Each moved bubble is painted with its own colour and kind; the palette's brush stays.
            if (rt::Ref<BubbleHandler> above = At(x, i - 2)) Put({x, i}, cells, 0, above->c(), above->t(), false);
        }
    }
}

void EditCtrl::DeleateTowLinesInGrid(Point p) {
    if (p == prevPoint) return;
    prevPoint = p;
    if (p.y < 0 || p.y >= ROWS || !grid) return;
    Grid& cells = *grid;
    // The reverse runs from the top down for the same reason: at row 3, row 5 moves to 3 and 6 to
    // 4, and what stood in rows 3 and 4 is lost.
    for (int32_t i = p.y; i < ROWS; ++i) {
        for (int32_t x = 0; x < COLUMNS; ++x) {
            Remove(x, i);
            // The last two rows have no row two below them and stay empty.
            if (i + 2 > ROWS - 1) continue;
            if (rt::Ref<BubbleHandler> below = At(x, i + 2)) Put({x, i}, cells, 0, below->c(), below->t(), false);
        }
    }
}

// --- input -------------------------------------------------------------------------------------------

std::optional<Point> EditCtrl::CellAtScreen(rt::Vec2 screen) const {
    if (!viewCamera || !board) return std::nullopt;
    // The palette beside the board shares the mouse: a press there is no stroke.
    if (!viewCamera->pixelRect().Contains(screen)) return std::nullopt;
    const rt::Vec3 world = viewCamera->ScreenToWorldPoint({screen.x, screen.y, 0});
    // The conversion into the board's own space undoes its scroll and zoom, so the cell is right
    // at any view. The result may lie off the board; the handlers check that.
    return Coordinate::WorldToPuzzle(board->transform().InverseTransformPoint(world));
}

void EditCtrl::Update() {
    const bool left = rt::Input::GetMouseButton(0);
    // With both buttons held, only the left one counts.
    const bool right = !left && rt::Input::GetMouseButton(1);
    bool rowsMoved = false;
    if (left || right) {
        // A touch takes precedence over the mouse position.
        const rt::Vec2 pointer = rt::Input::touchCount() > 0
                                     ? rt::Input::GetTouch(0).position
                                     : rt::Vec2{rt::Input::mousePosition().x, rt::Input::mousePosition().y};
        if (std::optional<Point> cell = CellAtScreen(pointer)) {
            // X switches from cells to rows: the left button inserts two rows, the right one
            // removes two.
            const bool rows = rt::Input::GetKey(rt::KeyCode::X);
            if (left)
                rows ? OnMouseLeftClick(*cell) : OnMouseLeftDrag(*cell);
            else
                rows ? OnMouseRightClick(*cell) : OnMouseRightDrag(*cell);
            rowsMoved = rows;
        }
    }
    // Forgetting the point as soon as X or the button is released, or the pointer leaves the view,
    // lets the next press on the same cell act again.
    if (!rowsMoved) prevPoint = {-1, -1};

    if (!board) return;
    rt::Transform& tr = board->transform();
    const float scale = tr.localScale().x;
    // Tenths kept exact, so the zoom stops at 0.5 and 1 instead of drifting past them.
    auto rescale = [&tr](float s) {
        s = std::round(s * 10.0f) / 10.0f;
        tr.SetLocalScale({s, s, s});
    };
    // Moves one unit per frame while held; Down raises the board to bring lower rows into view.
    // The else chain lets one arrow act at a time.
    if (rt::Input::GetKey(rt::KeyCode::DownArrow)) {
        rt::Vec3 at = tr.localPosition();
        tr.SetLocalPosition({at.x, at.y + 1, at.z});
    } else if (rt::Input::GetKey(rt::KeyCode::UpArrow)) {
        rt::Vec3 at = tr.localPosition();
        tr.SetLocalPosition({at.x, at.y - 1, at.z});
    } else if (rt::Input::GetKey(rt::KeyCode::LeftArrow)) {
        // The limits are strict, so a step from 0.6 reaches 0.5 and the next press does nothing.
        if (scale > 0.5f) rescale(scale - 0.1f);
    } else if (rt::Input::GetKey(rt::KeyCode::RightArrow)) {
        if (scale < 1.0f) rescale(scale + 0.1f);
    }
}
