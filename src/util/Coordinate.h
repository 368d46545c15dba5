#pragma once
// The hexagonal board's fixed geometry, shared by the puzzle, the content generator and the
// level editor: cells against board-space positions, neighbour lists and rings, and the two
// segment tests of the shot path. Even rows hold 11 cells, odd rows 10 shifted right by half a
// cell; row 0 is the top and rows grow downward (board y = -sizeY * row).
//
// It also keeps the two level controllers that can exist (the play scene's and the challenge
// play scene's) and answers the one of the scene that is showing. The controller type lives in
// the puzzle area above this one, so only its handle is kept here.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "util/Point.h"

class PuzzleCtrl;

class Coordinate {
public:
    // The scene name under which a controller counts as the play scene's.
    static constexpr const char* PLAY_SCENE = "PlayScene";

    inline static rt::Ref<PuzzleCtrl> PlayPC;
    inline static rt::Ref<PuzzleCtrl> ChallengePC;

    inline static int32_t width = 11;   // cells in an even row
    inline static int32_t height = 16;  // nominal rows; nothing reads it
    inline static float sizeX = 1.0f;   // distance between two cells of a row
    // Distance between two rows. Deliberately 0.866 and not sqrt(3)/2: every stored position
    // and every tuned radius of the game was made with this value.
    inline static float sizeY = 0.866f;

    // The name of the scene that is showing. The scene manager lives above this area, so the
    // puzzle area installs the source when it registers; without one no scene is showing.
    static void SetSceneNameSource(std::function<std::string()> source);
    static std::string CurrentSceneName();
    // PlayPC while the showing scene is the play scene, else ChallengePC.
    static rt::Ref<PuzzleCtrl> PC();

    static bool IsOddRow(int32_t y) { return (y & 1) != 0; }
    // Cells of the row: 11 on even rows, 10 on odd ones.
    static int32_t RowWidth(int32_t y) { return IsOddRow(y) ? width - 1 : width; }
    // Whether the cell is one a bubble may occupy (row >= 0, column inside its row).
    static bool IsCellOnBoard(int32_t x, int32_t y) { return y >= 0 && x >= 0 && x < RowWidth(y); }

    // Cell to board-space position; any integers, nothing clamped.
    static rt::Vec3 PuzzleToWorld(const Point& p) { return PuzzleToWorld(p.x, p.y); }
    static rt::Vec3 PuzzleToWorld(int32_t x, int32_t y);
    // Board-space position to cell, halves rounded to even; not clamped.
    static Point WorldToPuzzle(rt::Vec3 position);

    // Up to six neighbours in a fixed order, without a heap list (the searches run on it).
    struct Neighbors {
        std::array<Point, 6> cells;
        int32_t count = 0;
        const Point* begin() const { return cells.data(); }
        const Point* end() const { return cells.data() + count; }
    };
    static Neighbors NeighborsOf(int32_t x, int32_t y);
    static std::vector<Point> GetNeighborPoints(const Point& p) { return GetNeighborPoints(p.x, p.y); }
    static std::vector<Point> GetNeighborPoints(int32_t x, int32_t y);
    // Rings around a cell as one list without repeats; with count >= 2 the centre is in it.
    static std::vector<Point> GetNeighbor2Points(const Point& p, int32_t count);

    // Distance from the point to the segment, or 999 when its foot lies beside the segment.
    static float GetDistancePointToLine(rt::Vec2 point, rt::Vec2 start, rt::Vec2 end);
    // Crossing of two segments, or the zero vector when they do not cross.
    static rt::Vec3 GetIntersectPoint(rt::Vec2 a1, rt::Vec2 a2, rt::Vec2 b1, rt::Vec2 b2);

    static int32_t PuzzleToIndex(int32_t x, int32_t y) { return x + y * width; }
    static int32_t PuzzleToIndex(const Point& p) { return PuzzleToIndex(p.x, p.y); }
    static Point IndexToPuzzle(int32_t index) { return {index % width, index / width}; }

private:
    inline static std::function<std::string()> sceneNameSource_;
};
