/*
 * Generates whole level sets from a short plan, with no other input. GenerateSet seeds one random
 * stream and passes it through MakeLevel for each level in turn, then adds the weekend quests,
 * which draw nothing. Because the levels share that stream, adding, dropping or moving a single
 * draw changes every later level of the set. MakeLevel works in a fixed order: board size and
 * shape, the cells that hang, colour patches, special bubbles, a repair of lost colours, and last
 * the rules and star scores. The tables ahead of it decide difficulty, colour count and when each
 * kind appears.
 */
#include "tools/datatool/ContentGenerator.h"

#include "puzzle/BubbleKinds.h"
#include "util/Coordinate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <set>

namespace DataTool {
namespace {

// Bubble kinds as the board records store them; the numbers belong to the puzzle's BubbleType.
enum Kind : int32_t {
    // The enum is unscoped, so these names turn into int32_t without a cast in the pools,
    // placements and quest lists.
    Normal = ToInt(BubbleType::Normal),
    Metal = ToInt(BubbleType::Metal),
    Ice = ToInt(BubbleType::Ice),
    Spike = ToInt(BubbleType::Spike),
    Morph = ToInt(BubbleType::Morph),
    Lightning = ToInt(BubbleType::Lightning),
    Fire = ToInt(BubbleType::Fire),
    Rainbow = ToInt(BubbleType::Rainbow),
    Cloud = ToInt(BubbleType::Cloud),
    Wood = ToInt(BubbleType::Wood),
    Duo = ToInt(BubbleType::Duo),
    Beam = ToInt(BubbleType::Beam),
    Chain = ToInt(BubbleType::Chain),
    GhostEnable = ToInt(BubbleType::GhostEnable),
    GhostDisable = ToInt(BubbleType::GhostDisable),
    Magic = ToInt(BubbleType::Magic),
    SpikeEnable = ToInt(BubbleType::SpikeEnable),
    SpikeDisable = ToInt(BubbleType::SpikeDisable),
    Waterballoon = ToInt(BubbleType::Waterballoon),
    Plus = ToInt(BubbleType::Plus),
    Minus = ToInt(BubbleType::Minus),
    Paint = ToInt(BubbleType::Paint),
};
constexpr int32_t kRandomColour = BubbleColors::RANDOM_COLOR;
// Plain colours have to stay below 10: a two-coloured bubble packs two of them into units and
// tens, and MakeLevel takes 10 or more as already two-coloured.
constexpr int32_t kRed = 0, kGreen = 1, kBlue = 2, kOrange = 3, kPink = 4, kSky = 5;

// Placements that are Normal bubbles with a special colour value rather than kinds.
constexpr int32_t kTwoColoured = -2;
// These two marks live only in the kind pools and placement lists. MakeLevel turns them into a
// colour value and leaves the bubble Normal, so neither is stored as a kind.
constexpr int32_t kRandomNormal = -3;

// Has to stay above 1, since MakeLevel divides by one less, and the rows of kDifficulty need a new
// entry for every level added.
constexpr int kLevelsPerPackage = 20;

// SplitMix64. The state only advances by a constant and the mixing is done on a copy, so any seed
// works, 0 included. The standard library's distributions may differ between implementations; this
// integer arithmetic does not.
struct Rng {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Range(int lo, int hi) {  // lo .. hi - 1
        // An empty range returns without a draw, so the stream does not advance.
        if (hi <= lo) return lo;
        return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo));
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53: the result
    // can be 0 but never 1.
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    // Takes one draw whatever p is, so changing a probability does not by itself shift the stream.
    bool Chance(double p) { return Unit() < p; }
};

int RowCells(int y) { return Coordinate::RowWidth(y); }
// Distances in double from the left edge and down from the top row. The board's float world
// positions round differently, and the shipped levels were drawn with these.
double CellX(int x, int y) { return x + ((y % 2 == 0) ? 0.0 : 0.5); }  // 0 .. 10
// Nearly half the square root of 3, the row spacing at which bubbles one unit wide touch their
// neighbours above and below. Distances to all six neighbours thus come out practically equal.
double CellY(int y) { return y * 0.866; }

// Ordered by row, then by column. The sets and maps below run from the top left because of it, and
// so do cellList, the colour repair and the stored bubbles.
struct Cell {
    int x, y;
    bool operator<(const Cell& o) const { return y != o.y ? y < o.y : x < o.x; }
};

// Returns six positions without asking whether they lie on the board; Hanging drops those that are
// not in its set.
std::vector<Cell> Neighbours(const Cell& c) {
    // The generator's own order (left, right, then above and below): its draws depend on it, so
    // the shipped levels come out again only in this order.
    std::vector<Cell> out{{c.x - 1, c.y}, {c.x + 1, c.y}};
    // Odd rows sit half a cell to the right. Cell 4 of row 2 therefore touches cells 3 and 4 of
    // the rows next to it, while cell 4 of row 3 touches 4 and 5.
    const int lo = (c.y % 2 == 0) ? c.x - 1 : c.x;  // the two touching cells above and below
    for (int dy : {-1, 1}) {
        out.push_back({lo, c.y + dy});
        out.push_back({lo + 1, c.y + dy});
    }
    return out;
}

// Board shapes. Each keeps the top row whole, so the board hangs from the ceiling.
enum Shape { Full, Funnel, Pillars, Holes, Zigzag, SideWalls, Diamond, Waves, kShapeCount };

// Only decides whether a position belongs to the outline. Cells it accepts may still be cut off
// from the ceiling, so MakeLevel passes the result through Hanging.
bool InShape(Shape s, int x, int y, int rows) {
    if (y == 0) return true;
    const double cx = CellX(x, y);
    const double fromCentre = std::fabs(cx - 5.0);
    switch (s) {
        case Full:
            return true;
        case Funnel:
            // The half width shrinks evenly from 5.5 to 1.5 at the last row: with 7 rows, row 3
            // keeps 5.5 - 4 * 3 / 6 = 3.5.
            return fromCentre <= 5.5 - 4.0 * y / std::max(1, rows - 1);
        case Pillars:
            // Two columns stand, two are left out: in an even row x 0, 1, 4, 5, 8 and 9 stay.
            return y < 2 || static_cast<int>(cx + 0.5) % 4 < 2;
        case Holes:
            // Cuts every fifth cell, and 2 * y moves the cut along from row to row: x 1 and 6 in
            // row 2, x 4 and 9 in row 3.
            return y < 2 || (x + 2 * y) % 5 != 0;
        case Zigzag:
            // The whole-number division by 3 makes slanting bands three cells wide, and every
            // second band is kept in the lower half.
            return y < rows / 2 || ((x + y) / 3) % 2 == 0;
        case SideWalls:
            // Two walls and a narrow middle column, which ends two rows above the bottom.
            return y < 2 || cx <= 2.6 || cx >= 7.4 || (y < rows - 2 && fromCentre < 1.1);
        case Diamond: {
            const double half = rows / 2.0;
            // Full width down to the middle, then narrowing: with 8 rows, row 6 keeps 5.5 - 5 * 2
            // / 4 = 3.
            const double width = y <= half ? 5.5 : 5.5 - 5.0 * (y - half) / std::max(1.0, half);
            return fromCentre <= width;
        }
        case Waves:
            return y < 2 || std::sin(cx * 1.1 + y * 0.5) > -0.35;
        default:
            return true;
    }
}

// The cells that a chain of neighbours links to the top row; the others would fall at once.
std::set<Cell> Hanging(const std::set<Cell>& cells) {
    // Serves as result and as visited mark. A cell enters it when it is queued, not when it is
    // taken out, so no cell is queued twice.
    std::set<Cell> linked;
    std::deque<Cell> queue;
    for (const Cell& c : cells) {
        if (c.y == 0) {
            linked.insert(c);
            queue.push_back(c);
        }
    }
    while (!queue.empty()) {
        const Cell c = queue.front();
        queue.pop_front();
        for (const Cell& n : Neighbours(c)) {
            if (cells.count(n) && !linked.count(n)) {
                linked.insert(n);
                queue.push_back(n);
            }
        }
    }
    return linked;
}

// Difficulty classes over the twenty levels of a package: every class in every package, rising
// in a saw tooth so that a hard level is followed by an easier one.
constexpr std::array<std::array<int, kLevelsPerPackage>, 4> kDifficulty{{
    {1, 1, 2, 1, 2, 3, 2, 3, 1, 4, 2, 3, 4, 2, 5, 3, 4, 3, 5, 4},
    {1, 2, 1, 2, 3, 1, 3, 2, 4, 3, 2, 4, 3, 5, 2, 4, 3, 5, 4, 5},
    {1, 1, 2, 3, 1, 2, 3, 2, 4, 1, 3, 4, 2, 3, 5, 4, 3, 4, 5, 5},
    {1, 2, 2, 1, 3, 2, 3, 4, 2, 3, 1, 4, 3, 4, 5, 2, 4, 5, 3, 5},
}};

// Colours in play per package (the hardest levels after the first package take one more).
constexpr std::array<int, 6> kColours{3, 4, 4, 5, 5, 6};

// The kinds each package brings in, in the order its levels introduce them. The first package
// is plain colours only; the second stays plain for its first eight levels.
const std::array<std::vector<int32_t>, 6>& NewKinds() {
    static const std::array<std::vector<int32_t>, 6> kinds{{
        {},
        {Ice, Metal, Morph},
        {Lightning, kRandomNormal, Spike, Fire, Wood, Rainbow, Cloud},
        {Chain, kTwoColoured, GhostEnable, Duo, GhostDisable},
        {Plus, Minus, Magic, Paint, SpikeEnable, SpikeDisable, Waterballoon},
        {},
    }};
    return kinds;
}

// Spreads the new kinds evenly over the levels left after start. Package 1 has three kinds for 12
// levels, a step of 4, so they arrive at levels 8, 12 and 16. The package must bring in at least
// one kind, or the step divides by zero; AvailableKinds calls this only from its loop over those
// kinds.
int IntroductionLevel(int package, size_t i) {
    const auto& fresh = NewKinds()[static_cast<size_t>(package)];
    const int start = package == 1 ? 8 : 0;
    const int step = (kLevelsPerPackage - start) / static_cast<int>(fresh.size());
    return start + static_cast<int>(i) * step;
}

// Collects all kinds of the earlier packages and those of this one whose level has come. The kind
// that starts exactly here is in the pool too and is reported through introduced, which stays
// Normal when there is none. Package 5 brings in nothing and draws from everything before it.
std::vector<int32_t> AvailableKinds(int package, int level, int32_t* introduced) {
    std::vector<int32_t> kinds;
    *introduced = Normal;
    const auto& table = NewKinds();
    for (int p = 0; p < package && p < static_cast<int>(table.size()); ++p) {
        kinds.insert(kinds.end(), table[static_cast<size_t>(p)].begin(), table[static_cast<size_t>(p)].end());
    }
    if (package < static_cast<int>(table.size())) {
        const auto& fresh = table[static_cast<size_t>(package)];
        for (size_t i = 0; i < fresh.size(); ++i) {
            const int at = IntroductionLevel(package, i);
            if (level >= at) kinds.push_back(fresh[i]);
            if (level == at) *introduced = fresh[i];
        }
    }
    return kinds;
}

// Kinds that are not listed get colour 0 in MakeLevel, except Wood, which keeps its strength in
// the colour field.
bool CarriesColour(int32_t kind) {
    switch (kind) {
        case Normal:
        case Ice:
        case Morph:
        case Chain:
        case GhostEnable:
        case GhostDisable:
        case Plus:
        case Minus:
        case Paint:
            return true;
        default:
            return false;
    }
}

// Kinds that go off over an area: a few of them go a long way.
bool IsBlast(int32_t kind) {
    return kind == Lightning || kind == Fire || kind == Rainbow || kind == Magic || kind == Waterballoon;
}

// Kinds that stay in the way: kept off the top row so the ceiling stays poppable.
bool IsObstacle(int32_t kind) {
    return kind == Metal || kind == Spike || kind == SpikeEnable || kind == SpikeDisable || kind == GhostDisable;
}

struct Style {
    std::array<int32_t, 6> palette;  // a level with n colours uses the first n
    size_t difficultyRow;
    int shapeOffset;
    int extraRows;  // the set's boards run taller or shorter
};

// Chosen by the set's name. MASTER has no line of its own and shares the last style with unknown
// names, so renaming a set changes its boards even with the same seed.
Style StyleOf(const SetPlan& plan) {
    if (plan.name == "pavokA") return {{kRed, kGreen, kBlue, kOrange, kPink, kSky}, 1, 2, 0};
    if (plan.name == "pavokB") return {{kBlue, kPink, kGreen, kSky, kRed, kOrange}, 2, 5, 1};
    if (plan.name == "pavokC") return {{kOrange, kSky, kRed, kPink, kBlue, kGreen}, 3, 3, 0};
    return {{kRed, kGreen, kBlue, kOrange, kPink, kSky}, 0, 0, 0};
}

// Rounds up to a multiple of ten: 41 gives 50, 40 stays 40. The 1e-9 absorbs the rounding error of
// a product meant to be an exact multiple, which would otherwise go up by another ten.
int32_t CeilTens(double v) { return static_cast<int32_t>(std::ceil(v / 10.0 - 1e-9)) * 10; }

// Takes level as the position within the package, 0 to 19, and runningIndex as the position within
// the set. Level indexes kDifficulty unchecked, whereas a package past the end of kColours uses
// its last entry.
std::shared_ptr<Data::Level> MakeLevel(const Style& style, Rng& rng, int package, int level, int runningIndex) {
    const int d = kDifficulty[style.difficultyRow][static_cast<size_t>(level)];
    const size_t packageRow = std::min(static_cast<size_t>(package), kColours.size() - 1);
    int colours = kColours[packageRow];
    // The cap is the size of style.palette: a seventh colour would make the copy of the palette
    // below run past its end.
    if (package > 0 && d >= 4) colours = std::min(6, colours + 1);
    // Level 10 of MASTER's third package has difficulty 2 and gets 3 + 2 + 1 + 0 = 6 rows; level
    // 19 there, with difficulty 4, gets 3 + 2 + 3 + 1 = 9.
    int rows = 3 + package + (level * 3) / (kLevelsPerPackage - 1) + (d >= 4 ? 1 : 0);
    if (package > 0) rows += style.extraRows;
    rows = std::clamp(rows, 3, 13);

    Shape shape = Full;
    // The first four levels of a set keep the full board and draw nothing for the shape.
    if (!(package == 0 && level < 4)) {
        shape = static_cast<Shape>((style.shapeOffset + rng.Range(0, kShapeCount)) % kShapeCount);
    }

    // Cells of the shape that hang from the ceiling; a shape too sparse for a level falls back
    // to the full board.
    std::set<Cell> cells;
    for (int pass = 0; pass < 2; ++pass) {
        cells.clear();
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < RowCells(y); ++x) {
                if (InShape(shape, x, y, rows)) cells.insert({x, y});
            }
        }
        cells = Hanging(cells);
        // Counted after Hanging, so that cells which would fall at once do not help a sparse shape
        // over the limit. The second pass is used whatever its size.
        if (cells.size() >= 22) break;
        shape = Full;
    }

    // Colour patches: every cell takes the colour of its nearest patch centre. Larger patches
    // for easy levels, smaller and noisier ones for hard levels.
    std::vector<int32_t> palette(style.palette.begin(), style.palette.begin() + colours);
    // Runs from 7 cells at difficulty 1 to 3 at difficulty 5, so 60 cells get 8 patches or 20.
    const int patchSize = 8 - d;
    // One patch per colour at least, so the first deck below is dealt out completely.
    const int patches = std::max(colours, static_cast<int>(cells.size()) / patchSize);
    std::vector<Cell> cellList(cells.begin(), cells.end());
    struct Patch {
        double x, y;
        int32_t colour;
    };
    std::vector<Patch> centres;
    std::vector<int32_t> deck;
    for (int i = 0; i < patches; ++i) {
        // Colours are dealt from a shuffled deck that is refilled only when empty, so the patch
        // counts of two colours never differ by more than one. Drawing each colour freely could
        // leave one out.
        if (deck.empty()) {
            deck = palette;
            for (size_t k = deck.size(); k > 1; --k) std::swap(deck[k - 1], deck[static_cast<size_t>(rng.Range(0, static_cast<int>(k)))]);
        }
        const Cell& at = cellList[static_cast<size_t>(rng.Range(0, static_cast<int>(cellList.size())))];
        centres.push_back({CellX(at.x, at.y), CellY(at.y), deck.back()});
        deck.pop_back();
    }
    std::map<Cell, std::pair<int32_t, int32_t>> board;  // cell -> (c, t)
    for (const Cell& c : cellList) {
        double best = 1e9;
        int32_t colour = palette[0];
        for (const Patch& p : centres) {
            const double dx = CellX(c.x, c.y) - p.x, dy = CellY(c.y) - p.y;
            const double dist = dx * dx + dy * dy;
            // A tie stays with the earlier centre. Two centres may fall on the same cell, and the
            // later one then colours nothing, which is one way a colour can go missing before the
            // repair below.
            if (dist < best) {
                best = dist;
                colour = p.colour;
            }
        }
        // At difficulty 5 this redraws about 15 cells in 100, though the new colour may equal the
        // old one.
        if (rng.Chance(0.03 * d)) colour = palette[static_cast<size_t>(rng.Range(0, colours))];
        board[c] = {colour, Normal};
    }

    // Special bubbles: the kind this level introduces, several times, plus a few of the kinds
    // introduced before.
    int32_t introduced = Normal;
    const std::vector<int32_t> pool = AvailableKinds(package, level, &introduced);
    std::vector<int32_t> placements;
    if (introduced != Normal) {
        // Two for a blast kind, otherwise three at difficulty 1 and up to five at difficulty 5.
        const int n = IsBlast(introduced) ? 2 : 3 + d / 2;
        for (int i = 0; i < n; ++i) placements.push_back(introduced);
    }
    if (!pool.empty()) {
        // The upper bound is exclusive: package 2 at difficulty 3 draws from 2 up to 6 extras.
        const int extra = rng.Range(package >= 2 ? 1 + d / 2 : 0, 2 + std::min(8, d + package));
        int blasts = 0;
        for (int i = 0; i < extra; ++i) {
            int32_t kind = pool[static_cast<size_t>(rng.Range(0, static_cast<int>(pool.size())))];
            // A third blast is dropped and not replaced, so the level gets fewer extras. The count
            // covers only the extras; introduced blasts come on top.
            if (IsBlast(kind) && ++blasts > 2) continue;
            placements.push_back(kind);
        }
    }
    const size_t maxSpecials = cellList.size() / 3;
    // Cuts from the end, so the extras go first and the introduced kind, entered ahead of them, is
    // kept longest.
    if (placements.size() > maxSpecials) placements.resize(maxSpecials);
    for (int32_t kind : placements) {
        // A kind that finds no suitable cell in 40 tries is left out. The limit keeps a crowded
        // board from holding the loop for ever.
        for (int attempt = 0; attempt < 40; ++attempt) {
            const Cell& c = cellList[static_cast<size_t>(rng.Range(0, static_cast<int>(cellList.size())))];
            auto& [colour, t] = board[c];
            // Only a plain bubble of one colour may be replaced. The kind alone does not show
            // that, because two-coloured and random-coloured bubbles stay Normal.
            if (t != Normal || colour >= 10 || colour == kRandomColour) continue;
            if (IsObstacle(kind) && c.y == 0) continue;
            if (kind == kTwoColoured) {
                // With a single colour in play the search for a different one below would never
                // end.
                if (colours < 2) break;
                int32_t other = colour;
                while (other == colour) other = palette[static_cast<size_t>(rng.Range(0, colours))];
                // The smaller colour goes into the units and the larger into the tens, so 1 and 4
                // give 41 whichever was there first. Two different colours always make at least
                // 10.
                colour = std::min(colour, other) + std::max(colour, other) * 10;
            } else if (kind == kRandomNormal) {
                colour = kRandomColour;
            } else if (kind == Wood) {
                t = Wood;
                // Draws 1 or 2, as the upper bound is exclusive.
                colour = rng.Range(1, 3);  // strength
            } else {
                t = kind;
                // This 0 is also the number of kRed, so the colour means something only together
                // with the kind.
                if (!CarriesColour(kind)) colour = 0;
            }
            break;
        }
    }

    // Every colour in play stays on the board as a plain bubble.
    for (int32_t wanted : palette) {
        // Counted anew for each colour, because the repair of the one before may have repainted a
        // bubble.
        std::map<int32_t, int> count;
        for (const auto& [c, v] : board) {
            if (v.second == Normal && v.first < 10) ++count[v.first];
        }
        if (count[wanted] > 0) continue;
        for (auto& [c, v] : board) {
            // Takes the first plain bubble whose colour has another one left, so that bringing one
            // colour back does not remove the last of a different one.
            if (v.second == Normal && v.first < 10 && count[v.first] > 1) {
                v.first = wanted;
                break;
            }
        }
    }

    auto lvl = std::make_shared<Data::Level>();
    lvl->author = "plk-gen";
    // Level 3 of the second package has runningIndex 23: index 24, num 3 and levelNumber 23.
    lvl->index = runningIndex + 1;
    lvl->num = level;
    lvl->d = d;
    lvl->levelNumber = runningIndex;
    lvl->bubbles.emplace();
    for (const auto& [c, v] : board) {
        auto b = std::make_shared<Data::Bubble>();
        b->x = c.x;
        b->y = c.y;
        b->c = v.first;
        b->t = v.second;
        lvl->bubbles->push_back(std::move(b));
    }
    // Relies on a new Data::Level already holding its boardCondition, unlike the bubble list,
    // which has to be created above before it is filled.
    auto& rules = *lvl->boardCondition;
    rules.color = palette;
    if (package == 0 && level < 2) rules.startColor = std::vector<int32_t>{palette[0], palette[1]};
    rules.starScore = StarScores(*lvl->bubbles);
    const int n = static_cast<int>(lvl->bubbles->size());
    // A third of the bubbles plus 6, with 2 more for each colour past three and 2 fewer for each
    // step of difficulty. With 60 bubbles, 4 colours and difficulty 3 that is 20 + 6 + 2 - 4 = 24.
    rules.moveCount = std::clamp(static_cast<int>(std::ceil(n / 3.0)) + 6 + 2 * (colours - 3) - 2 * (d - 1), 12, 60);
    return lvl;
}

struct QuestPlan {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> collect;  // (blockNumber, color)
    // Quantity and rewards share the stage number as index, and GenerateSet loops over exactly
    // these three stages.
    std::array<int32_t, 3> quantity;
    std::array<std::array<std::pair<const char*, int32_t>, 2>, 3> rewards;
};

std::vector<QuestPlan> QuestsOf(const SetPlan& plan, const Style& style) {
    // The event at position 2 is the Valentine week's: pink bubbles.
    const double scale = plan.name == "pavokB" ? 1.2 : plan.name == "pavokC" ? 0.8 : 1.0;
    // Large goals are scaled and rounded up to tens: at 0.8 the goals 40, 90 and 160 become 40, 80
    // and 130.
    auto q = [&](int32_t a, int32_t b, int32_t c) {
        return std::array<int32_t, 3>{CeilTens(a * scale), CeilTens(b * scale), CeilTens(c * scale)};
    };
    // Small goals go to the nearest whole number instead, since tens would swamp them: at 1.2 the
    // goals 3, 8 and 15 become 4, 10 and 18.
    auto few = [&](int32_t a, int32_t b, int32_t c) {
        return std::array<int32_t, 3>{static_cast<int32_t>(std::lround(a * scale)),
                                      static_cast<int32_t>(std::lround(b * scale)),
                                      static_cast<int32_t>(std::lround(c * scale))};
    };
    std::vector<QuestPlan> events;
    events.push_back({"Colour Rush",
                      {{Normal, style.palette[0]}},
                      q(40, 90, 160),
                      {{{{{"coin", 100}, {"fire", 1}}}, {{{"coin", 200}, {"lightning", 1}}}, {{{"coin", 400}, {"rainbow", 2}}}}}});
    events.push_back({"Blast Weekend",
                      {{Fire, -1}, {Lightning, -1}},
                      few(3, 8, 15),
                      {{{{{"coin", 150}, {"beam", 1}}}, {{{"coin", 300}, {"fire", 2}}}, {{{"coin", 500}, {"lightning", 2}}}}}});
    events.push_back({"Sweetheart Pop",
                      {{Normal, kPink}},
                      q(50, 110, 200),
                      {{{{{"coin", 120}, {"rainbow", 1}}}, {{{"coin", 250}, {"beam", 1}}}, {{{"coin", 500}, {"fire", 3}}}}}});
    // Extra events go after the three shared ones, whose positions, and so their stored index,
    // stay the same in every set.
    if (plan.name == "MASTER") {
        events.push_back({"Rainbow Chase",
                          {{Rainbow, -1}, {Beam, -1}},
                          few(2, 5, 10),
                          {{{{{"coin", 150}, {"lightning", 1}}}, {{{"coin", 300}, {"rainbow", 1}}}, {{{"coin", 600}, {"beam", 2}}}}}});
        events.push_back({"Any Colour Party",
                          {{Normal, -1}},
                          q(150, 350, 700),
                          {{{{{"coin", 100}, {"fire", 1}}}, {{{"coin", 250}, {"lightning", 1}}}, {{{"coin", 600}, {"rainbow", 2}}}}}});
    } else if (plan.name == "pavokB") {
        events.push_back({"Beam Weekend",
                          {{Beam, -1}},
                          few(2, 5, 9),
                          {{{{{"coin", 200}, {"fire", 1}}}, {{{"coin", 350}, {"lightning", 1}}}, {{{"coin", 700}, {"rainbow", 1}}}}}});
    }
    return events;
}

}  // namespace

// A kind without a case, an unknown number included, scores 10 like a plain bubble.
int32_t PopScore(int32_t kind) {
    switch (kind) {
        case Metal:
        case Spike:
        case 1101:  // wolf neighbour
            return 0;
        case Ice:
        case Morph:
        case Cloud:
        case GhostEnable:
        case GhostDisable:
        case SpikeEnable:
        case SpikeDisable:
            return 50;
        case 1000:  // baby
        case 1200:  // carrot
            return 510;
        case 1100:  // wolf
            return 500;
        default:
            return 10;
    }
}

// The first star is the sum of all pop scores, unrounded; the others are 1.4 and 1.8 times that,
// rounded up to tens. Forty Normal and four Ice bubbles make 600, 840 and 1080. Null entries are
// skipped, and an empty board gives three zeros.
std::vector<int32_t> StarScores(const std::vector<std::shared_ptr<Data::Bubble>>& bubbles) {
    int32_t star1 = 0;
    for (const auto& b : bubbles) {
        if (b) star1 += PopScore(b->t);
    }
    return {star1, CeilTens(star1 * 1.4), CeilTens(star1 * 1.8)};
}

// The name picks style and quests, the seed the draws. Raising a package count only adds levels at
// the end, because packages are generated in order and MakeLevel does not know how many there are.
std::vector<SetPlan> ShippedSets() {
    return {
        {"MASTER", "E", 6, 0x4D4153544552ull},
        {"pavokA", "A", 5, 0x7061766F6B41ull},
        {"pavokB", "B", 5, 0x7061766F6B42ull},
        {"pavokC", "C", 5, 0x7061766F6B43ull},
    };
}

std::shared_ptr<Data::Root> GenerateSet(const SetPlan& plan) {
    const Style style = StyleOf(plan);
    Rng rng{plan.seed};
    auto root = std::make_shared<Data::Root>();
    root->packages.emplace();
    // Runs on across packages, while j starts again at 0 in each.
    int running = 0;
    for (int p = 0; p < plan.packages; ++p) {
        auto package = std::make_shared<Data::Package>();
        package->name = plan.packagePrefix + std::to_string(p + 1);
        package->levelCount = kLevelsPerPackage;
        package->index = p;
        package->levels.emplace();
        for (int j = 0; j < kLevelsPerPackage; ++j) {
            package->levels->push_back(MakeLevel(style, rng, p, j, running++));
        }
        root->packages->push_back(std::move(package));
    }
    root->weekendQuests.emplace();
    const std::vector<QuestPlan> events = QuestsOf(plan, style);
    for (size_t e = 0; e < events.size(); ++e) {
        auto event = std::make_shared<Data::WeekendQuests>();
        // The position in the list QuestsOf returns becomes the stored index, so reordering the
        // events there changes the data.
        event->index = static_cast<int32_t>(e);
        event->name = events[e].name;
        event->collectBlocks.emplace();
        for (const auto& [kind, colour] : events[e].collect) {
            auto block = std::make_shared<Data::CollectBlock>();
            block->blockNumber = kind;
            block->color = colour;
            event->collectBlocks->push_back(std::move(block));
        }
        event->quests.emplace();
        for (size_t s = 0; s < 3; ++s) {
            auto stage = std::make_shared<Data::WeekendQuest>();
            stage->index = static_cast<int32_t>(s);
            stage->quantity = events[e].quantity[s];
            stage->rewardItems.emplace();
            for (const auto& [id, count] : events[e].rewards[s]) {
                auto reward = std::make_shared<Data::RewardItem>();
                reward->id = id;
                reward->count = count;
                stage->rewardItems->push_back(std::move(reward));
            }
            event->quests->push_back(std::move(stage));
        }
        root->weekendQuests->push_back(std::move(event));
    }
    return root;
}

}  // namespace DataTool
