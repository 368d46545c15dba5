#include "puzzle/PuzzleCtrl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/VHSoundHelper.h"
#include "pool/VHRecycler.h"
#include "runtime/render/Animator.h"
#include "runtime/time/Time.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"
#include "scene/Scene.h"
#include "ui/AnimateShine.h"
#include "util/Coordinate.h"

// The shot: its path with wall reflections, the flight, the landing and the bounce around it.

namespace {

constexpr float kWallBottom = -10.0f;
constexpr float kWallTop = 200.0f;
constexpr float kPlainSpeed = 35.0f;        // units per second
constexpr float kPointInterval = 1.0f / 60;  // an item shot's time per path point


bool Contains(const std::vector<int32_t>& list, int32_t v) { return std::find(list.begin(), list.end(), v) != list.end(); }

int32_t LevelNumber(const Data::Level* level) { return level ? level->levelNumber : -1; }

}  // namespace

// A crossing that is neither the segment's start nor the "no crossing" answer.
static bool CountsAsCrossing(rt::Vec3 crossing, rt::Vec3 from) {
    return !(crossing.x == from.x && crossing.y == from.y) && !(crossing == rt::Vec3{});
}

rt::Vec3 PuzzleCtrl::WallCrossing(rt::Vec3 from, rt::Vec3 to, float minX, float maxX, float bottom) {
    // Only the wall the step moves towards: a point that the last reflection left a hair
    // outside its wall would otherwise cross that wall again and turn back.
    const rt::Vec2 a{from.x, from.y}, b{to.x, to.y};
    if (to.x < from.x) {
        const rt::Vec3 c = Coordinate::GetIntersectPoint(a, b, {minX, bottom}, {minX, kWallTop});
        if (CountsAsCrossing(c, from)) return c;
    }
    if (to.x > from.x) {
        const rt::Vec3 c = Coordinate::GetIntersectPoint(a, b, {maxX, bottom}, {maxX, kWallTop});
        if (CountsAsCrossing(c, from)) return c;
    }
    return {};
}

void PuzzleCtrl::SetDestPosition(const View& shot) {
    reflectCount = 0;
    movePaths.clear();
    bounceSound.clear();
    pathCells.clear();
    hasDestination = false;
    if (!shot || !grid) return;

    const float sizeY = Coordinate::sizeY;
    const float step = sizeY * 0.5f;
    const rt::Vec3 boardPos = grid->transform().position();
    const float limitY = boardPos.y - sizeY * 0.5f;
    const rt::Mat4 toBoard = grid->transform().worldToLocalMatrix();
    rt::Vec3 cur = shot->transform().position();
    rt::Vec3 dir = shooterDirection;
    // An aim that does not rise never reaches the board: no path rather than an endless march.
    if (!(dir.y > 0.0f)) return;

    for (int32_t steps = 0; cur.y < limitY && steps < MAX_PATH_STEPS; ++steps) {
        const rt::Vec3 next = cur + dir * step;
        const rt::Vec3 c = WallCrossing(cur, next, minX, maxX, kWallBottom);
        bool hit = false;
        rt::Vec3 point = next;
        if (!(c == rt::Vec3{})) {
            hit = grid->IsCollidingBubble(cur, next);
            dir.x = -dir.x;
            ++reflectCount;
            bounceSound.push_back(static_cast<int32_t>(movePaths.size()));
            point = {c.x, c.y, 0.0f};
        }
        if (hit || grid->IsCollidingBubble(cur, point) || reflectCount > MAX_REFLECTIONS) break;
        movePaths.push_back(point);
        Point cell = Coordinate::WorldToPuzzle(toBoard.MultiplyPoint(point));
        const int32_t lastX = Coordinate::RowWidth(cell.y) - 1;
        cell.x = std::clamp(cell.x, 0, lastX);
        pathCells.push_back(cell);
        cur = point;
    }

    // The last free cell along the path; the points past it are dropped so that the path
    // ends in the landing cell.
    while (!pathCells.empty()) {
        const View there = grid->Get(pathCells.back());
        if (!there || there->kind() == BubbleType::GhostDisable) {
            parkingStateInfo.destPoint = pathCells.back();
            hasDestination = true;
            break;
        }
        pathCells.pop_back();
        movePaths.pop_back();
    }
    parkingStateInfo.destPosition = boardPos + Coordinate::PuzzleToWorld(parkingStateInfo.destPoint) + dir * step;
}

void PuzzleCtrl::Shoot() {
    commonShootCount += 1;
    if (changeShine) changeShine->StopAnimation();
    if (itemShooter) {
        UseItem();
        if (btnCancel) btnCancel->SetActive(false);
        moveShooter = itemShooter;
        const int32_t t = moveShooter->t();
        if (!onUseItem.empty()) onUseItem.Invoke(std::string(BubbleTypeName(t)), false);
        const int32_t level = LevelNumber(currentLevel);
        if ((level == 18 && IsLightningBubble(t)) || (level == 11 && IsRainbowBubble(t))) commonShootCount = 0;
    } else {
        moveShooter = shooter;
        if (moveShooter && (IsBeamBubble(moveShooter->t()) || IsFireBubble(moveShooter->t())) && !onUseItem.empty())
            onUseItem.Invoke(std::string(BubbleTypeName(moveShooter->t())), true);
    }
    if (!moveShooter) {
        shooterState = ShooterState::Stay;
        return;
    }
    moveShooterType = moveShooter->t();
    shooterState = ShooterState::None;
    StartCoroutine(CoShoot(static_cast<float>(movePaths.size()) / 60.0f), "CoShoot");
}

rt::Task PuzzleCtrl::CoShoot(float time) {
    const View shot = moveShooter;
    if (!shot) {
        shooterState = ShooterState::Park;
        co_return;
    }
    const int32_t t = shot->t();
    if (IsBeamBubble(t)) {
        if (!onFireReset.empty()) onFireReset.Invoke(false);
        VHSoundHelper::Play("bubble_beam", false, 1);
        if (shot->data) {
            shot->data->x = -1;
            shot->data->y = -1;
        }
        // The view hands its beam animator over: it plays on under the controller after the shot.
        if (rt::Ref<rt::Animator> beam = shot->GetAnimator()) {
            const rt::Vec3 at = shot->transform().position();
            beam->gameObject().SetParent(gameObjectRef());
            beam->gameObject().SetActive(true);
            beam->transform().SetPosition({at.x, at.y, at.z - 5});
            beam->Play("play");
            const float angle = std::atan2(shooterDirection.y, shooterDirection.x) * 57.29578f;
            beam->transform().SetLocalEulerAngles({0, 0, angle - 90});
            StartCoroutine(CoWaitAnimation(beam));
        }
        shooterState = ShooterState::Park;
        if (hasBeamBubble) {
            hasBeamBubble = false;
            scoreInfo->boosterPopCombo = -1;
        }
        co_return;
    }

    if (IsFireBubble(t)) hasFireBubble = false;
    VHSoundHelper::Play("bubble_shoot", false, 1);
    // The flight keeps its own copy: the path fields belong to the next aim.
    const std::vector<rt::Vec3> path = movePaths;
    const std::vector<int32_t> walls = bounceSound;
    const Point dest = parkingStateInfo.destPoint;
    const size_t n = path.size();
    const float interval = n > 0 ? time / static_cast<float>(n) : kPointInterval;
    shot->StartTail();

    if (IsLightningBubble(t) || IsFireBubble(t) || IsRainbowBubble(t)) {
        // Points 0 and 1 at once, then point k once (k - 1) intervals have passed; only the
        // points that exist are walked.
        const float start = rt::Time::time();
        size_t k = 0;
        while (k < n) {
            const float elapsed = rt::Time::time() - start;
            while (k < n && (k < 2 || elapsed >= static_cast<float>(k - 1) * interval)) {
                if (shot) shot->transform().SetPosition(path[k]);
                if (Contains(walls, static_cast<int32_t>(k))) VHSoundHelper::Play("bubble_bounce", false, 1);
                ++k;
            }
            if (k < n) co_await rt::NextFrame{};
        }
    } else if (n > 0) {
        std::vector<rt::Vec3> targets;
        for (int32_t index : walls)  // a wall point the march stopped at, or one walked back, is no target
            if (index >= 0 && static_cast<size_t>(index) < n) targets.push_back(path[static_cast<size_t>(index)]);
        const Point last = pathCells.size() == n ? pathCells.back() : dest;
        targets.push_back(grid->transform().position() + Coordinate::PuzzleToWorld(last));
        for (const rt::Vec3& target : targets) {
            if (!shot) co_return;
            const float distance = rt::Vec3::Distance(shot->transform().position(), target);
            rt::Tween move = rt::Tweens::Move(shot->transform(), target, distance / kPlainSpeed).SetEase(rt::Ease::Linear);
            co_await move;
            if (targets.size() > 1) VHSoundHelper::Play("bubble_bounce", false, 1);
        }
    }

    if (!shot) co_return;
    VHSoundHelper::Play("bubble_join", false, 1);
    shot->StopTail();
    if (grid) grid->Set(dest, shot);
    if (shot == itemShooter) itemShotLanded = true;
    shooterState = ShooterState::Park;
}

void PuzzleCtrl::Park() {
    shooterState = ShooterState::None;
    remainCount = std::max(0, remainCount - 1);
    moveCount += 1;
    if (!onRemainCount.empty()) onRemainCount.Invoke(remainCount);
    if (!onMoveLeft.empty()) onMoveLeft.Invoke(remainCount);
    InitComboScore();
    BounceBubbles();
    matchPump->ResetPump();
    pump = matchPump.get();
    const int32_t level = LevelNumber(currentLevel);
    if ((level == 11 || level == 18) && !isChallenge && commonShootCount == 5) {
        if (rt::Ref<rt::GameObject> scene = Scene::CurrentScene()) scene->SendMessage("ShowTutorial", 6, true);
        commonShootCount = -1;
    }
}

void PuzzleCtrl::BounceBubbles() {
    if (!grid) return;
    const rt::Vec3 from = parkingStateInfo.destPosition;
    for (const Point& p : Coordinate::GetNeighbor2Points(parkingStateInfo.destPoint, 1)) {
        const View bubble = grid->Get(p);
        if (!bubble || bubble->kind() == BubbleType::Spike) continue;
        const rt::Vec3 at = bubble->transform().position();
        const float d = rt::Vec3::Distance(from, at);
        if (d == 0.0f) continue;
        const rt::Vec3 dir = (at - from) / d;
        rt::Vec3 offset = dir * (Coordinate::sizeX / d) / 0.8f;
        if (bubble == moveShooter) offset = -offset;
        Bounce(bubble->gameObjectRef(), offset, 0, 0.1f, d);
    }
}

void PuzzleCtrl::Bounce(const rt::Ref<rt::GameObject>& go, rt::Vec3 offset, int32_t, float offsetFloat, float distance) {
    if (!go) return;
    const std::string id = std::to_string(go->GetInstanceID());
    rt::Tweens::Complete(rt::TweenId(id));
    const rt::Vec3 rest = go->transform().localPosition();
    const rt::Vec3 pushed{rest.x + offset.x * offsetFloat, rest.y + offset.y * offsetFloat, rest.z};
    // A neighbour may pop and go back to the pool while it bounces, and be handed out again
    // elsewhere: the bounce moves it only while it is still the board's bubble.
    const rt::GameObject* parent = go->parentPtr();
    const rt::Ref<VHRecycler> pooled = go->GetComponent<VHRecycler>();
    const bool wasPooled = static_cast<bool>(pooled);
    auto get = [go, rest] { return go ? go->transform().localPosition() : rest; };
    auto set = [go, parent, pooled, wasPooled](rt::Vec3 p) {
        if (!go || go->parentPtr() != parent) return;
        if (wasPooled && (!pooled || pooled->State != RECYCLE_STATE::OCCUPIED)) return;
        go->transform().SetLocalPosition(p);
    };
    rt::Sequence::Create()
        .SetId(rt::TweenId(id))
        .AppendInterval(distance / 20.0f)
        .Append(rt::Tweens::Vec3To(get, set, pushed, 0.1f).SetEase(rt::Ease::OutQuad))
        .Append(rt::Tweens::Vec3To(get, set, rest, 0.3f));
}
