#pragma once
// The board of one level: the bubble view of each cell, the clouds placed at the start, a
// see-through ghost that a landed shot covered, and the board queries of the rules. The views
// hang under this component's object, which the board scroll moves.
//
// Cells are kept row after row (index y * rows + x), so a growth only appends rows. Every count,
// list and search walks the used rows only: board order (rows from 0, x from 0 to 10), stopping
// after the first empty row at or past lastCols.
#include <cstdint>
#include <memory>
#include <vector>

#include "data/Level.h"
#include "puzzle/BubbleHandler.h"
#include "puzzle/BubbleKinds.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "util/MSRandom.h"
#include "util/Point.h"

class BubbleGrid : public rt::Component {
    RT_COMPONENT(BubbleGrid, rt::Component, "BubbleGrid")
public:
    using View = rt::Ref<BubbleHandler>;

    static constexpr int32_t INITIAL_ROWS = 100;
    static constexpr int32_t GROWTH_ROWS = 50;
    // Rows beyond this are refused: a level record that far down is corrupt, and growing to it
    // would allocate without bound.
    static constexpr int32_t MAX_ROWS = 10000;

    std::vector<View> initClouds;
    View remainGhostBubble;
    // The names are historical and swapped: `rows` is the number of columns (11) and `cols` the
    // number of rows allocated (100 after Init, 50 more per growth).
    int32_t rows = 11;
    int32_t cols = 0;
    float collisionRate = 0.59f;
    int32_t lastCols = 0;  // one more than the lowest row that received a bubble since Init
    Point dovePoint;

    // Colour draws of Create; tests seed it.
    Vornhale::MSRandom random;

    // Building and changing.
    void Init();
    // Places one level record as a new view; none when the record's cell is off the board.
    View Create(const Data::Bubble& record, const std::vector<int32_t>& colors, bool isEvent = false);
    // Puts a landed shot into a cell; false (nothing changed) for a cell off the board.
    bool Set(const Point& point, const View& view);
    void ExtendGrid();
    void Destroy(const Point& point);
    void RemoveCloud(const View& view);
    void SetRemainGhost();
    void SetIceShine(int32_t row);

    // Looking up.
    View Get(const Point& p) const { return Get(p.x, p.y); }
    View Get(int32_t x, int32_t y) const;
    bool IsValidPoint(int32_t x, int32_t y) const { return x >= 0 && x < rows && y >= 0 && y < cols; }
    std::vector<View> GetNeighborBubbles(int32_t x, int32_t y) const;
    std::vector<View> GetNeighborBubbles(const View& view) const;
    std::vector<View> GetNeighborBubblesByState(int32_t x, int32_t y, BubbleState state) const;
    static bool ContainPoint(const std::vector<Point>& points, const Point& point);
    int32_t GetLastCols() const { return lastCols; }

    // Counts and lists, in board order.
    int32_t GetRemainCount() const;
    int32_t GetRemainColorBubbleCount() const;
    std::vector<View> GetRemainBubbles() const;
    std::vector<View> GetAllDropBubbles();
    int32_t GetHighY() const;
    int32_t GetHighY(const std::vector<View>& dropBubbles) const;
    std::vector<View> GetBubbles(BubbleType kind) const;
    std::vector<View> GetBubbles(BubbleState state) const;
    std::vector<View> GetGhostBubbles() const;
    std::vector<View> GetChangeSpikeBubbles() const;
    std::vector<View> GetChangeBubbles() const;
    std::vector<View> GetSpecialBubbles() const;
    std::vector<View> GetDropBubbles(int32_t parkingY) const;
    std::vector<View> GetCloudBubbles() const;
    std::vector<View> GetBubbleOverDeadline(int32_t deadline, int32_t highY) const;
    std::vector<Point> GetVacantPoints() const;
    std::vector<int32_t> GetRemainColor(int32_t lineCount) const;
    std::vector<View> GetUnLinkBubble(int32_t parkingY);
    std::vector<View> GetUnLinkCloud() const;
    // Positions in world space.
    bool IsCollidingBubble(rt::Vec3 start, rt::Vec3 end) const;
    // The colour help of the shooter queue: the colours at the open lower edge within `lines`
    // rows above the lowest row, or none when the data set and the streak say no help this time
    // (a draw on `random`). isShooter logs the decision.
    std::vector<int32_t> GetEdgeColors(int32_t lines, bool isShooter);
    // The cells, empty or holding a bubble not at rest, that touch a resting bubble: within the
    // eleven rows from the lowest row up, else the first row further up that has some.
    std::vector<Point> GetEdgeBubblePointsInScreen() const;

private:
    View& Cell(int32_t x, int32_t y) { return grid_[static_cast<size_t>(y) * static_cast<size_t>(rows) + static_cast<size_t>(x)]; }
    const View& Cell(int32_t x, int32_t y) const {
        return grid_[static_cast<size_t>(y) * static_cast<size_t>(rows) + static_cast<size_t>(x)];
    }
    // Grows until the row exists; false when the row is beyond MAX_ROWS.
    bool EnsureRow(int32_t y);
    int32_t RandomColor(const std::vector<int32_t>& colors, const char* what);
    template <class F>
    void ScanUsed(int32_t fromRow, F&& f) const;
    template <class Pred>
    std::vector<View> Collect(Pred&& pred) const;

    std::vector<View> grid_;
    // The link search's lists, kept between searches so that a search allocates nothing.
    std::vector<BubbleHandler*> linkScratch_;
    std::vector<BubbleHandler*> cellScratch_;
};
