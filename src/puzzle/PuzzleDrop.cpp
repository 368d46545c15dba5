#include "puzzle/PuzzleCtrl.h"

#include <algorithm>

#include "pool/VHPool.h"
#include "puzzle/ViewList.h"
#include "runtime/kernel/Log.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Rigidbody2D.h"

// Dropping: the fall of every bubble that no longer hangs from the top, and the charging sparkle.

namespace {

using View = PuzzleCtrl::View;
using Registry = std::vector<std::pair<rt::Routine, View>>;

// The fall estimate reads one board height (6.5 units) as a full second; a bubble at or below
// the floor mark still gets a visible fall.
constexpr float kFallHeight = 6.5f;
constexpr float kFloorFallTime = 0.7f;
constexpr float kFallJitter = 0.05f;
constexpr float kFadeTime = 0.3f;
constexpr float kStagger = 0.01f;
constexpr float kTargetSpread = 3.0f;
constexpr float kChargeTowardCamera = 20.0f;
constexpr float kChargeTime = 0.3f;

// Keeps a running animation in `registry` so that a restart can stop it and take its view back.
rt::Task RunRegistered(PuzzleCtrl& pc, Registry& registry, rt::Task task, View view) {
    rt::Routine routine = pc.StartCoroutine(std::move(task));
    if (!routine.done()) {
        registry.emplace_back(routine, view);
        co_await routine;
    }
    // A restart may already have emptied the registry.
    std::erase_if(registry, [&](const Registry::value_type& e) { return e.first == routine; });
}

// What every fall reports: its points, the charging sparkle, then the view goes back.
PuzzleCtrl::Report DropReport(PuzzleCtrl& pc, bool plainShot) {
    rt::Ref<PuzzleCtrl> self = rt::RefOf(&pc);
    return [self, plainShot](const View& view, int32_t points) {
        if (!self) return;
        PuzzleCtrl& ctrl = *self.get();
        ctrl.AddScore(points);
        ScoreInfo& info = *ctrl.scoreInfo;
        if (ctrl.State() == GAMESTATE::PLAY && ctrl.isUnlockFire && !ctrl.hasFireBubble && plainShot &&
            info.dropCount <= ctrl.boosterDropCount) {
            info.dropCount += 1;
            ctrl.StartCoroutine(ctrl.CoChargeBooster(view));
        }
        if (view) VHPool::Abandon(view->gameObjectRef());
    };
}

}  // namespace

PuzzleCtrl::Views PuzzleCtrl::GetUnlinkBubbles() {
    if (!grid || grid->GetRemainCount() == 0) return {};
    Views out = grid->GetUnLinkBubble(parkingStateInfo.destPoint.y);
    for (const View& v : out)
        if (v) v->state = BubbleState::Drop;
    return out;
}

void PuzzleCtrl::Drop(const Views& dropBubbles) {
    StartCoroutine(CoDropBubble(dropBubbles, [](float) {}, false));
}

rt::Task PuzzleCtrl::CoDropBubble(Views dropBubbles, ReturnTime returnTime, bool /*isClear*/) {
    std::erase_if(dropBubbles, [](const View& v) { return !v; });
    if (dropBubbles.empty()) {
        if (returnTime) returnTime(0);
        co_return;
    }
    const bool plainShot = moveShooter && moveShooter->kind() == BubbleType::Normal;
    const float rise = grid ? static_cast<float>(grid->GetHighY() - grid->GetHighY(dropBubbles)) : 0.0f;

    // Without a floor mark in the scene, the floor lies one full fall below the lowest falling
    // bubble, at that bubble's depth: every fall then takes the longest estimate.
    rt::Vec3 floor{};
    if (dropPosition) {
        floor = dropPosition->transform().position();
    } else {
        rt::Log::Warning("PuzzleCtrl : dropPosition is missing, the floor is placed below the falling bubbles");
        floor = dropBubbles.front()->transform().position();
        for (const View& v : dropBubbles) floor.y = std::min(floor.y, v->transform().position().y);
        floor.y -= kFallHeight;
    }

    const Report report = DropReport(*this, plainShot);
    auto& counted = scoreInfo->matchBubbles;
    float offset = 0, end = 0;
    for (const View& v : dropBubbles) {
        ViewList::Erase(counted, v);
        const rt::Vec3 p = v->transform().position();
        const float x = std::clamp(random.Range(p.x - kTargetSpread, p.x + kTargetSpread), minX, maxX);
        const rt::Vec3 target{x, floor.y, floor.z};
        const Point cell = v->cell();
        if (grid && grid->Get(cell) == v) grid->Destroy(cell);

        float g = (p.y - target.y) / kFallHeight;
        if (g <= 0) g = kFloorFallTime;
        else if (g > 1) g = 1;
        const float duration = g + random.Range(-kFallJitter, kFallJitter);
        end = std::max(end, offset + duration + kFadeTime);

        scoreInfo->dropScore += v->dropScore;
        scoreInfo->dropComboPositions.push_back(target);
        StartCoroutine(CoDropCoroutine(v->CoAnimationDrop(offset, duration, p, target, cell, rise, report), v));
        offset += kStagger;
    }
    if (returnTime) returnTime(end);
}

rt::Task PuzzleCtrl::CoDropCoroutine(rt::Task dropCoroutine, View dropBubble) {
    return RunRegistered(*this, dropCoroutines, std::move(dropCoroutine), std::move(dropBubble));
}

rt::Task PuzzleCtrl::CoClearCoroutine(rt::Task clearCoroutine, View clearBubble) {
    return RunRegistered(*this, clearCoroutines, std::move(clearCoroutine), std::move(clearBubble));
}

rt::Task PuzzleCtrl::CoChargeBooster(View handler) {
    if (!handler) co_return;
    rt::Ref<BubbleHandler> spark = VHPool::GetItem<BubbleHandler>(BubbleHandler::POOL_NAME, gameObjectRef());
    if (!spark) co_return;
    if (auto body = spark->GetComponent<rt::Rigidbody2D>()) body->SetBodyType(rt::RigidbodyType2D::Static);
    if (auto col = spark->GetComponent<rt::CircleCollider2D>()) col->SetEnabled(false);
    spark->SetData(handler->data, BubbleState::Stay);
    spark->transform().SetPosition(handler->transform().position() - rt::Vec3{0, 0, kChargeTowardCamera});
    spark->StartShooterComboTail();
    co_await rt::WaitSeconds{kChargeTime};
    if (!spark) co_return;
    spark->StopTail();
    VHPool::Abandon(spark->gameObjectRef());
}
