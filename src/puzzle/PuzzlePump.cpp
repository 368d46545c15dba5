/*
 * Works a landed shot through a chain of pump objects: each Next() does one step and returns the
 * pump for the following frame, which is itself while it waits. CoPump drives the chain and steps
 * it only while the state is PLAY. Matching leads to clouds, spikes and the end pump, which
 * chooses between clear, fail and idle. The match, cloud and end pumps keep wait flags from the
 * turn before, so whoever hands over to one resets it first.
 */
#include "puzzle/PuzzleCtrl.h"

#include "pool/VHPool.h"
#include "runtime/render/Animator.h"
#include "runtime/time/Time.h"
#include "util/Coordinate.h"

// The turn loop: the states a landed shot is worked through, one step per frame.

PuzzleCtrl* GamePump::PC() { return Coordinate::PC().get(); }

GamePump* GamePump::GetNextPhaseOfEnd() {
    PuzzleCtrl* pc = PC();
    if (!pc) return this;
    // The clear test comes first: a last move that clears the board clears the level.
    if (pc->IsClear()) return pc->clearPump.get();
    if (pc->IsFailLevel()) return pc->failPump.get();
    return pc->idlePump.get();
}

GamePump* IdlePump::Next() {
    PuzzleCtrl* pc = PC();
    // Only a requested board move leaves idle from here; it goes through the end pump, so the
    // clear and fail tests run again afterwards. A shot takes another way in: Park puts the match
    // pump in place directly.
    if (pc && pc->State() != GAMESTATE::OVER && pc->isTryBoardPosition) {
        pc->endPump->ResetPump();
        return pc->endPump.get();
    }
    return this;
}

GamePump* MatchPump::Next() {
    PuzzleCtrl* pc = PC();
    if (!pc) return this;
    // The first call only starts the match; later calls count down the pop time its callback
    // stored. A stored 0 still costs a frame, because the test is >= 0: 0 passes, the frame time
    // is taken off, and the next call goes on.
    if (!isWait) {
        isWait = true;
        pc->Match([this](float popTime) {
            if (popTime > 0) returnPopTime = popTime;
        });
        return this;
    }
    if (returnPopTime >= 0) {
        returnPopTime -= rt::Time::deltaTime();
        return this;
    }
    pc->SetPopCombo();
    pc->Drop(dropBubbles);
    pc->SetDropCombo();
    pc->cloudPump->ResetPump();
    rt::Ref<PuzzleCtrl> owner = rt::RefOf(pc);
    // The callback gets its own copy of the list, since ResetPump clears dropBubbles for the next
    // turn and the callback may run after that.
    PuzzleCtrl::Views drops = dropBubbles;
    pc->BoardPosition(pc->IsStart, [owner, drops](float) {
        if (owner) owner->ChangeShooterStateAfterMatch(drops);
    });
    return pc->cloudPump.get();
}

void MatchPump::ResetPump() {
    isWait = false;
    returnPopTime = 0;
    dropBubbles.clear();
}

GamePump* CloudPump::Next() {
    PuzzleCtrl* pc = PC();
    if (!pc) return this;
    if (!isWait) {
        isWait = true;
        pc->SetRemainCloudState();
        pc->CloudBubble([this](float time) {
            if (time > 0) waitTime = time;
        });
        return this;
    }
    if (waitTime >= 0) {
        waitTime -= rt::Time::deltaTime();
        return this;
    }
    pc->spikePump->ResetPump();
    return pc->spikePump.get();
}

void CloudPump::ResetPump() {
    isWait = false;
    waitTime = 0;
}

GamePump* SpikePump::Next() {
    PuzzleCtrl* pc = PC();
    if (!pc) return this;
    // The reported time is ignored: the turn passes to the end pump in this same call, without a
    // wait here.
    pc->ChangeSpikeBubble([](float) {});
    pc->endPump->ResetPump();
    return pc->endPump.get();
}

GamePump* EndPump::Next() {
    PuzzleCtrl* pc = PC();
    if (!pc) return this;
    if (!isWait) {
        isWait = true;
        // Cleared before BoardPosition is called, so a callback that runs at once is not
        // overwritten.
        finished = false;
        if (!pc->IsStart)
            pc->BoardPosition(false, [this](float) { finished = true; });
        else
            finished = true;
        return this;
    }
    if (!finished) return this;
    return GetNextPhaseOfEnd();
}

void EndPump::ResetPump() {
    waitTime = 0;
    isWait = false;
}

GamePump* ClearPump::Next() {
    PuzzleCtrl* pc = PC();
    if (!pc) return this;
    if (isWait && waitTime >= 0) {
        waitTime -= rt::Time::deltaTime();
        return this;
    }
    if (pc->State() != GAMESTATE::OVER) {
        // FINAL stops CoPump from stepping, so the idle pump returned below runs only once the
        // state is PLAY again.
        pc->SetState(GAMESTATE::FINAL);
        pc->ExecuteBonusTime();
    }
    return pc->idlePump.get();
}

void ClearPump::ResetPump() {
    isWait = false;
    waitTime = 0;
}

GamePump* FailPump::Next() {
    PuzzleCtrl* pc = PC();
    if (!pc) return this;
    if (pc->State() == GAMESTATE::FINAL) return this;
    if (pc->State() == GAMESTATE::OVER) return pc->idlePump.get();
    // Set before ExecuteFail, so another call meets the FINAL test above and cannot start the
    // failure twice.
    pc->SetState(GAMESTATE::FINAL);
    pc->ExecuteFail();
    return this;
}

rt::Task PuzzleCtrl::CoPump() {
    // One run at a time: a second start leaves the running one alone.
    if (enabledPump) co_return;
    enabledPump = true;
    while (true) {
        if (state == GAMESTATE::OVER) {
            enabledPump = false;
            co_return;
        }
        co_await rt::NextFrame{};
        if (state == GAMESTATE::PLAY) {
            if (!pump) pump = idlePump.get();
            pump = pump->Next();
        }
    }
}

void PuzzleCtrl::RestartPump() {
    StopCoroutine("CoPump");
    StartCoroutine(CoPump(), "CoPump");
}

bool PuzzleCtrl::IsClear() const { return grid && grid->GetRemainColorBubbleCount() <= 0; }
bool PuzzleCtrl::IsFailLevel() const { return remainCount <= 0; }
bool PuzzleCtrl::IsOverMove() const { return remainCount <= 0; }

rt::Task PuzzleCtrl::CoWaitAnimation(rt::Ref<rt::Animator> animator) {
    co_await rt::NextFrame{};
    while (animator && AnimatorIsPlaying(*animator)) co_await rt::NextFrame{};
    if (animator) VHPool::Abandon(animator->gameObjectRef());
}

// The state's normalised time counts its plays: below 1 the first play has not ended.
bool PuzzleCtrl::AnimatorIsPlaying(const rt::Animator& animator) {
    return animator.GetCurrentAnimatorStateInfo(0).normalizedTime < 1.0f;
}

void PuzzleCtrl::Update() {
    if (!grid || grid->GetRemainCount() <= 0) return;
    if (playCurtain && playCurtain->activeInHierarchy()) return;
    if (ballChangeState != BallChangeState::None) return;
    switch (shooterState) {
        case ShooterState::Stay:
            if (shooter) {
                MouseTouch();
                SetShine();
            }
            break;
        case ShooterState::Move:
            if (!shooter) break;
            if (state != GAMESTATE::PLAY || (remainCount <= 0 && !itemShooter)) {
                // No move left to spend, or the level is being decided: the release fires
                // nothing and the shooter waits again.
                shooterState = ShooterState::Stay;
            } else if (pump == idlePump.get()) {
                Shoot();
            }
            // Otherwise the turn before is still being worked through; the shot leaves once
            // the loop is idle.
            break;
        // Park sets the state to None before anything else, so a landing is counted once.
        case ShooterState::Park: Park(); break;
        case ShooterState::None: MoveFast(); break;
    }
}
