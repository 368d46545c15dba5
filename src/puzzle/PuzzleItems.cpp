/*
 * Lays item bubbles over the shooter queue, takes them away again, and turns runs of popping shots
 * into a beam. An item button goes through BallItem to CreateItemShooter, which saves each queue
 * slot's record and hides its view; ItemCancel puts the same records back. CheckBooster counts
 * towards the beam after a shot, while CoCreateComboShooter pushes the queue back one place and
 * flies a beam or fire bubble into the current slot. They share ballChangeState: a method that
 * moves bubbles sets it to Change, item placing and cancelling return early while it is set, and a
 * finished animation puts it back to None.
 */
#include "puzzle/PuzzleCtrl.h"

#include <algorithm>

#include "data/DataContainer.h"
#include "pool/VHPool.h"
#include "puzzle/ComboProgress.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"
#include "scene/Scene.h"
#include "util/Coordinate.h"
#include "wallet/Wallet.h"

// Item shots over the queue and the boosters the turns charge.

namespace {

// Length of each queue tween and also the wait before CoCreateComboShooter moves anything, so a
// new value changes both.
constexpr float kQueueTweenTime = 0.3f;

// The -1 for a missing level matches none of the free levels in UseItem, so an item is then paid
// for.
int32_t LevelNumber(const Data::Level* level) { return level ? level->levelNumber : -1; }

// A controller without this anchor gets the world origin instead of a null access.
rt::Vec3 WorldOf(const rt::Ref<rt::GameObject>& anchor) { return anchor ? anchor->transform().position() : rt::Vec3{}; }

void Pay(const char* id) {
    Vornhale::Wallet::Use(id, 1);
    Vornhale::Wallet::Save();
}

void SendToScene(std::string_view message, int32_t step) {
    if (rt::Ref<rt::GameObject> scene = Scene::CurrentScene()) scene->SendMessage(message, step, true);
}

// The three-point path of a queue move: start, the midpoint shifted, end (at the view's own z).
rt::Tween QueuePath(BubbleHandler& view, rt::Vec3 from, rt::Vec3 to, rt::Vec2 shift) {
    // Read before SetPosition below, which overwrites the view's z with that of the start.
    to.z = view.transform().position().z;
    // From (0, 0) to (-2, -0.5) the plain midpoint is (-1, -0.25); a shift of (0.2, 0.2) bends the
    // path through (-0.8, -0.05).
    rt::Vec3 mid = (from + to) * 0.5f;
    mid.x += shift.x;
    mid.y += shift.y;
    view.transform().SetPosition(from);
    return rt::Tweens::Path(view.transform(), {from, mid, to}, kQueueTweenTime);
}

}  // namespace

// Takes a bubble view from the pool, parented to the shooter board, and readies it for a queue
// slot. The result is empty when the pool hands out nothing, so callers test it before use; the
// record is still to be set with SetData.
PuzzleCtrl::View PuzzleCtrl::TakeShooterView(rt::Vec3 position, float scale) {
    View view = VHPool::GetItem<BubbleHandler>(BubbleHandler::POOL_NAME, shooterBoard);
    if (!view) return {};
    view->gameObject().SetName("shooter");
    view->transform().SetLocalScale(rt::Vec3::One() * scale);
    view->transform().SetPosition(position);
    // A waiting bubble is placed by tweens alone: the static body keeps physics from moving it,
    // and the disabled collider keeps it out of contacts.
    if (auto body = view->gameObject().GetComponent<rt::Rigidbody2D>()) body->SetBodyType(rt::RigidbodyType2D::Static);
    if (auto collider = view->gameObject().GetComponent<rt::Collider2D>()) collider->SetEnabled(false);
    return view;
}

namespace {
std::shared_ptr<Data::Bubble> ItemRecord(BubbleType kind) {
    return std::make_shared<Data::Bubble>(Data::Bubble{-1, -1, 0, ToInt(kind)});
}
}  // namespace

// The four item buttons: an item shot of the kind over the queue, only while the shooter waits.
void PuzzleCtrl::BallItem(BubbleType kind, bool isActiveCancle) {
    if (shooterState != ShooterState::Stay) return;
    // CreateItemShooter may decline (a change is running, or the pool gave no view). The state
    // returns to Stay afterwards in either case, so a refused item does not block the shooter.
    shooterState = ShooterState::None;
    CreateItemShooter(ItemRecord(kind), isActiveCancle);
    shooterState = ShooterState::Stay;
}

void PuzzleCtrl::BallFire(bool isActiveCancle) { BallItem(BubbleType::Fire, isActiveCancle); }
void PuzzleCtrl::BallLightning(bool isActiveCancle) { BallItem(BubbleType::Lightning, isActiveCancle); }
void PuzzleCtrl::BallRainbow(bool isActiveCancle) { BallItem(BubbleType::Rainbow, isActiveCancle); }
void PuzzleCtrl::BallBeam(bool isActiveCancle) { BallItem(BubbleType::Beam, isActiveCancle); }

// Puts an item over the current slot, or changes the kind of the one already there. The lock is
// taken first and the item view secured next; the queue is hidden last, so a failed pool request
// leaves it as it was.
void PuzzleCtrl::CreateItemShooter(std::shared_ptr<Data::Bubble> initShooter, bool isActiveCancle) {
    if (ballChangeState == BallChangeState::Change) return;
    ballChangeState = BallChangeState::Change;
    // Remembered now because itemShooter is filled just below, after which the two cases could no
    // longer be told apart.
    const bool replacing = static_cast<bool>(itemShooter);
    if (!replacing) {
        itemShooter = TakeShooterView(WorldOf(currentPosition), Coordinate::sizeX);
        if (!itemShooter) {
            ballChangeState = BallChangeState::None;
            return;
        }
        itemShotLanded = false;
    }
    itemShooter->SetData(std::move(initShooter), BubbleState::Stay);
    // One unit nearer the camera, which looks along +z, so the item is drawn in front of the
    // bubble it covers.
    itemShooter->transform().SetPosition(WorldOf(currentPosition) + rt::Vec3{0, 0, -1});
    // The callback may run after the controller is gone; the checked reference then makes it do
    // nothing.
    const rt::Ref<PuzzleCtrl> self = rt::RefOf(this);
    StartCoroutine(itemShooter->CoAppearBubble(
                       [self] {
                           if (self) self->ballChangeState = BallChangeState::None;
                       },
                       1));

    // A second item replaces the first one's kind: the queue was put away with the first, and
    // its hidden views still hold what the cancel brings back.
    if (!replacing) {
        // Pairs each slot's field with the record kept for it. Pointers are used so that the loop
        // can empty both the field and the saved record.
        std::pair<View*, std::shared_ptr<Data::Bubble>*> slots[] = {{&shooter, &shooterBubble},
                                                                    {&nextShooter, &nextShooterBubble},
                                                                    {&thirdShooter, &thirdShooterBubble},
                                                                    {&fourthShooter, &fourthShooterBubble}};
        for (auto& [slot, saved] : slots) {
            View& view = *slot;
            if (!view) continue;
            // An active view is a slot on show, so its record is saved for ItemCancel before it
            // fades. An inactive one stands for a slot without a move behind it, as AddMove leaves
            // the next slot when one move remains.
            if (view->gameObject().activeSelf()) {
                *saved = view->data;
                // The callback holds the view itself, since the slot's field may name another view
                // by the time the bubble has gone.
                View hide = view;
                StartCoroutine(view->CoDisappearBubble([hide] {
                    if (hide) hide->gameObject().SetActive(false);
                }));
            } else {
                // An emptied slot gives its hidden view back, or it would stay handed out for good.
                VHPool::Abandon(view->gameObjectRef());
                view = {};
                saved->reset();
            }
        }
    }
    // The caller decides whether the item can be called off: InitInfo places its added beam with
    // false, so no cancel button appears for it.
    if (btnCancel) btnCancel->SetActive(isActiveCancle);
    if (itemForm) itemForm->SetActive(false);
}

void PuzzleCtrl::ItemCancel() {
    // Without an item over the queue the saved records are stale: restoring them would undo
    // the queue's changes since.
    if (!itemShooter) return;
    // While the item is still appearing its callback has yet to end the change; a cancel now would
    // start a second change under the first.
    if (ballChangeState == BallChangeState::Change) return;
    ballChangeState = BallChangeState::Change;

    // A landed item is a board bubble now, given back by the pop sequence when it pops.
    if (!itemShotLanded) VHPool::Abandon(itemShooter->gameObjectRef());
    // Emptied whether or not the view went back to the pool: an empty itemShooter makes a repeated
    // cancel return at the top.
    itemShooter = {};
    itemShotLanded = false;

    const rt::Ref<PuzzleCtrl> self = rt::RefOf(this);
    struct Slot {
        View view;
        std::shared_ptr<Data::Bubble> saved;
        float scale;
        bool current;
    };
    // Just the first slot is marked current, so a single callback ends the change although up to
    // four bubbles appear.
    const Slot slots[] = {{shooter, shooterBubble, 1.0f, true},
                          {nextShooter, nextShooterBubble, nextScale, false},
                          {thirdShooter, thirdShooterBubble, thirdScale, false},
                          {fourthShooter, fourthShooterBubble, fourthScale, false}};
    for (const Slot& slot : slots) {
        if (!slot.view) continue;
        slot.view->gameObject().SetActive(true);
        // A slot with no saved record keeps the one its view already holds.
        slot.view->SetData(slot.saved ? slot.saved : slot.view->data, BubbleState::Stay);
        std::function<void()> done;
        if (slot.current)
            done = [self] {
                if (self) self->ballChangeState = BallChangeState::None;
            };
        StartCoroutine(slot.view->CoAppearBubble(std::move(done), slot.scale));
    }
    // With no current bubble to appear, nothing would ever end the change.
    if (!shooter) ballChangeState = BallChangeState::None;

    if (btnCancel) btnCancel->SetActive(false);
    if (itemForm) itemForm->SetActive(true);
    if (shooter) SetReadyEffect(shooter, true);
    for (const View& other : {nextShooter, thirdShooter, fourthShooter})
        if (other && other->gameObject().activeSelf()) SetReadyEffect(other, false);
    CheckRemainShooter();
}

// 0 means that no item lies over the queue.
int32_t PuzzleCtrl::CurrentItemType() const { return itemShooter ? itemShooter->t() : 0; }

// Settles the cost of the item being shot and tells whether there was one to settle. A fire or
// beam earned through its gauge empties that gauge instead of costing a wallet item. The two
// has-flags are only read here.
bool PuzzleCtrl::UseItem() {
    if (!itemShooter) return false;
    const int32_t level = LevelNumber(currentLevel);
    switch (itemShooter->kind()) {
        case BubbleType::Fire:
            if (hasFireBubble) {
                scoreInfo->dropCount = 0;
                if (fireComboProgress) fireComboProgress->InitGauge();
            } else {
                Pay("fire");
            }
            return true;
        case BubbleType::Lightning:
            // Compared with the stored number, which LoadLevel shows plus one: lightning is free
            // on the level captioned Lv19, and rainbow below on Lv12.
            if (level != 18) Pay("lightning");
            return true;
        case BubbleType::Rainbow:
            if (level != 11) Pay("rainbow");
            return true;
        case BubbleType::Beam:
            if (hasBeamBubble) {
                if (beamComboProgress) beamComboProgress->InitGauge();
            } else {
                Pay("beam");
            }
            return true;
        default: return false;
    }
}

// Moves the beam gauge after a shot, then refills the queue. boosterPopCombo is one less than the
// pops in a row: a miss sets it to -1, the first pop makes it 0 and shows 1 on the gauge. With
// boosterComboCount at 5, the fifth pop makes it 4, and 4 + 1 reaches 5 and earns the beam. An
// item shot that pops leaves the count alone, but one that pops nothing resets it.
void PuzzleCtrl::CheckBooster(const Views&) {
    ScoreInfo& score = *scoreInfo;
    const bool plainShot = moveShooterType == ToInt(BubbleType::Normal);
    if (score.popScore <= 0) {
        if (!hasBeamBubble) {
            score.boosterPopCombo = -1;
            if (beamComboProgress) beamComboProgress->InitGauge();
        }
    } else if (isUnlockBeam && !hasBeamBubble && plainShot) {
        score.boosterPopCombo = std::min(score.boosterPopCombo + 1, boosterComboCount);
    }

    if (isUnlockBeam && !hasBeamBubble && plainShot) {
        // The count is 0 only on the first pop of a run, so the tutorial step is not sent again
        // for the pops that follow.
        if (!isChallenge && score.boosterPopCombo == 0) SendToScene("ShowTutorial", 3);
        if (beamComboProgress) beamComboProgress->SetGauge(boosterComboCount, score.boosterPopCombo + 1);
        if (score.boosterPopCombo + 1 >= boosterComboCount) {
            // From here on both tests above fail, so the count and gauge stand still while the
            // beam is held.
            hasBeamBubble = true;
            if (State() == GAMESTATE::PLAY && !onBoosterBeam.empty()) onBoosterBeam.Invoke();
            const std::shared_ptr<Data::Root> root = DataContainer::HasData() ? DataContainer::Data() : nullptr;
            if (root && root->userdata && root->userdata->record().isFirstBeamBooster && beamComboProgress)
                beamComboProgress->SetArrow(true);
        }
    }
    GenerateShooter(false, true);
}

// Grants a beam at once. If one is already held the new one goes to the wallet instead, since the
// queue change makes room for one beam at a time.
void PuzzleCtrl::SetBeamShooter() {
    if (hasBeamBubble) {
        Vornhale::Wallet::Gain("beam", 1, "clear");
        Vornhale::Wallet::Save();
        return;
    }
    scoreInfo->boosterPopCombo = boosterComboCount;
    // Set before the coroutine starts, so a second call during its opening wait takes the wallet
    // branch above.
    hasBeamBubble = true;
    StartCoroutine(CoCreateComboShooter(true, true), "CoCreateComboShooter");
}

// Pushes the queue back one place and puts the earned bubble in front. Views stay with their
// slots; records are handed along from back to front, and each view starts where its record was,
// so the bubbles seem to slide. Next's record must be copied before next receives the current one,
// and that before the item overwrites it. With isChangeBallState false, ballChangeState is still
// Change at the end and other code has to lift it.
rt::Task PuzzleCtrl::CoCreateComboShooter(bool isBeam, bool isChangeBallState) {
    const rt::Ref<PuzzleCtrl> self = rt::RefOf(this);
    SetAimDisable();
    ballChangeState = BallChangeState::Change;
    co_await rt::WaitSeconds{kQueueTweenTime};
    // The controller may have been destroyed during the wait, so no member is touched before this
    // test.
    if (!self) co_return;

    const float sizeX = Coordinate::sizeX;
    const rt::Vec3 current = WorldOf(currentPosition), next = WorldOf(nextPosition), third = WorldOf(thirdPosition),
                   fourth = WorldOf(fourthPosition);
    std::vector<rt::Tween> moves;
    auto scaleTo = [&moves](const View& view, float scale) {
        moves.push_back(rt::Tweens::Scale(view->transform(), scale, kQueueTweenTime));
    };

    if (shooter) {
        if (nextShooter) {
            if (fourthShooter) {
                // The queue holds four at most: the next bubble takes the third slot's place.
                if (!thirdShooter) thirdShooter = TakeShooterView(next, sizeX * nextScale);
                if (thirdShooter) {
                    thirdShooter->SetData(nextShooter->data, BubbleState::Stay);
                    moves.push_back(QueuePath(*thirdShooter, next, third, {-0.05f, -0.05f}));
                    scaleTo(thirdShooter, sizeX * thirdScale);
                }
            } else {
                // With the fourth slot free, next's record goes straight there, its path bending
                // through the third slot's place.
                fourthShooter = TakeShooterView(next, sizeX * nextScale);
                if (fourthShooter) {
                    fourthShooter->SetData(nextShooter->data, BubbleState::Stay);
                    rt::Vec3 end = fourth;
                    end.z = fourthShooter->transform().position().z;
                    fourthShooter->transform().SetPosition(next);
                    moves.push_back(rt::Tweens::Path(fourthShooter->transform(), {next, third, end}, kQueueTweenTime));
                    scaleTo(fourthShooter, sizeX * fourthScale);
                }
            }
        }
        // A new view starts at the current slot in full size, because it is about to show the
        // bubble leaving that slot.
        if (!nextShooter) nextShooter = TakeShooterView(current, sizeX);
        if (nextShooter) {
            nextShooter->SetData(shooter->data, BubbleState::Stay);
            moves.push_back(QueuePath(*nextShooter, current, next, {0.2f, 0.2f}));
            scaleTo(nextShooter, sizeX * nextScale);
        }
    } else {
        shooter = TakeShooterView(current, sizeX);
    }

    if (shooter) {
        const rt::Ref<ComboProgress> gauge = isBeam ? beamComboProgress : fireComboProgress;
        // The bubble flies out of its gauge. A gauge at z -2 gives a start at z -7, nearer the
        // camera than the HUD; without a gauge it starts at the current slot.
        rt::Vec3 from = gauge ? gauge->transform().position() : current;
        from.z -= 5;
        // The slot may have been hidden, for example by an item laid over the queue.
        shooter->gameObject().SetActive(true);
        shooter->SetData(ItemRecord(isBeam ? BubbleType::Beam : BubbleType::Fire), BubbleState::Stay);
        rt::Vec3 to = current;
        to.z = shooter->transform().position().z;
        shooter->transform().SetPosition(from);
        moves.push_back(rt::Tweens::Path(shooter->transform(), {from, (from + to) * 0.5f, to}, kQueueTweenTime)
                            .SetEase(rt::Ease::Linear));
        scaleTo(shooter, sizeX);
    }
    if (isBeam) {
        if (beamComboProgress) beamComboProgress->InitGauge();
        if (State() == GAMESTATE::PLAY && !onBoosterBeam.empty()) onBoosterBeam.Invoke();
        if (!isChallenge) SendToScene("ShowTutorial", 4);
    } else {
        // The drops that earned the fire are used up, so counting starts again from zero.
        scoreInfo->dropCount = 0;
        if (fireComboProgress) fireComboProgress->InitGauge();
        if (State() == GAMESTATE::PLAY && !onBoosterFire.empty()) onBoosterFire.Invoke();
        if (!isChallenge) SendToScene("ShowTutorial", 2);
    }

    rt::Sequence seq = rt::Sequence::Create();
    // All tweens start at time 0 and last equally long, so slides and scalings finish together and
    // OnComplete fires once for the lot.
    for (const rt::Tween& move : moves) seq.Insert(0, move);
    seq.OnComplete([self, isChangeBallState] {
        if (self && isChangeBallState) self->ballChangeState = BallChangeState::None;
    });
    if (moves.empty()) {
        // Nothing to move: the change ends here rather than waiting on an empty timeline.
        seq.Kill();
        if (isChangeBallState) ballChangeState = BallChangeState::None;
    }

    if (shooter) SetReadyEffect(shooter, true);
    for (const View& other : {nextShooter, thirdShooter, fourthShooter})
        if (other && other->gameObject().activeSelf()) SetReadyEffect(other, false);
    // Raised as soon as the moves are set up, not when they finish.
    if (!onItemReset.empty()) onItemReset.Invoke();
}

// Clears what a single shot gathered. The running counts boosterPopCombo and dropCount stay, as
// they span several shots. CheckBooster has to read popScore before this, or each shot would look
// like a miss.
void PuzzleCtrl::InitComboScore() {
    scoreInfo->popScore = 0;
    scoreInfo->dropScore = 0;
    scoreInfo->popComboPositions.clear();
    scoreInfo->dropComboPositions.clear();
    scoreInfo->matchBubbles.clear();
}
