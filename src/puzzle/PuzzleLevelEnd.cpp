#include "puzzle/PuzzleCtrl.h"

#include <algorithm>

#include "pool/VHPool.h"
#include "runtime/kernel/Log.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/tween/Tween.h"
#include "util/Coordinate.h"

// The end of a level: the clear bonus of the moves left, its skip, and the fail.

namespace {

constexpr int32_t kSkipPoints = 500;  // a bonus bubble not yet landed, or a move not yet shot

}  // namespace

void PuzzleCtrl::ExecuteBonusTime() {
    DirectionActive(false);
    GuideAreaActive(false);
    clearRemainCount = remainCount;
    StartCoroutine(CoClearAnimation(), "CoClearAnimation");
}

PuzzleCtrl::Report PuzzleCtrl::ClearBonusReport(bool isLast) {
    rt::Ref<PuzzleCtrl> self = rt::RefOf(this);
    return [self, isLast](const View& view, int32_t points) {
        if (!self) return;
        PuzzleCtrl& pc = *self.get();
        // A bubble still landing after a skip or a new set-up has been paid and given back.
        if (pc.attemptEnded) return;
        if (pc.state == GAMESTATE::FINAL) pc.AddScore(points);
        auto& bubbles = pc.clearBubbles;
        if (auto it = std::find(bubbles.begin(), bubbles.end(), view); view && it != bubbles.end()) {
            bubbles.erase(it);
            VHPool::Abandon(view->gameObjectRef());
        }
        if (isLast) pc.EndGame();
    };
}

rt::Task PuzzleCtrl::CoClearAnimation() {
    clearCoroutines.clear();
    Views falling = grid ? grid->GetAllDropBubbles() : Views{};
    if (!onClearAnimation.empty()) onClearAnimation.Invoke();
    // The routine and its callback are named locals: a temporary inside a co_await
    // expression is not kept alive reliably by every compiler.
    auto dropTime = std::make_shared<float>(0.0f);
    ReturnTime reportFall = [dropTime](float t) { *dropTime = t; };
    rt::Task fall = CoDropBubble(std::move(falling), reportFall, true);
    co_await std::move(fall);

    co_await rt::WaitSeconds{0.1f};
    co_await rt::WaitSeconds{*dropTime};

    int32_t soundIndex = 0;
    int32_t clearIndex = 1;
    if (remainCount == 0) {
        EndGame();
        co_return;
    }
    while (remainCount > 0) {
        View bubble;
        for (View* slot : {&shooter, &nextShooter, &thirdShooter, &fourthShooter}) {
            if (!*slot) continue;
            bubble = *slot;
            slot->reset();
            break;
        }
        if (bubble) {
            bubble->gameObject().SetParent(gameObjectRef());
            bubble->gameObject().SetActive(true);
        } else {
            bubble = VHPool::GetItem<BubbleHandler>(BubbleHandler::POOL_NAME, gameObjectRef());
            if (bubble) {
                const int32_t color = DrawUniformColor(LevelColors());
                bubble->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, color, ToInt(BubbleType::Normal)}),
                                BubbleState::Stay);
                bubble->transform().SetPosition(nextPosition ? nextPosition->transform().position() : rt::Vec3{});
                if (auto body = bubble->GetComponent<rt::Rigidbody2D>()) body->SetBodyType(rt::RigidbodyType2D::Static);
                if (auto col = bubble->GetComponent<rt::CircleCollider2D>()) col->SetEnabled(false);
            }
        }
        const bool isLast = remainCount == 1;
        if (bubble) {
            bubble->gameObject().SetName("clearbubble");
            bubble->transform().SetLocalScale({Coordinate::sizeX, Coordinate::sizeX, Coordinate::sizeX});
            clearBubbles.push_back(bubble);
        }
        if (!onClearRemainCount.empty()) onClearRemainCount.Invoke(remainCount - 1);
        if (bubble) {
            // Under the bonus routine's name, so that stopping the bonus by name (a skip, a new
            // set-up) also stops the bubbles it has shot.
            StartCoroutine(CoClearCoroutine(bubble->CoClearAnimation(soundIndex, clearIndex, ClearBonusReport(isLast)), bubble),
                           "CoClearAnimation");
        } else if (isLast) {
            // Without a view (no pool) the clear must still be reported.
            EndGame();
        }
        soundIndex = std::min(4, soundIndex + 1);
        clearIndex += 1;
        remainCount -= 1;
        co_await rt::WaitSeconds{0.1f};
    }
}

void PuzzleCtrl::Skip() {
    // Once the clear was reported, a late tap must not report it (and count points) again.
    if (attemptEnded) return;
    StopCoroutine("CoClearAnimation");

    int32_t dropSum = 0;
    for (auto& [routine, view] : dropCoroutines) {
        StopCoroutine(routine);
        if (!view) continue;
        dropSum += view->dropScore;
        rt::Tweens::KillTarget(&view->transform());
        if (VHPool::IsOccupied(view->gameObjectRef())) VHPool::Abandon(view->gameObjectRef());
    }
    dropCoroutines.clear();

    int32_t inFlight = 0;
    for (auto& [routine, view] : clearCoroutines) {
        StopCoroutine(routine);
        if (!view) continue;
        rt::Tweens::KillTarget(&view->transform());
        if (VHPool::IsOccupied(view->gameObjectRef())) VHPool::Abandon(view->gameObjectRef());
        clearBubbles.erase(std::remove(clearBubbles.begin(), clearBubbles.end(), view), clearBubbles.end());
        inFlight += kSkipPoints;
    }
    clearCoroutines.clear();

    AddScore(dropSum + inFlight + std::max(remainCount, 0) * kSkipPoints);
    remainCount = 0;
    if (!onClearRemainCount.empty()) onClearRemainCount.Invoke(0);
    EndGame();
}

void PuzzleCtrl::EndGame() {
    if (attemptEnded) return;
    attemptEnded = true;
    if (!onPuzzleClear.empty()) onPuzzleClear.Invoke(scoreInfo);
}

void PuzzleCtrl::ExecuteFail() {
    DirectionActive(false);
    GuideAreaActive(false);
    if (remainCount > 0) return;
    rt::Log::Info("Game Over !!!");
    SetState(GAMESTATE::OVER);
    if (!onPuzzleFail.empty()) onPuzzleFail.Invoke();
}
