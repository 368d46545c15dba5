/*
 * Decides which bubbles a landed shot takes and at what delay each one goes off. Match starts from
 * moveShooter: a flood over neighbouring cells tells whether a group of three exists, GetMatchArea
 * gathers the bubbles in steps, and the queue, sorted by delay, goes to the CoMatch coroutine.
 * Gathering also writes to the bubbles themselves: state, effectTime, matchedColor and hitBubble
 * are what CoMatch later reads to choose between popping a bubble and changing it in place.
 * Unlinked bubbles and the morph and ghost changes are dealt with after CoMatch has been started.
 */
#include "puzzle/PuzzleCtrl.h"

#include <algorithm>
#include <cmath>

#include "puzzle/ViewList.h"
#include "runtime/kernel/Log.h"
#include "util/Coordinate.h"

// Matching: which bubbles a landed shot takes with it, and when.

namespace {

using View = PuzzleCtrl::View;
using Views = PuzzleCtrl::Views;
using Steps = PuzzleCtrl::Steps;

using ViewList::Holds;
using ViewList::Same;


// A colour group carries on through a bubble of the kind.
bool CarriesGroup(const BubbleHandler& b, int32_t matchColor) {
    // All three tests must hold. A coloured bubble that cannot be destroyed ends the group here,
    // whereas GetMatchBubble leaves the destroy test out.
    return PuzzleCtrl::IsColorType(b.t()) && PuzzleCtrl::IsDestroyType(b.t()) && PuzzleCtrl::IsMatchTarget(b, matchColor);
}

// Visited marks of one search by board cell, so a search costs no allocation per cell. The
// search's own start is told apart by identity: it need not sit in a cell (a beam has none).
class CellMarks {
public:
    // The stride is grid.rows, so rows counts the cells along x and cols those along y. A negative
    // cols gives an empty table.
    CellMarks(const BubbleGrid& grid, const BubbleHandler* origin)
        : width_(grid.rows), marks_(static_cast<size_t>(grid.rows) * static_cast<size_t>(std::max(grid.cols, 0)), 0),
          origin_(origin) {}
    // The origin counts as seen wherever it is met, so a search cannot add its own start again. A
    // cell outside the table reads as unseen, and Mark ignores it.
    bool Seen(const Point& p, const BubbleHandler* b) const {
        if (b == origin_) return true;
        const size_t i = Index(p);
        return i < marks_.size() && marks_[i] != 0;
    }
    void Mark(const Point& p) {
        const size_t i = Index(p);
        if (i < marks_.size()) marks_[i] = 1;
    }

private:
    // With 11 cells to a row, x 3 and y 2 give 2 * 11 + 3 = 25. Coordinates are not checked here;
    // the searches first ask the board for a bubble and look up marks just where one was found.
    size_t Index(const Point& p) const {
        return static_cast<size_t>(p.y) * static_cast<size_t>(width_) + static_cast<size_t>(p.x);
    }
    int32_t width_;
    std::vector<uint8_t> marks_;
    const BubbleHandler* origin_;
};

// Makes sure step k exists before adding to it; steps passed over on the way stay empty.
void AddToStep(Steps& steps, size_t k, const View& v) {
    if (steps.size() <= k) steps.resize(k + 1);
    steps[k].push_back(v);
}

}  // namespace

// Needs scoreInfo to be set. returnTime is called only when something was queued, so a caller gets
// no answer for a shot that takes nothing.
void PuzzleCtrl::Match(ReturnTime returnTime) {
    if (!moveShooter) {
        rt::Log::Error("moveShooter == null@@@@@@@@@@@@@@@@@@");
        return;
    }
    const View shot = moveShooter;
    // CoMatch changes remainCount by two for Plus and Minus bubbles; the saved value lets the end
    // of this method show the difference.
    const int32_t remainBefore = remainCount;
    Views queue;
    Views handled;

    const bool grouped = IsMatchable(shot);
    Steps area;
    // The queue is still empty at this point, so a Magic shot finds no queued delays to keep and
    // its whole area gets delay 0.
    if (grouped || IsMatchableWithoutColor(shot->t())) area = GetMatchArea(shot, shot->c(), 0.0f, true, queue);
    ScoreInfo& info = *scoreInfo;
    for (const Views& step : area)
        for (const View& v : step) {
            // A bubble can appear in several steps, for instance when two floods of a rainbow shot
            // reach it, yet it must score once.
            if (!v || Holds(info.matchBubbles, v)) continue;
            info.matchBubbles.push_back(v);
            info.popScore += v->matchScore;
            info.popComboPositions.push_back(v->transform().position());
        }

    // What the shot touches: specials and the like go off, group or not; a shot without a group
    // is punished by the first spike or wood it rests against.
    const Views neighbours = grid ? grid->GetNeighborBubbles(shot) : Views{};
    for (const View& n : neighbours) {
        if (IsMatchableWithoutColor(n->t())) {
            // CoMatch adds 0.1 to the delay of a Magic bubble's area, so -0.1 here makes that area
            // go off at 0. It also sorts the Magic bubble ahead of those with delay 0.
            if (n->kind() == BubbleType::Magic) n->effectTime = -0.1f;
            n->hitBubble = shot;
            queue.push_back(n);
            if (!Holds(info.matchBubbles, n)) info.matchBubbles.push_back(n);
        }
        // Changing the state away from Stay makes this test fail for the remaining neighbours, so
        // one punishment starts at most. A special shot fired by GetMatchArea has already left
        // Stay and is spared.
        if (!grouped && shot->state == BubbleState::Stay) {
            if (IsSpikeBubble(n->t())) {
                shot->state = BubbleState::Spike;
                StartCoroutine(CoSpikeBubble(n));
            } else if (IsWoodBubble(n->t())) {
                shot->state = BubbleState::Spike;
                StartCoroutine(CoWoodBubble());
            }
        }
    }

    for (const Views& step : area)
        for (const View& v : step) {
            if (!v) continue;
            // The shot itself is part of the area and becomes its own hitBubble, so CoMatch judges
            // it by its own kind and colour.
            v->hitBubble = shot;
            queue.push_back(v);
        }

    if (!queue.empty()) {
        queue = SortingByEffectTime(queue);
        // The drop starts while the last ring is still popping: the wait is the second largest
        // distinct delay, not the largest.
        std::vector<float> times;
        // Exact comparison of floats works for one ring, because its bubbles all got the same
        // computed delay.
        for (const View& v : queue)
            if (std::find(times.begin(), times.end(), v->effectTime) == times.end()) times.push_back(v->effectTime);
        std::sort(times.begin(), times.end());
        // Delays of 0, 0.1, 0.1 and 0.2 leave three distinct values and a wait of 0.1; a single
        // distinct delay gives 0.
        const float wait = times.size() >= 2 ? times[times.size() - 2] : 0.0f;
        if (returnTime) returnTime(wait);
        StartCoroutine(CoMatch(std::move(queue), 0, 0.0f, std::move(handled)));
    }

    if (remainCount != remainBefore) StartCoroutine(CoAnimateRemainCount(remainCount - remainBefore));
    SetRemainGhost();
    // This has to stay behind the start of CoMatch, which empties the cells of popped bubbles
    // before it first suspends. Asked earlier, the board would still hold them.
    Views drops = GetUnlinkBubbles();
    if (matchPump) matchPump->dropBubbles = drops;
    ChangeMorphBubble([](float) {});
    ChangeGhostBubble([](float) {});
    CheckBooster(drops);
}

// Floods outwards from the bubble in its own colour, using the group as its work list, and changes
// no bubble. The start counts as a member: one match beside it gives 2 and fails, a second one
// anywhere along the chain gives 3 and succeeds.
bool PuzzleCtrl::IsMatchable(const View& bubble) const {
    if (!bubble || !grid) return false;
    const BubbleGrid& board = *grid;
    const int32_t color = bubble->c();
    CellMarks seen(board, bubble.get());
    Views group{bubble};
    for (size_t i = 0; i < group.size(); ++i) {
        const BubbleHandler& f = *group[i];
        for (const Point& p : Coordinate::NeighborsOf(f.x(), f.y())) {
            const View n = board.Get(p);
            if (!n || seen.Seen(p, n.get()) || !CarriesGroup(*n, color)) continue;
            seen.Mark(p);
            group.push_back(n);
            if (group.size() >= 3) return true;
        }
    }
    return false;
}

// Returns the bubbles that go off with this one, which itself comes first in step 0, and marks
// them as it goes. Lightning, Fire, Beam, Magic and Rainbow ignore matchColor; the other kinds
// ignore offsetTime and start at 0. The same bubble may be listed twice, so callers must filter.
PuzzleCtrl::Steps PuzzleCtrl::GetMatchArea(const View& bubble, int32_t matchColor, float offsetTime, bool isContainIceBubble,
                                           const Views& nextMatchBubbles) {
    Steps steps;
    if (!bubble) return steps;
    const BubbleType kind = bubble->kind();
    auto fire = [&](BubbleState firing) {
        bubble->effectTime = offsetTime;
        bubble->state = firing;
        steps.push_back({bubble});
    };
    // Each destroyable bubble at the cell joins step 0 in the given state.
    auto take = [&](const Point& p, BubbleState taken, bool keepQueuedTime) {
        if (!grid) return;
        const View v = grid->Get(p);
        // Empty cells and bubbles that cannot be destroyed drop out here, so the area loops may
        // offer any cell they like.
        if (!v || !IsDestroyType(v->t())) return;
        v->state = taken;
        if (!keepQueuedTime || !Holds(nextMatchBubbles, v)) v->effectTime = offsetTime;
        steps[0].push_back(v);
    };

    switch (kind) {
        case BubbleType::Lightning:
            fire(BubbleState::Lightning);
            for (int32_t x = 0; x < Coordinate::width; ++x) take({x, bubble->y()}, BubbleState::LightningMatch, false);
            return steps;
        case BubbleType::Fire:
            fire(BubbleState::Fire);
            for (const Point& p : Coordinate::GetNeighbor2Points(bubble->cell(), 2)) take(p, BubbleState::FireMatch, false);
            return steps;
        case BubbleType::Beam:
            fire(BubbleState::Beam);
            for (const Point& p : GetBeamArea()) take(p, BubbleState::BeamMatch, false);
            return steps;
        case BubbleType::Magic:
            fire(BubbleState::Magic);
            // A neighbour already waiting in the queue keeps its own delay and just changes state;
            // Lightning, Fire and Beam overwrite the delay instead.
            for (const Point& p : Coordinate::NeighborsOf(bubble->x(), bubble->y())) take(p, BubbleState::MagicMatch, true);
            return steps;
        case BubbleType::Rainbow:
            // Each flood's rings are appended behind step 0, not merged ring by ring, so the
            // timing must be read from effectTime and not from the step index.
            fire(BubbleState::Rainbow);
            if (!grid) return steps;
            for (const Point& p : Coordinate::NeighborsOf(bubble->x(), bubble->y())) {
                const View n = grid->Get(p);
                if (!n) continue;
                if (n->kind() == BubbleType::Ice) {
                    // This state is what makes CoMatch pop the ice; in Stay or Match it would
                    // become a normal bubble.
                    n->state = BubbleState::RainbowMatch;
                    steps[0].push_back(n);
                } else if (IsColorType(n->t())) {
                    // Each neighbour floods on its own: a two-coloured bubble that two different
                    // neighbours reach is taken twice, each time in Stay with that flood's colour,
                    // so it loses one colour (the later one) rather than popping whole.
                    for (Views& s : GetColorTypeStepMatchBubbles(true, n, offsetTime)) steps.push_back(std::move(s));
                }
            }
            return steps;
        default:
            return GetStepMatchBubble(bubble, matchColor, isContainIceBubble);
    }
}

// Walks the group ring by ring. Step 0 holds the start and its direct neighbours, both with delay
// 0. In a line A B C D starting at A, B joins step 0, C joins step 1 after one matchAniTime, and D
// joins step 2 after two.
PuzzleCtrl::Steps PuzzleCtrl::GetStepMatchBubble(const View& bubble, int32_t matchColor, bool isContainIceBubble) {
    Steps steps;
    if (!bubble) return steps;
    steps.push_back({bubble});
    bubble->effectTime = 0;
    if (!IsColorType(bubble->t()) || !grid) return steps;

    const BubbleGrid& board = *grid;
    CellMarks seen(board, bubble.get());
    Views frontier{bubble};
    Views next;
    for (size_t k = 0; !frontier.empty(); ++k) {
        next.clear();
        const float delay = matchAniTime * static_cast<float>(k);
        for (const View& f : frontier) {
            for (const Point& p : Coordinate::NeighborsOf(f->x(), f->y())) {
                const View n = board.Get(p);
                if (!n || seen.Seen(p, n.get())) continue;
                if (CarriesGroup(*n, matchColor)) {
                    AddToStep(steps, k, n);
                    next.push_back(n);
                    seen.Mark(p);
                    n->effectTime = delay;
                } else if (isContainIceBubble && n->kind() == BubbleType::Ice) {
                    // Ice takes the group's colour and cracks, but the group does not run on
                    // through it.
                    n->data->c = bubble->c();
                    AddToStep(steps, k, n);
                    seen.Mark(p);
                    n->effectTime = delay;
                }
            }
        }
        // The ring just found becomes the next one to search; a ring without new colour bubbles
        // ends the loop.
        frontier.swap(next);
    }
    return steps;
}

// Runs one flood for each colour of the target and merges them by ring, a bubble keeping the step
// of the flood that first reached it. For a target with colours 2 and 5, the first flood leaves it
// in Stay with matchedColor 2, and the second turns it to Match, so it goes whole.
PuzzleCtrl::Steps PuzzleCtrl::GetColorTypeStepMatchBubbles(bool isMatch, const View& targetBubble, float offsetTime) {
    Steps result;
    if (!targetBubble) return result;
    std::vector<int32_t> colors;
    if (targetBubble->IsTwoColoredNormal())
        colors = {BubbleColors::High(targetBubble->c()), BubbleColors::Low(targetBubble->c())};
    else
        colors = {targetBubble->c()};

    Views taken;  // over all colours
    for (const int32_t k : colors) {
        const Steps steps = GetStepMatchBubble(targetBubble, k, isMatch);
        Views thisColor;
        for (size_t j = 0; j < steps.size(); ++j) {
            for (const View& v : steps[j]) {
                if (Holds(thisColor, v)) continue;
                thisColor.push_back(v);
                if (!Holds(taken, v)) {
                    taken.push_back(v);
                    AddToStep(result, j, v);
                    v->effectTime = matchAniTime * static_cast<float>(j) + offsetTime;
                    if (isMatch) {
                        v->state = BubbleState::Stay;
                        v->matchedColor = k;
                    }
                } else if (isMatch && v->IsTwoColoredNormal()) {
                    // Both colours reached it: it pops whole.
                    v->state = BubbleState::Match;
                    v->matchedColor = k;
                }
            }
        }
    }
    return result;
}

// Picks the remaining bubbles within 0.7 of the line from the shooter position. It returns cells,
// in the board's order and not by distance, and the caller fetches the bubbles again.
std::vector<Point> PuzzleCtrl::GetBeamArea() const {
    std::vector<Point> out;
    if (!grid || !currentPosition) return out;
    const rt::Vec3 dir = shooterDirection;
    // Without a direction there is no line (and the distance would divide by zero).
    if (dir.x == 0.0f && dir.y == 0.0f && dir.z == 0.0f) return out;
    const rt::Vec3 start = currentPosition->transform().position();
    // The direction is not normalised here, so the line reaches 20 times its length.
    const rt::Vec3 end = start + dir * 20.0f;
    for (const View& v : grid->GetRemainBubbles())
        if (CalcDistance(start, end, v->transform().position()) <= 0.7f) out.push_back(v->cell());
    return out;
}

// Empties the list passed in and returns the sorted one, so the caller must assign the result
// back. Null entries sort as delay 0.
PuzzleCtrl::Views PuzzleCtrl::SortingByEffectTime(Views& list) {
    // Taking the first smallest each time is a stable sort by delay: equal delays keep their order.
    Views out;
    out.swap(list);
    std::stable_sort(out.begin(), out.end(), [](const View& a, const View& b) {
        const float ta = a ? a->effectTime : 0.0f;
        const float tb = b ? b->effectTime : 0.0f;
        return ta < tb;
    });
    return out;
}

// Collects the whole connected group without stopping at three and without touching any bubble.
// The start is included unchecked, even if its colour differs from matchColor.
PuzzleCtrl::Views PuzzleCtrl::GetMatchBubble(const View& bubble, int32_t matchColor) const {
    Views group;
    if (!bubble) return group;
    group.push_back(bubble);
    if (!grid) return group;
    const BubbleGrid& board = *grid;
    CellMarks seen(board, bubble.get());
    for (size_t i = 0; i < group.size(); ++i) {
        const BubbleHandler& f = *group[i];
        for (const Point& p : Coordinate::NeighborsOf(f.x(), f.y())) {
            const View n = board.Get(p);
            if (!n || seen.Seen(p, n.get()) || !IsColorType(n->t()) || !IsMatchTarget(*n, matchColor)) continue;
            seen.Mark(p);
            group.push_back(n);
        }
    }
    return group;
}
