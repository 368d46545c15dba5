#pragma once
// The level editor's board: the hexagonal board of 11 columns and 100 rows with a background
// tile in every cell, a bubble view in every painted cell, and the designer's mouse and keys
// turned into painting, erasing, two-row inserts and deletes, scrolling and zooming.
//
// Mouse: the left button paints the brush, the right one erases; with X held they insert or
// delete two rows at the pointer instead. Q, W, E or R held widen a stroke to the row, the
// ring around the cell, or one of the two diagonals. The arrows scroll (up, down) and zoom
// (left, right) the board.
//
// The brush is a record shared with the palette; every bubble put down gets a record of its
// own, so nothing on the board shares the brush. A level's own records are bound to the views
// it loads, so reading the board back gives those very records (with what painting changed).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "data/Level.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "util/Point.h"

class BubbleHandler;
namespace rt {
class Camera;
}

class EditCtrl : public rt::Component {
    RT_COMPONENT(EditCtrl, rt::Component, "EditCtrl")
public:
    static constexpr int32_t COLUMNS = 11;
    static constexpr int32_t ROWS = 100;
    // The pooled background tile of one cell.
    static constexpr const char* TILE_POOL_NAME = "DefaultBoard";

    using Grid = std::array<std::array<rt::Ref<BubbleHandler>, ROWS>, COLUMNS>;  // [x][y]

    rt::Ref<rt::Camera> viewCamera;
    rt::Ref<rt::GameObject> board;
    std::unique_ptr<Grid> grid;
    std::shared_ptr<Data::Bubble> currentBubble;
    std::shared_ptr<Data::Level> currentLevel;
    std::vector<rt::Ref<rt::GameObject>> defaultBoards;
    Point prevPoint{-1, -1};

    // Fits the cells to the camera's width, empties the board, lays the tiles and makes the
    // brush a new red Normal record.
    void Init();
    // Puts the level's records on the (emptied) board. A record outside the board, or on a cell
    // an earlier record took, is left out with a warning: it could not be shown or saved.
    void LevelLoad(const std::shared_ptr<Data::Level>& level);
    // Every record on the board, row 0 first, left to right in each row.
    std::vector<std::shared_ptr<Data::Bubble>> GetBubbles() const;
    // Empties the board and destroys the tiles (the scene is left).
    void Delete();

    // The pointer's actions at a cell.
    void OnMouseLeftClick(Point p) { AddTowLinesInGrid(p); }
    void OnMouseLeftDrag(Point p);
    void OnMouseRightClick(Point p) { DeleateTowLinesInGrid(p); }
    void OnMouseRightDrag(Point p);

    // The brush at p, widened by the held key (see the header comment).
    void SetBubbles(Point p, Grid& cells, float z);
    // The brush into one cell: a new bubble on an empty cell; on a Normal bubble of one colour a
    // Normal brush of another colour makes the two-coloured bubble of both (the cell's colour
    // low, the brush's high: 2 over 4 is 24); anything else stays.
    void SetBubble(Point p, Grid& cells, float z);
    void DeleteBubbles(Point p, Grid& cells);
    void DeleteBubble(Point p, Grid& cells);
    // Two empty rows at p.y, the rows under it moved down two (rows 98 and 99 fall off).
    void AddTowLinesInGrid(Point p);
    // Rows p.y and p.y + 1 removed, the rows under them moved up two.
    void DeleateTowLinesInGrid(Point p);

    // Whether (x, y) is a cell of the board: 11 columns on even rows, 10 on odd ones, rows 0-99.
    static bool IsValidPoint(int32_t x, int32_t y);
    static bool IsValidPoint(Point p) { return IsValidPoint(p.x, p.y); }
    // p, its up-right and its down-left neighbour; p, its up-left and its down-right one.
    static std::vector<Point> GetRigthUpPoints(Point p);
    static std::vector<Point> GetRigthDownPoints(Point p);
    // The camera's view in world units.
    rt::Vec2 GetScreenSize() const;
    void DefaultBoardMake();

    // The view in a cell (none outside the board or on an empty cell).
    rt::Ref<BubbleHandler> At(int32_t x, int32_t y) const;
    // The cell under a screen point, or none when the point lies outside the board's camera.
    std::optional<Point> CellAtScreen(rt::Vec2 screen) const;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    // One cell painted with a given colour and kind (the brush, or a moved bubble's own).
    void Put(Point p, Grid& cells, float z, int32_t color, int32_t kind, bool combine);
    void Remove(int32_t x, int32_t y);
    void ReturnViews();
    // The cells a stroke at p covers under the held key; `keyed` tells whether a key widened it.
    std::vector<Point> StrokeCells(Point p, bool& keyed) const;
    void EnsureGrid();
    // The random colour has no picture of its own in the bubble view: a mark over the cell
    // shows it (the whole bubble for a Normal one, a badge on the other kinds).
    void MarkRandom(Point p, const Data::Bubble& record);
    void Unmark(Point p);

    bool boardPlaced_ = false;
    std::map<int32_t, rt::Ref<rt::GameObject>> marks_;  // by cell index
};
