/*
 * Keeps the bubble views of a level in one flat row-by-row array, fills it from level records and
 * landed shots, and answers the rules' questions about it. Create and Set put a view into a cell
 * and raise lastCols, which tells the scan behind the counts and lists where it may stop. A view
 * also carries its own cell in its record, and the neighbour and link searches read that copy, so
 * array and record have to agree. The link search borrows the views' state field for its marks.
 */
#include "puzzle/BubbleGrid.h"

#include <algorithm>
#include <string>

#include "data/Common.h"
#include "data/DataContainer.h"
#include "pool/VHPool.h"
#include "puzzle/PuzzleCtrl.h"
#include "puzzle/ViewList.h"
#include "runtime/kernel/Log.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "util/Coordinate.h"

namespace {


using ViewList::Holds;

// Keeps the order of first appearance, so the result depends on the order in which the board is
// walked. The linear search is enough for a handful of colours.
void AddColor(std::vector<int32_t>& out, int32_t c) {
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
}

bool IsRestingColor(const BubbleHandler& b) {
    return b.state == BubbleState::Stay && PuzzleCtrl::IsColorType(b.t());
}

// A two-coloured bubble counts for both of its halves: the pair of 1 and 3, which Create stores as
// 31, adds 1 and then 3.
void AddColorsOf(std::vector<int32_t>& out, const BubbleHandler& b) {
    const int32_t c = b.c();
    AddColor(out, BubbleColors::Low(c));
    if (BubbleColors::IsTwoColored(c)) AddColor(out, BubbleColors::High(c));
}

}  // namespace

// An empty row above lastCols does not end the walk, because bubbles popped in the middle of the
// board leave such gaps. With lastCols 12, an empty row 5 is passed over and an empty row 12 ends
// the scan. The callback gets a reference into grid_, so it must not grow the grid while the scan
// runs.
template <class F>
void BubbleGrid::ScanUsed(int32_t fromRow, F&& f) const {
    for (int32_t y = std::max(fromRow, 0); y < cols; ++y) {
        bool any = false;
        for (int32_t x = 0; x < rows; ++x) {
            const View& v = Cell(x, y);
            if (BubbleHandler* b = v.get()) {
                any = true;
                f(v, *b);
            }
        }
        if (!any && y >= lastCols) break;
    }
}

// The list holds handles of its own, so a caller may empty or refill cells while walking it.
template <class Pred>
std::vector<BubbleGrid::View> BubbleGrid::Collect(Pred&& pred) const {
    std::vector<View> out;
    ScanUsed(0, [&](const View& v, const BubbleHandler& b) {
        if (pred(b)) out.push_back(v);
    });
    return out;
}

// Hands the views back to the pool before the array is overwritten, since the array holds the
// handles needed to find them. The fresh board has 11 * 100 = 1100 empty cells. The state of
// `random` is left as it is, so a seed set earlier still counts.
void BubbleGrid::Init() {
    for (const View& v : grid_)
        if (v) VHPool::Abandon(v->gameObjectRef());
    lastCols = 0;
    rows = 11;
    cols = INITIAL_ROWS;
    grid_.assign(static_cast<size_t>(rows) * static_cast<size_t>(cols), View());
    initClouds.clear();
    remainGhostBubble.reset();
}

// The row number is the major part of the index, so the cells already there keep their places when
// the array gets longer: 100 rows become 150, 1100 cells become 1650. The resize may move the
// array, which ends the life of references taken from Cell before.
void BubbleGrid::ExtendGrid() {
    cols += GROWTH_ROWS;
    grid_.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols));
}

// Row 160 on a fresh board grows it twice, from 100 to 150 to 200 rows; row 9999 is the last one
// accepted. A negative row is not refused here, so Create and Set test the cell with IsCellOnBoard
// first.
bool BubbleGrid::EnsureRow(int32_t y) {
    if (y >= MAX_ROWS) return false;
    if (grid_.empty()) Init();
    while (y >= cols) ExtendGrid();
    return true;
}

// Next is asked for 0 up to the list's size and the result is used directly as an index, so the
// upper bound counts as exclusive. The order of these calls matters for a seeded run: one draw
// more or less shifts the colours of the bubbles created after it.
int32_t BubbleGrid::RandomColor(const std::vector<int32_t>& colors, const char* what) {
    const std::vector<int32_t>* from = &colors;
    if (colors.empty()) {
        // A level without a colour list would otherwise index an empty list.
        rt::Log::Warning(std::string("BubbleGrid.Create : no level colours for ") + what + "; drawing from all six");
        from = &BubbleColors::All();
    }
    const int32_t r = random.Next(0, static_cast<int32_t>(from->size()));
    return (*from)[static_cast<size_t>(r)];
}

// Settles kind and colour first, then takes a view from the pool, poses it, binds the record and
// fills the cell last. A failure on the way returns an empty handle and leaves the cell as it was.
BubbleGrid::View BubbleGrid::Create(const Data::Bubble& record, const std::vector<int32_t>& colors, bool isEvent) {
    if (!Coordinate::IsCellOnBoard(record.x, record.y) || record.y >= MAX_ROWS) {
        rt::Log::Error("BubbleGrid.Create : cell [" + std::to_string(record.x) + "," + std::to_string(record.y) +
                       "] is off the board; record skipped");
        return {};
    }
    EnsureRow(record.y);
    const rt::Vec3 pos = Coordinate::PuzzleToWorld(record.x, record.y);
    // A copy, because the kind and colour are rewritten below and the level's own record has to
    // keep its Morph, Duo or random entry for the next time it is built.
    auto data = std::make_shared<Data::Bubble>(Data::Bubble{record.x, record.y, record.c, record.t});
    lastCols = std::max(lastCols, record.y + 1);

    // The event case comes first and replaces the recorded kind, so a Morph or Duo record placed
    // as an event takes neither of the draws below.
    if (isEvent) {
        data->t = ToInt(BubbleType::Event);
        if (data->c == BubbleColors::RANDOM_COLOR) data->c = RandomColor(colors, "a random colour");
    } else if (data->t == ToInt(BubbleType::Morph)) {
        data->c = RandomColor(colors, "Morph");
    } else if (data->t == ToInt(BubbleType::Duo)) {
        // A copy of the colour list, since the first colour drawn is taken out before the second
        // draw. From {1, 3, 4}, index 1 gives 3, the rest is {1, 4}, and a second draw of 1 makes
        // the pair 31.
        std::vector<int32_t> rest = colors.empty() ? BubbleColors::All() : colors;
        if (colors.empty()) rt::Log::Warning("BubbleGrid.Create : no level colours for Duo; drawing from all six");
        const int32_t ia = random.Next(0, static_cast<int32_t>(rest.size()));
        const int32_t a = rest[static_cast<size_t>(ia)];
        rest.erase(rest.begin() + ia);
        // Any copy of the first colour is gone too, so the second one really differs.
        rest.erase(std::remove(rest.begin(), rest.end(), a), rest.end());
        if (rest.empty()) {
            // One colour only: a two-coloured bubble of it would be no two-coloured bubble.
            data->c = a;
        } else {
            const int32_t b = rest[static_cast<size_t>(random.Next(0, static_cast<int32_t>(rest.size())))];
            // The smaller colour goes to the ones and the larger to the tens, so a pair has one
            // value whichever colour came first. It also keeps colour 0 visible: 0 and 2 give 20,
            // while the other way round would give 2, a plain colour.
            data->c = std::min(a, b) + std::max(a, b) * 10;
        }
        // From here on the bubble is an ordinary one with one or two colours, and SetNormal draws
        // it.
        data->t = ToInt(BubbleType::Normal);
    } else if (data->c == BubbleColors::RANDOM_COLOR) {
        data->c = RandomColor(colors, "a random colour");
    }

    View view = VHPool::GetItem<BubbleHandler>(BubbleHandler::POOL_NAME, gameObjectRef());
    if (!view) {
        rt::Log::Error("BubbleGrid.Create : the pool gave no Bubble view");
        return {};
    }
    rt::Transform& tr = view->transform();
    // PuzzleToWorld gives a place relative to the board object, so it is set as a local position
    // and the view moves along when the board scrolls.
    tr.SetLocalPosition({pos.x, pos.y, 0.0f});
    // CoAnimationDrop makes the body dynamic and switches the collider on for the fall. A bubble
    // at rest needs neither, or physics would pull it out of its cell.
    if (auto body = view->GetComponent<rt::Rigidbody2D>()) body->SetBodyType(rt::RigidbodyType2D::Static);
    if (auto col = view->GetComponent<rt::CircleCollider2D>()) col->SetEnabled(false);
    if (data->t == ToInt(BubbleType::Cloud)) initClouds.push_back(view);
    // A smaller z is nearer to the camera, so this kind is drawn in front of its neighbours.
    if (data->t == ToInt(BubbleType::Wolf)) {
        rt::Vec3 p = tr.localPosition();
        p.z -= 0.2f;
        tr.SetLocalPosition(p);
    }
    view->gameObject().SetName("bubble[" + std::to_string(data->x) + "," + std::to_string(data->y) + "]");
    // Grid and view share this record from now on; a later change of its colour or kind by the
    // view is what the queries here read.
    view->SetData(data, BubbleState::Stay);
    tr.SetLocalScale({Coordinate::sizeX, Coordinate::sizeX, Coordinate::sizeX});
    Cell(data->x, data->y) = view;
    return view;
}

// The cell is checked before EnsureRow, so a refused point does not grow the board. A missing view
// is refused in the same way as a bad cell.
bool BubbleGrid::Set(const Point& point, const View& view) {
    if (!view || !Coordinate::IsCellOnBoard(point.x, point.y) || !EnsureRow(point.y)) {
        rt::Log::Error("BubbleGrid.Set : cell " + point.ToString() + " is off the board");
        return false;
    }
    // Taken after EnsureRow, because a growth could move the array and leave this reference
    // pointing at old memory.
    View& cell = Cell(point.x, point.y);
    // The covered ghost's handle is saved before the cell is overwritten. SetRemainGhost later
    // decides whether it comes back. There is room for one ghost at a time.
    if (cell && cell->t() == ToInt(BubbleType::GhostDisable)) remainGhostBubble = cell;
    view->gameObject().SetParent(gameObjectRef());
    view->transform().SetLocalPosition(Coordinate::PuzzleToWorld(point));
    if (!view->data) view->data = std::make_shared<Data::Bubble>();
    // The record must name the new cell: neighbour lookups and the link search start from x() and
    // y() of the view, not from its place in the array.
    view->data->x = point.x;
    view->data->y = point.y;
    view->gameObject().SetName("bubble");
    cell = view;
    lastCols = std::max(lastCols, point.y + 1);
    return true;
}

// Empties the cell and leaves the view alone, so whoever still holds it has to give it back to the
// pool. lastCols stays too, which makes later scans walk a few empty rows but skip no bubble.
void BubbleGrid::Destroy(const Point& point) {
    if (IsValidPoint(point.x, point.y)) Cell(point.x, point.y).reset();
}

// Compares by identity and does nothing when the cloud is not in the list, so a repeated call has
// no effect.
void BubbleGrid::RemoveCloud(const View& view) {
    auto it = std::find_if(initClouds.begin(), initClouds.end(), [&](const View& v) { return v.get() == view.get(); });
    if (it != initClouds.end()) initClouds.erase(it);
}

// Settles the ghost that Set put aside. If the covering shot has left the cell, the ghost takes
// its place again; if the cell is filled, it goes back to the pool. It is forgotten either way, so
// a second call does nothing.
void BubbleGrid::SetRemainGhost() {
    if (View ghost = remainGhostBubble) {
        const Point at(ghost->x(), ghost->y());
        if (IsValidPoint(at.x, at.y) && !Cell(at.x, at.y))
            Cell(at.x, at.y) = ghost;
        else
            VHPool::Abandon(ghost->gameObjectRef());
    }
    remainGhostBubble.reset();
}

// Covers ten rows ending at `row`: 12 gives rows 3 to 12, 4 gives rows 0 to 4. Calling it again
// for overlapping rows is fine, because a bubble that has its shine ignores the request.
void BubbleGrid::SetIceShine(int32_t row) {
    for (int32_t y = std::max(row - 9, 0); y <= row && y < cols; ++y)
        for (int32_t x = 0; x < rows; ++x)
            if (BubbleHandler* b = Cell(x, y).get(); b && b->kind() == BubbleType::Ice) b->SetIceShine();
}

// A cell outside the array reads as empty instead of failing. The neighbour searches rely on this
// and pass in points beyond the edges unchecked.
BubbleGrid::View BubbleGrid::Get(int32_t x, int32_t y) const {
    if (!IsValidPoint(x, y) || grid_.empty()) return {};
    return Cell(x, y);
}

std::vector<BubbleGrid::View> BubbleGrid::GetNeighborBubbles(int32_t x, int32_t y) const {
    std::vector<View> out;
    if (!IsValidPoint(x, y)) return out;
    for (const Point& p : Coordinate::NeighborsOf(x, y))
        if (View v = Get(p)) out.push_back(v);
    return out;
}

// Starts from the cell in the view's record, so it also works for a view that has already been
// taken out of the array.
std::vector<BubbleGrid::View> BubbleGrid::GetNeighborBubbles(const View& view) const {
    if (!view) return {};
    return GetNeighborBubbles(view->x(), view->y());
}

std::vector<BubbleGrid::View> BubbleGrid::GetNeighborBubblesByState(int32_t x, int32_t y, BubbleState state) const {
    std::vector<View> out;
    for (const View& v : GetNeighborBubbles(x, y))
        if (v->state == state) out.push_back(v);
    return out;
}

bool BubbleGrid::ContainPoint(const std::vector<Point>& points, const Point& point) {
    return std::find(points.begin(), points.end(), point) != points.end();
}

// Counts what still sits in a cell whatever its state, so bubbles marked as matched or falling are
// included until their cells are emptied.
int32_t BubbleGrid::GetRemainCount() const {
    int32_t n = 0;
    ScanUsed(0, [&](const View&, const BubbleHandler&) { ++n; });
    return n;
}

// A two-coloured bubble counts once here, although it adds two colours to GetRemainColor.
int32_t BubbleGrid::GetRemainColorBubbleCount() const {
    int32_t n = 0;
    ScanUsed(0, [&](const View&, const BubbleHandler& b) {
        if (IsRestingColor(b)) ++n;
    });
    return n;
}

std::vector<BubbleGrid::View> BubbleGrid::GetRemainBubbles() const {
    return Collect([](const BubbleHandler&) { return true; });
}

// Marks the views themselves and leaves their cells filled, so GetBubbles with the Drop state
// finds the same bubbles afterwards.
std::vector<BubbleGrid::View> BubbleGrid::GetAllDropBubbles() {
    std::vector<View> all = GetRemainBubbles();
    for (const View& v : all) v->state = BubbleState::Drop;
    return all;
}

// Rows are numbered downwards, so the highest y is the lowest row on screen. An empty board gives
// 0, the same as a board with bubbles in row 0 alone.
int32_t BubbleGrid::GetHighY() const {
    int32_t high = 0;
    ScanUsed(0, [&](const View&, const BubbleHandler& b) { high = std::max(high, b.y()); });
    return high;
}

// Gives the lowest row as it will be once the listed bubbles are gone, while they are still in
// their cells. If the board reaches row 12 and the list holds the bubbles of rows 9 to 12, the
// result is the lowest occupied row down to 8.
int32_t BubbleGrid::GetHighY(const std::vector<View>& dropBubbles) const {
    // The list is as long as the board's lower part after a big drop: a sorted copy of its
    // pointers keeps the scan linear (a lookup per cell in the list itself was quadratic).
    std::vector<const BubbleHandler*> leaving;
    leaving.reserve(dropBubbles.size());
    for (const View& v : dropBubbles)
        if (const BubbleHandler* b = v.get()) leaving.push_back(b);
    std::sort(leaving.begin(), leaving.end());
    int32_t high = 0;
    ScanUsed(0, [&](const View&, const BubbleHandler& b) {
        if (!std::binary_search(leaving.begin(), leaving.end(), &b)) high = std::max(high, b.y());
    });
    return high;
}

std::vector<BubbleGrid::View> BubbleGrid::GetBubbles(BubbleType kind) const {
    return Collect([kind](const BubbleHandler& b) { return b.t() == ToInt(kind); });
}

std::vector<BubbleGrid::View> BubbleGrid::GetBubbles(BubbleState state) const {
    return Collect([state](const BubbleHandler& b) { return b.state == state; });
}

std::vector<BubbleGrid::View> BubbleGrid::GetGhostBubbles() const {
    return Collect([](const BubbleHandler& b) {
        return b.kind() == BubbleType::GhostEnable || b.kind() == BubbleType::GhostDisable;
    });
}

std::vector<BubbleGrid::View> BubbleGrid::GetChangeSpikeBubbles() const {
    return Collect([](const BubbleHandler& b) {
        return b.kind() == BubbleType::SpikeEnable || b.kind() == BubbleType::SpikeDisable;
    });
}

std::vector<BubbleGrid::View> BubbleGrid::GetChangeBubbles() const {
    return Collect([](const BubbleHandler& b) {
        return b.kind() == BubbleType::Morph || b.kind() == BubbleType::SpikeEnable || b.kind() == BubbleType::SpikeDisable;
    });
}

// Selects by state, not by kind: a Fire bubble that is merely resting on the board is not in the
// list.
std::vector<BubbleGrid::View> BubbleGrid::GetSpecialBubbles() const {
    return Collect([](const BubbleHandler& b) {
        return b.state == BubbleState::Lightning || b.state == BubbleState::Fire || b.state == BubbleState::Beam;
    });
}

// The row argument has no influence; the whole used board is searched.
std::vector<BubbleGrid::View> BubbleGrid::GetDropBubbles(int32_t /*parkingY*/) const {
    return GetBubbles(BubbleState::Drop);
}

// Reads the list of clouds made by Create rather than the array, so a cloud is still found after
// its cell was emptied, until RemoveCloud takes it out.
std::vector<BubbleGrid::View> BubbleGrid::GetCloudBubbles() const {
    std::vector<View> out;
    for (const View& v : initClouds)
        if (v && v->state == BubbleState::Cloud) out.push_back(v);
    return out;
}

// Both ends count: deadline 10 and highY 12 give rows 10, 11 and 12. A highY above the deadline
// gives an empty list.
std::vector<BubbleGrid::View> BubbleGrid::GetBubbleOverDeadline(int32_t deadline, int32_t highY) const {
    std::vector<View> out;
    for (int32_t y = std::max(deadline, 0); y <= highY && y < cols; ++y)
        for (int32_t x = 0; x < rows; ++x)
            if (const View& v = Cell(x, y)) out.push_back(v);
    return out;
}

// An empty cell between several bubbles is met once from each of them, hence the test against the
// list so far. The points come in the order they are met, not in board order.
std::vector<Point> BubbleGrid::GetVacantPoints() const {
    std::vector<Point> out;
    ScanUsed(0, [&](const View&, const BubbleHandler& b) {
        for (const Point& p : Coordinate::NeighborsOf(b.x(), b.y()))
            if (Coordinate::IsCellOnBoard(p.x, p.y) && !Get(p) && !ContainPoint(out, p)) out.push_back(p);
    });
    return out;
}

// Looks at the lower part of the board first. With the lowest row 20 and lineCount 8 it reads from
// row 12 down, and turns to rows 0 to 11 only if no resting colour was found there. When start is
// 0 or less, the first pass has already seen the whole board.
std::vector<int32_t> BubbleGrid::GetRemainColor(int32_t lineCount) const {
    std::vector<int32_t> out;
    const int32_t start = GetHighY() - lineCount;
    const int32_t first = std::max(start, 0);
    ScanUsed(first, [&](const View&, const BubbleHandler& b) {
        if (IsRestingColor(b)) AddColorsOf(out, b);
    });
    if (out.empty() && start > 0) {
        for (int32_t y = 0; y < first && y < cols; ++y)
            for (int32_t x = 0; x < rows; ++x)
                if (const BubbleHandler* b = Cell(x, y).get(); b && IsRestingColor(*b)) AddColorsOf(out, *b);
    }
    return out;
}

// Finds the bubbles that have lost their hold, by a flood from the anchors through touching
// neighbours. Popped bubbles must be marked Match beforehand, so that nothing hangs from them. The
// marks overwrite other states, and what was marked ends as Stay, the returned bubbles included; a
// caller that wants them marked as falling has to do so afterwards.
std::vector<BubbleGrid::View> BubbleGrid::GetUnLinkBubble(int32_t parkingY) {
    std::vector<View> result;
    if (grid_.empty()) return result;
    const int32_t limit = std::max(parkingY, lastCols);
    // The extent of the search: rows from 0 while a row holds a view or lies above the limit.
    int32_t end = 0;
    for (int32_t y = 0; y < cols; ++y) {
        bool any = false;
        for (int32_t x = 0; x < rows && !any; ++x) any = static_cast<bool>(Cell(x, y));
        end = y + 1;
        if (!any && y >= limit) break;
    }

    // Each cell's handle is resolved once; the search then runs on plain pointers (nothing is
    // destroyed during it: destruction waits for the end of the frame).
    std::vector<BubbleHandler*>& cells = cellScratch_;
    cells.assign(static_cast<size_t>(end) * static_cast<size_t>(rows), nullptr);
    // The same index fits both arrays, because the copy starts at row 0 and has the same row
    // length.
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = grid_[i].get();
    auto at = [&](int32_t x, int32_t y) { return cells[static_cast<size_t>(y) * static_cast<size_t>(rows) + static_cast<size_t>(x)]; };

    std::vector<BubbleHandler*>& linked = linkScratch_;
    linked.clear();
    for (int32_t y = 0; y < end; ++y) {
        for (int32_t x = 0; x < rows; ++x) {
            BubbleHandler* b = at(x, y);
            if (!b) continue;
            // Resting bubbles in row 0 hang from the ceiling and start the flood. One in row 0
            // that is being matched is no anchor.
            if (y == 0 && b->state == BubbleState::Stay) {
                b->state = BubbleState::Link;
                linked.push_back(b);
            } else if (b->kind() == BubbleType::Cloud) {
                // A cloud holds what hangs from it wherever it floats.
                b->state = BubbleState::Link;
                linked.push_back(b);
            } else if (b->state != BubbleState::Match) {
                // Match is left standing: the flood below enters Unlink bubbles only, so it
                // neither reaches nor passes through a popping one. A bubble in row 2 whose sole
                // contact is a matched one in row 1 therefore falls.
                b->state = BubbleState::Unlink;
            }
        }
    }
    // The list serves as the queue and grows while it is read, so it is walked by index; a push
    // may move its memory. A bubble turns to Link as it is added, which keeps it from being added
    // twice.
    for (size_t i = 0; i < linked.size(); ++i) {
        const BubbleHandler* b = linked[i];
        for (const Point& p : Coordinate::NeighborsOf(b->x(), b->y())) {
            // Bounded by `end` and not by cols, because the copied cells stop there.
            if (p.x < 0 || p.x >= rows || p.y < 0 || p.y >= end) continue;
            BubbleHandler* nb = at(p.x, p.y);
            if (nb && nb->state == BubbleState::Unlink) {
                nb->state = BubbleState::Link;
                linked.push_back(nb);
            }
        }
    }
    // Counted first, so that the list is allocated once however much falls.
    size_t falling = 0;
    for (const BubbleHandler* b : cells)
        if (b && b->state == BubbleState::Unlink) ++falling;
    result.reserve(falling);
    for (int32_t y = 0; y < end; ++y) {
        for (int32_t x = 0; x < rows; ++x) {
            BubbleHandler* b = at(x, y);
            if (!b) continue;
            if (b->state == BubbleState::Unlink) result.push_back(Cell(x, y));
        }
    }
    // Takes the marks away again, so that other queries find these bubbles at rest.
    for (BubbleHandler* b : cells)
        if (b && (b->state == BubbleState::Link || b->state == BubbleState::Unlink)) b->state = BubbleState::Stay;
    linked.clear();
    return result;
}

// Lists the clouds that no resting bubble touches any more. A resting neighbour of whatever kind
// counts, so two resting clouds side by side keep each other off the list.
std::vector<BubbleGrid::View> BubbleGrid::GetUnLinkCloud() const {
    std::vector<View> out;
    for (const View& cloud : initClouds) {
        if (!cloud) continue;
        bool held = false;
        for (const View& n : GetNeighborBubbles(cloud))
            if (n->state == BubbleState::Stay) held = true;
        if (!held) out.push_back(cloud);
    }
    return out;
}

// Tests one step of a moving shot. Just the cell under the middle of the step and its neighbours
// are looked at, so the step has to be short compared with a cell; a long one could pass over a
// bubble unseen. A bubble is hit when its centre lies within 0.59 of sizeX from the line, by the
// default rate.
bool BubbleGrid::IsCollidingBubble(rt::Vec3 start, rt::Vec3 end) const {
    const rt::Vec3 mid = (start + end) * 0.5f;
    const Point c = Coordinate::WorldToPuzzle(transform().InverseTransformPoint(mid));
    const rt::Vec3 origin = transform().position();
    const float reach = Coordinate::sizeX * collisionRate;
    auto hits = [&](const Point& p) {
        const View v = Get(p);
        const BubbleHandler* b = v.get();
        // A see-through ghost does not stop a shot, which is how a shot can land on one and cover
        // it in Set.
        if (!b || b->state != BubbleState::Stay || b->kind() == BubbleType::GhostDisable) return false;
        // Adds the board's position alone, so this holds while the board object is neither turned
        // nor scaled.
        const rt::Vec3 at = origin + Coordinate::PuzzleToWorld(p);
        return Coordinate::GetDistancePointToLine({at.x, at.y}, {start.x, start.y}, {end.x, end.y}) <= reach;
    };
    for (const Point& p : Coordinate::NeighborsOf(c.x, c.y))
        if (hits(p)) return true;
    return hits(c);
}

namespace {

// The level the colour help's gates read: the one the screens selected, else the one the
// showing controller plays.
Data::Level* GateLevel() {
    // The pointer is borrowed from its owner, and it is null when neither source has a level, so
    // the caller has to test it.
    if (DataContainer::HasData()) {
        if (auto root = DataContainer::Data(); root && root->currentLevel) return root->currentLevel.get();
    }
    if (rt::Ref<PuzzleCtrl> pc = Coordinate::PC()) return pc->currentLevel;
    return nullptr;
}

bool Shows(const BubbleHandler& m, int32_t color) {
    const int32_t c = m.c();
    if (c == color) return true;
    return BubbleColors::IsTwoColored(c) && (BubbleColors::Low(c) == color || BubbleColors::High(c) == color);
}

template <size_t N>
int32_t Percent(const std::array<int32_t, N>& table, int32_t index) {
    // The streak is clamped to the table before it gets here; a table edited to another length
    // must still not be read past its ends.
    const int32_t last = static_cast<int32_t>(N) - 1;
    return table[static_cast<size_t>(std::clamp(index, 0, last))];
}

}  // namespace

// Runs in three steps: decide by data set and streak whether to help, flood the open space below
// the board to find the edge bubbles, then pick their colours. The "pavokA" exit comes before the
// draw, so that data set leaves `random` untouched.
std::vector<int32_t> BubbleGrid::GetEdgeColors(int32_t lines, bool isShooter) {
    std::vector<int32_t> result;
    const std::string& dataSet = DataContainer::GetPostfix();
    if (dataSet == "pavokA") return result;

    Data::Level* level = GateLevel();
    int32_t streak = Common::VictoryCount();
    // A level that was cleared before is treated as having no streak, neither won nor lost.
    if (level && level->record().isClear) streak = 0;

    bool draw = true;
    int32_t a = 0, p = 0;
    if (dataSet == "pavokB") {
        constexpr int32_t n = static_cast<int32_t>(Common::OUTLINE_SHOOTER_PERCENT.size());
        const int32_t levelNumber = level ? level->levelNumber : 0;
        // Below this level number the help is given without a draw. With no level the number
        // counts as 0.
        if (levelNumber + 1 < Common::OUTLINE_ADJUST_LEVEL) {
            draw = false;
        } else {
            // The middle of the table stands for a streak of 0. With 7 entries, a streak of -5 is
            // held at -3 and reads index 0, and a streak of 2 reads index 5.
            a = std::clamp(streak, -n / 2, n / 2);
            p = Percent(Common::OUTLINE_SHOOTER_PERCENT, n / 2 + a);
        }
    } else {
        constexpr int32_t n = static_cast<int32_t>(Common::OUTLINE_SHOOTER_PERCENT_C.size());
        // This table covers lost streaks alone, with its last entry for 0 and for wins. With 5
        // entries, a streak of -2 reads index 2, and -4 or lower reads index 0.
        a = std::clamp(streak, 1 - n, 0);
        p = Percent(Common::OUTLINE_SHOOTER_PERCENT_C, n - 1 + a);
    }
    if (draw) {
        const int32_t r = random.Next(0, 100);
        const bool applies = r <= p;
        if (isShooter)
            rt::Log::Info("현재 연승은 " + std::to_string(a) + " 확률은 " + std::to_string(p) + (applies ? " 적용 O" : " 적용 X"));
        if (!applies) return result;
    }
    if (grid_.empty()) return result;

    // The open edge: the empty cells reachable from below the lowest row, and the bubbles that
    // border them. The start cell counts as reached, so the bubbles around it come first.
    const int32_t h = GetHighY();
    const int32_t low = std::max(0, h - lines);
    const int32_t high = h + 1;
    auto inBand = [&](const Point& q) { return q.y >= low && q.y <= high && Coordinate::IsCellOnBoard(q.x, q.y); };
    std::vector<View> border;
    std::vector<Point> visited{Point(5, high)};
    std::vector<Point> queue{Point(5, high)};
    // The Holds test keeps a bubble that borders several empty cells from being listed twice. The
    // order of this list decides the order of the resulting colours.
    auto addBorder = [&](const Point& cell) {
        for (const Point& q : Coordinate::NeighborsOf(cell.x, cell.y)) {
            if (!inBand(q)) continue;
            if (View v = Get(q); v && !Holds(border, v)) border.push_back(v);
        }
    };
    addBorder(queue.front());
    for (size_t i = 0; i < queue.size(); ++i) {
        const Point cur = queue[i];
        for (const Point& q : Coordinate::NeighborsOf(cur.x, cur.y)) {
            if (!inBand(q) || ContainPoint(visited, q)) continue;
            visited.push_back(q);
            // A bubble ends the flood in its direction, so a hollow closed in by bubbles is not
            // part of the edge.
            if (Get(q)) continue;
            queue.push_back(q);
            addBorder(q);
        }
    }

    // Prefer colours of edge bubbles that touch their own colour; else any colour of an edge
    // bubble that touches a colour-carrying one.
    std::vector<int32_t> fallback;
    // An edge bubble adds at most one colour to the result. For a pair the higher half is tried
    // first: 31 beside a plain 1 puts 3 and 1 into the fallback, fails with 3, and adds 1 to the
    // result.
    for (const View& b : border) {
        if (!PuzzleCtrl::IsColorType(b->t())) continue;
        const int32_t c = b->c();
        for (const View& m : GetNeighborBubbles(b)) {
            if (!PuzzleCtrl::IsColorType(m->t())) continue;
            bool taken = false;
            if (BubbleColors::IsTwoColored(c)) {
                const int32_t hc = BubbleColors::High(c);
                AddColor(fallback, hc);
                if (Shows(*m, hc) && std::find(result.begin(), result.end(), hc) == result.end()) {
                    result.push_back(hc);
                    taken = true;
                }
            }
            if (!taken) {
                const int32_t lc = BubbleColors::Low(c);
                AddColor(fallback, lc);
                if (Shows(*m, lc) && std::find(result.begin(), result.end(), lc) == result.end()) {
                    result.push_back(lc);
                    taken = true;
                }
            }
            if (taken) break;
        }
    }
    return result.empty() ? fallback : result;
}

// With the lowest row 25 it reads rows 15 to 25, and then 14, 13 and so on until one row yields a
// point. The row below the lowest bubble is not read.
std::vector<Point> BubbleGrid::GetEdgeBubblePointsInScreen() const {
    std::vector<Point> out;
    if (grid_.empty()) return out;
    auto scanRow = [&](int32_t y) {
        for (int32_t x = 0; x < Coordinate::RowWidth(y); ++x) {
            const View v = Get(x, y);
            // A bubble that is popping or falling counts as an open cell, since it will leave.
            if (v && v->state == BubbleState::Stay) continue;
            for (const Point& q : Coordinate::NeighborsOf(x, y)) {
                const View n = Get(q);
                if (n && n->state == BubbleState::Stay) {
                    out.push_back({x, y});
                    break;
                }
            }
        }
    };
    const int32_t h = GetHighY();
    const int32_t first = std::max(0, h - 10);
    for (int32_t y = first; y <= h; ++y) scanRow(y);
    for (int32_t y = first - 1; y >= 0 && out.empty(); --y) scanRow(y);
    return out;
}
