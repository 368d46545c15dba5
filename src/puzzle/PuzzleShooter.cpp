/*
 * Keeps the queue of bubbles to shoot: the current one, the next and up to two behind them.
 * GenerateShooter gathers candidate colours from the board, then moves the next bubble up, refills
 * the slot behind it and recolours bubbles whose colour has left the board, in that order, because
 * each step reads the slots the one before has set. BallChange rotates the shown slots instead.
 * Slot pointers change at once while tweens move the views afterwards, and ballChangeState keeps
 * Update from taking input while the current slot is being refilled.
 */
#include "puzzle/PuzzleCtrl.h"

#include <algorithm>

#include "audio/VHSoundHelper.h"
#include "pool/VHPool.h"
#include "runtime/kernel/Log.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"
#include "util/Coordinate.h"

// The shooter queue: four slots, the colour choice and the swap.

namespace {

constexpr float kSlotMoveTime = 0.3f;
constexpr int32_t kHistory = 2;         // colorList
constexpr int32_t kShooterHistory = 4;  // shooterColorList

bool Contains(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Drops from the front, so the oldest goes first: with size 2, {1, 2} plus 3 leaves {2, 3}.
void Remember(std::vector<int32_t>& list, int32_t value, int32_t size) {
    list.push_back(value);
    while (static_cast<int32_t>(list.size()) > size) list.erase(list.begin());
}

bool Shown(const PuzzleCtrl::View& view) { return view && view->gameObject().activeSelf(); }

rt::Vec3 At(const rt::Ref<rt::GameObject>& anchor) { return anchor ? anchor->transform().position() : rt::Vec3{}; }

// A new object on each call, so recolouring one slot cannot change the data of another view.
std::shared_ptr<Data::Bubble> PlainBubble(int32_t color) {
    return std::make_shared<Data::Bubble>(Data::Bubble{0, 0, color, ToInt(BubbleType::Normal)});
}

}  // namespace

int32_t PuzzleCtrl::DrawUniformColor(const std::vector<int32_t>& colors) {
    // A level without colours on the board or in its data would index an empty list: the
    // shooter takes the first colour, and the broken level is reported.
    int32_t color = 0;
    if (colors.empty()) rt::Log::Error("PuzzleCtrl : no colour to draw a shooter from; using colour 0");
    else color = colors[static_cast<size_t>(random.Range(0, static_cast<int32_t>(colors.size())))];
    // Only colours drawn here enter the two histories; those dealt from startColor do not count
    // towards a run.
    Remember(colorList, color, kHistory);
    Remember(shooterColorList, color, kShooterHistory);
    return color;
}

// Deals the level's startColor list in order before any random draw: with the counter at 0 and {2,
// 0}, the first two calls give 2 and 0 and the third draws from colors. The counter moves only
// while the list lasts.
int32_t PuzzleCtrl::DrawShooterColor(const std::vector<int32_t>& colors) {
    if (currentLevel && currentLevel->boardCondition && currentLevel->boardCondition->startColor) {
        const std::vector<int32_t>& start = *currentLevel->boardCondition->startColor;
        if (shooterBubbleCreateCount >= 0 && shooterBubbleCreateCount < static_cast<int32_t>(start.size()))
            return start[static_cast<size_t>(shooterBubbleCreateCount++)];
    }
    return DrawUniformColor(colors);
}

PuzzleCtrl::View PuzzleCtrl::TakeShooterView(const rt::Ref<rt::GameObject>& anchor) {
    View view = VHPool::GetItem<BubbleHandler>(BubbleHandler::POOL_NAME, shooterBoard);
    if (!view) return view;
    rt::GameObject& go = view->gameObject();
    go.SetName("shooter");
    go.SetActive(true);
    if (auto body = view->GetComponent<rt::Rigidbody2D>()) body->SetBodyType(rt::RigidbodyType2D::Static);
    if (auto col = view->GetComponent<rt::CircleCollider2D>()) col->SetEnabled(false);
    view->transform().SetPosition(At(anchor));
    return view;
}

float PuzzleCtrl::SlotScale(int32_t slot) const {
    switch (slot) {
        case 0: return Coordinate::sizeX;
        case 1: return Coordinate::sizeX * nextScale;
        case 2: return Coordinate::sizeX * thirdScale;
        default: return Coordinate::sizeX * fourthScale;
    }
}

std::vector<rt::Vec3> PuzzleCtrl::SlotPath(rt::Vec3 start, rt::Vec3 end, rt::Vec2 shift, const rt::GameObject* middle,
                                           float z) {
    end.z = z;
    // A middle anchor replaces the shift. Without one, start (0, 0), end (2, 0) and shift (0.2,
    // 0.2) give the bend point (1.2, 0.2), so the bubble does not travel in a straight line.
    rt::Vec3 mid = middle ? middle->transform().position() : (start + end) * 0.5f + rt::Vec3{shift.x, shift.y, 0};
    return {start, mid, end};
}

namespace {

// One queue move as a tween pair (path and scale) of the same length.
rt::Sequence SlotMove(const PuzzleCtrl::View& view, std::vector<rt::Vec3> path, float scale) {
    rt::Transform& tr = view->transform();
    rt::Sequence seq = rt::Sequence::Create();
    seq.Append(rt::Tweens::Path(tr, std::move(path), kSlotMoveTime, 10));
    seq.Join(rt::Tweens::Scale(tr, scale, kSlotMoveTime));
    return seq;
}

}  // namespace

void PuzzleCtrl::GenerateShooter(bool startGame, bool isChangeBallState) {
    if (itemShooter) {
        // An item shot used no queue bubble: the queue comes back as it was.
        ItemCancel();
        return;
    }
    std::vector<int32_t> colors = grid ? grid->GetEdgeColors(calculateColorLineCount, true) : std::vector<int32_t>{};

    // Three equal colours in a row lately, and the help offers only one colour: ignore the help.
    int32_t runColor = 0, runCount = 0;
    if (!startGame && colors.size() == 1 && shooterColorList.size() >= 3) {
        runColor = shooterColorList.front();
        // runCount counts repeats after the first, so 2 means three in a row. For {2, 1, 1, 1} the
        // first 1 replaces 2 as the run colour and two more raise the count to 2; a run that long
        // is not replaced by a later colour.
        for (size_t i = 1; i < shooterColorList.size(); ++i) {
            if (shooterColorList[i] == runColor) ++runCount;
            else if (runCount <= 1) {
                runColor = shooterColorList[i];
                runCount = 0;
            }
        }
        if (runCount >= 2) colors.clear();
    }

    // Also false when the help was just ignored, which lets CreateNextShooter repeat the current
    // colour.
    const bool edge = !colors.empty();
    if (!edge) {
        colors = grid ? grid->GetRemainColor(calculateColorLineCount) : std::vector<int32_t>{};
        if (colors.empty()) colors = LevelColors();
    }

    // After two equal draws that colour is taken out with its duplicates, but the last entry
    // stays: {1, 3, 3} after two 3s becomes {1}, while {3, 3} keeps one 3, so the list is never
    // emptied here.
    if (!startGame && colorList.size() == 2 && colorList[0] == colorList[1] && colors.size() >= 2) {
        const int32_t twice = colorList[0];
        for (auto it = std::find(colors.begin(), colors.end(), twice); it != colors.end() && colors.size() >= 2;
             it = std::find(colors.begin(), colors.end(), twice))
            colors.erase(it);
    }
    // A lone candidate is kept even if it is the run colour, since the draw needs something to
    // pick from.
    if (runCount >= 2 && colors.size() != 1) {
        if (auto it = std::find(colors.begin(), colors.end(), runColor); it != colors.end()) colors.erase(it);
    }

    CreateShooter(startGame, colors, isChangeBallState);
    CreateNextShooter(startGame, colors, edge);
    CheckRemainShooter();
}

void PuzzleCtrl::CreateShooter(bool startGame, const std::vector<int32_t>& colors, bool isChangeBallState) {
    if (startGame) {
        if (!shooter) {
            const int32_t color = DrawShooterColor(colors);
            shooter = TakeShooterView(currentPosition);
            if (shooter) shooter->data = PlainBubble(color);
        }
        if (shooter) {
            shooter->transform().SetPosition(At(currentPosition));
            shooter->transform().SetLocalScale({Coordinate::sizeX, Coordinate::sizeX, Coordinate::sizeX});
            shooter->SetData(shooter->data, BubbleState::Stay);
        }
    } else if (nextShooter) {
        shooter = nextShooter;
        // Blocks Update and BallChange during the move. If isChangeBallState is false the block
        // outlives the tween and other code has to lift it.
        ballChangeState = BallChangeState::Change;
        View moving = shooter;
        rt::Ref<PuzzleCtrl> self = rt::RefOf(this);
        SlotMove(moving, SlotPath(At(nextPosition), At(currentPosition), {0.2f, 0.2f}, nullptr, moving->transform().position().z),
                 SlotScale(0))
            .OnComplete([self, moving, isChangeBallState] {
                if (!self) return;
                if (moving) moving->transform().SetPosition(At(self->currentPosition));
                if (isChangeBallState) self->ballChangeState = BallChangeState::None;
            });
    }
    if (shooter) {
        // With one shot left this bubble shows, while a newly drawn next one stays hidden, as that
        // one needs remainCount above 1.
        shooter->gameObject().SetActive(remainCount > 0);
        SetReadyEffect(shooter, true);
    }
}

void PuzzleCtrl::CreateNextShooter(bool startGame, const std::vector<int32_t>& colors, bool bEdge) {
    rt::Ref<PuzzleCtrl> self = rt::RefOf(this);
    auto settle = [self](View moving) {
        return [self, moving] {
            if (self && moving) moving->transform().SetPosition(At(self->nextPosition));
        };
    };
    // The nearest filled slot behind moves up; only when both are empty is the waiting bubble kept
    // or a new colour drawn. The slot it leaves is reset, so no view sits in two slots.
    if (Shown(thirdShooter)) {
        nextShooter = thirdShooter;
        thirdShooter.reset();
        SlotMove(nextShooter, SlotPath(At(thirdPosition), At(nextPosition), {0.05f, -0.05f}, nullptr, nextShooter->transform().position().z),
                 SlotScale(1))
            .OnComplete(settle(nextShooter));
    } else if (Shown(fourthShooter)) {
        nextShooter = fourthShooter;
        fourthShooter.reset();
        SlotMove(nextShooter,
                 SlotPath(At(fourthPosition), At(nextPosition), {}, thirdPosition.get(), nextShooter->transform().position().z),
                 SlotScale(1))
            .OnComplete(settle(nextShooter));
    } else if (startGame && Shown(nextShooter)) {
        // A new level or a continue keeps the bubble that waits there.
    } else {
        int32_t color = DrawShooterColor(colors);
        // Edge colours steer the next bubble away from the current one: with {1, 2} and a current
        // 1, draws repeat until another colour comes.
        if (bEdge && colors.size() >= 2 && shooter && shooter->data) {
            const int32_t current = shooter->c();
            // Only while another candidate exists, so the draw always ends.
            const bool other = std::any_of(colors.begin(), colors.end(), [&](int32_t c) { return c != current; });
            while (other && color == current) color = DrawShooterColor(colors);
        }
        // A hidden view still in the slot (after the last move) is reused, not leaked.
        View view = nextShooter && nextShooter != shooter ? nextShooter : TakeShooterView(nextPosition);
        // After a move up, nextShooter still names the view that became the shooter, hence the
        // comparison above: reusing it would put one view in two slots.
        nextShooter = view;
        if (view) {
            view->gameObject().SetName("shooter");
            view->transform().SetPosition(At(nextPosition));
            view->SetData(PlainBubble(color), BubbleState::Stay);
            rt::Transform& tr = view->transform();
            if (startGame) {
                const float s = SlotScale(1);
                tr.SetLocalScale({s, s, s});
            } else {
                tr.SetLocalScale({0, 0, 0});
                rt::Tweens::Scale(tr, Coordinate::sizeX, 0.15f);
                rt::Tweens::Scale(tr, SlotScale(1), 0.15f);
            }
            view->gameObject().SetActive(remainCount > 1);
        }
    }
    if (nextShooter) SetReadyEffect(nextShooter, false);
}

void PuzzleCtrl::CheckRemainShooter() {
    if (!grid || grid->GetRemainCount() == 0) return;
    std::vector<int32_t> remain = grid->GetRemainColor(calculateColorLineCount);
    if (remain.empty()) remain = LevelColors();
    std::vector<int32_t> edge = grid->GetEdgeColors(calculateColorLineCount, false);
    // The test below uses every remaining colour, but a replacement comes from the edge colours
    // when there are any.
    const std::vector<int32_t>& pick = edge.empty() ? remain : edge;
    for (View* slot : {&shooter, &nextShooter, &thirdShooter, &fourthShooter}) {
        const View& view = *slot;
        if (!view || !view->data || view->t() != ToInt(BubbleType::Normal)) continue;
        if (Contains(remain, view->c())) continue;
        // Draws uniformly rather than through DrawShooterColor, so the startColor list does not
        // lose an entry.
        view->SetData(PlainBubble(DrawUniformColor(pick)), BubbleState::Stay);
    }
}

void PuzzleCtrl::SetReadyEffect(const View& bubble, bool isActive) {
    if (!bubble) return;
    // The glow is the view's extra object for the item kinds and its animation object for a
    // beam; a view without them shows nothing.
    rt::Ref<rt::GameObject> glow;
    switch (bubble->kind()) {
        case BubbleType::Lightning:
        case BubbleType::Fire:
        case BubbleType::Rainbow: glow = bubble->gameObject().FindChild("etc"); break;
        case BubbleType::Beam: glow = bubble->gameObject().FindChild("animation"); break;
        default: break;
    }
    if (glow) glow->SetActive(isActive);
}

void PuzzleCtrl::BallChange() {
    if (itemShooter || state != GAMESTATE::PLAY || shooterState != ShooterState::Stay ||
        ballChangeState != BallChangeState::None || !Shown(nextShooter))
        return;
    VHSoundHelper::Play("bubble_switch");
    ballChangeState = BallChangeState::Change;

    // Kept before the slots are reassigned, as the rotation below overwrites shooter and
    // nextShooter first.
    const View oldCurrent = shooter;
    const View oldNext = nextShooter;
    rt::Sequence seq = rt::Sequence::Create();
    auto join = [&seq](const View& view, std::vector<rt::Vec3> path, float scale) {
        seq.Join(SlotMove(view, std::move(path), scale));
    };
    auto z = [](const View& v) { return v->transform().position().z; };

    shooter = oldNext;
    join(shooter, SlotPath(At(nextPosition), At(currentPosition), {0.2f, 0.2f}, nullptr, z(shooter)), SlotScale(0));
    if (Shown(thirdShooter)) {
        // A, B, C, D becomes B, C, D, A. With no fourth bubble the third slot ends up empty and
        // the old current one still goes to the fourth, so A, B, C becomes B, C, empty, A.
        const View oldThird = thirdShooter, oldFourth = fourthShooter;
        nextShooter = oldThird;
        thirdShooter = oldFourth;
        fourthShooter = oldCurrent;
        join(nextShooter, SlotPath(At(thirdPosition), At(nextPosition), {0.05f, -0.05f}, nullptr, z(nextShooter)), SlotScale(1));
        if (thirdShooter)
            join(thirdShooter, SlotPath(At(fourthPosition), At(thirdPosition), {-0.05f, -0.05f}, nullptr, z(thirdShooter)),
                 SlotScale(2));
        if (fourthShooter)
            join(fourthShooter, SlotPath(At(currentPosition), At(fourthPosition), {-0.2f, 0.2f}, nullptr, z(fourthShooter)),
                 SlotScale(3));
    } else if (Shown(fourthShooter)) {
        // With the third slot empty the rotation skips it: A, B, empty, D becomes B, D, empty, A.
        const View oldFourth = fourthShooter;
        nextShooter = oldFourth;
        fourthShooter = oldCurrent;
        join(nextShooter, SlotPath(At(fourthPosition), At(nextPosition), {}, thirdPosition.get(), z(nextShooter)), SlotScale(1));
        if (fourthShooter)
            join(fourthShooter, SlotPath(At(currentPosition), At(fourthPosition), {-0.2f, 0.2f}, nullptr, z(fourthShooter)),
                 SlotScale(3));
    } else {
        nextShooter = oldCurrent;
        if (nextShooter)
            join(nextShooter, SlotPath(At(currentPosition), At(nextPosition), {-0.2f, -0.2f}, nullptr, z(nextShooter)),
                 SlotScale(1));
    }

    rt::Ref<PuzzleCtrl> self = rt::RefOf(this);
    // The controller may be gone when the tweens end. Otherwise both front bubbles are set exactly
    // on their anchors and input opens again.
    seq.OnComplete([self] {
        if (!self) return;
        if (self->shooter) self->shooter->transform().SetPosition(At(self->currentPosition));
        if (self->nextShooter) self->nextShooter->transform().SetPosition(At(self->nextPosition));
        self->ballChangeState = BallChangeState::None;
    });

    SetReadyEffect(shooter, true);
    for (const View& other : {nextShooter, thirdShooter, fourthShooter})
        if (Shown(other)) SetReadyEffect(other, false);
    if (!onItemReset.empty()) onItemReset.Invoke();
}
