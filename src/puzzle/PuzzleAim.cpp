#include "puzzle/PuzzleCtrl.h"

#include <algorithm>
#include <cmath>

#include "pool/VHPool.h"
#include "puzzle/GuideArea.h"
#include "runtime/input/Input.h"
#include "runtime/physics/Physics.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/time/Time.h"
#include "scene/Scene.h"
#include "ui/AnimateShine.h"
#include "util/Coordinate.h"

// Aiming: touches, the aim direction, the guide line of dots and the effect-area markers.

namespace {

constexpr const char* kPlayTouchArea = "_PlayTouchArea";
constexpr float kRadToDeg = 57.29578f;
constexpr float kMinAim = 10.0f;
constexpr float kMaxAim = 170.0f;
// The guide's walls reach further down than the shot's: the dots start at the shooter whatever
// the layout, while the shot path only needs the band above the shooter.
constexpr float kGuideWallBottom = -100.0f;


// Reused for every touch: a cast per frame of an aim allocates nothing once it has grown.
std::vector<rt::RaycastHit>& HitBuffer() {
    static std::vector<rt::RaycastHit> hits;
    return hits;
}

}  // namespace

bool PuzzleCtrl::IsTouchOnPlayArea(bool anyHit) const {
    if (!viewCamera) return false;
    auto& hits = HitBuffer();
    const rt::Ray ray = viewCamera->ScreenPointToRay(rt::Input::mousePosition());
    if (rt::Physics::RaycastAll(ray, hits) == 0) return false;
    for (const rt::RaycastHit& hit : hits) {
        const rt::GameObject* go = hit.gameObject();
        if (go && go->CompareTag(kPlayTouchArea)) return true;
        if (!anyHit) return false;
    }
    return false;
}

bool PuzzleCtrl::IsGuideShown() const { return !directions.empty() && directions[0] && directions[0]->activeSelf(); }

bool PuzzleCtrl::CanShoot(const View& shot) const {
    if (!shot) return false;
    // After the last move only an item may still be shot, and only between turns: a shot while
    // the loop still works through the last landing would spend a move that does not exist.
    if (remainCount <= 0 && !itemShooter) return false;
    if (pump && pump->State() != PUMP_STATE::IDLE) return false;
    return hasDestination || shot->kind() == BubbleType::Beam;
}

void PuzzleCtrl::MouseTouch() {
    if (shooterState != ShooterState::Stay) return;
    const bool down = rt::Input::GetMouseButtonDown(0);
    const bool up = rt::Input::GetMouseButtonUp(0);
    if (!down && !up && !rt::Input::GetMouseButton(0)) return;

    if (!IsTouchOnPlayArea(false)) {
        if (IsGuideShown()) {
            DirectionActive(false);
            GuideAreaActive(false);
        }
        return;
    }
    const View aimed = itemShooter ? itemShooter : shooter;
    if (!aimed) return;

    if (up) {
        if (!IsGuideShown()) return;
        // A plain shot is aimed again at the release point; an item keeps the path its
        // markers were shown for.
        if (aimed->kind() == BubbleType::Normal) SetDestPosition(aimed);
        DirectionActive(false);
        GuideAreaActive(false);
        if (CanShoot(aimed)) shooterState = ShooterState::Move;
        return;
    }
    rt::Vec3 screen = rt::Input::mousePosition();
    screen.z = 0;
    const rt::Vec3 world = viewCamera->ScreenToWorldPoint(screen);
    SetShooterDirection(world, aimed->transform().position());
    DirectionMove(aimed);
}

void PuzzleCtrl::SetShine() {
    if (!changeShine) return;
    if (rt::Input::GetMouseButtonUp(0)) changeShine->StartAnimation();
    if (rt::Input::GetMouseButtonDown(0)) changeShine->StopAnimation();
}

void PuzzleCtrl::MoveFast() {
    if (State() != GAMESTATE::PENDING || shooterState != ShooterState::None) return;
    if (!rt::Input::GetMouseButtonDown(0)) return;
    if (IsTouchOnPlayArea(true)) rt::Time::SetTimeScale(2);
}

void PuzzleCtrl::SetShooterDirection(rt::Vec3 touchPos, rt::Vec3 startPos) {
    float a = std::atan2(touchPos.y - startPos.y, touchPos.x - startPos.x) * kRadToDeg;
    if (std::fabs(a) < kMinAim) a = kMinAim;
    if (std::fabs(a) > kMaxAim) a = kMaxAim;
    if (a < 0) return;  // below the shooter: the aim stays
    const float r = a / kRadToDeg;
    shooterDirection = {std::cos(r), std::sin(r), 0.0f};
}

void PuzzleCtrl::DirectionMove(const View& aimed) {
    if (!aimed || !grid) return;
    rt::Vec3 step = shooterDirection.Normalized() * (2.0f / 3.0f);
    rt::Vec3 cur = aimed->transform().position() + rt::Vec3{0, 0, -1};
    const float boardY = grid->transform().position().y;
    const rt::Ref<rt::GameObject> boardParent = grid->gameObject().parent();
    const float parentY = boardParent ? boardParent->transform().position().y : 0.0f;
    const float sizeY = Coordinate::sizeY;
    const float rows = (boardY - parentY) / sizeY;
    const bool isBeam = aimed->kind() == BubbleType::Beam;
    const size_t dots = directions.size();

    size_t i = 0;
    while (i < dots) {
        const rt::Vec3 next = cur + step;
        const bool passedTop = next.y > boardY + sizeY;
        bool crossed = false;
        // The segment the stop test looks at: the step, or after a wall its reflected rest.
        rt::Vec3 testFrom = cur, testTo = next;
        if (!passedTop) {
            rt::Vec3 c = WallCrossing(cur, next, minX, maxX, kGuideWallBottom);
            if (!(c == rt::Vec3{})) {
                if (isBeam || grid->IsCollidingBubble(cur, next)) break;
                const float wallX = c.x;
                step.x = -step.x;
                c.z = cur.z;  // the dots stay in front of the board
                if (directions[i]) directions[i]->transform().SetPosition(c);
                cur = c;
                ++i;
                crossed = true;
                // The rest of the step continues mirrored at the wall; the stop test checks it.
                testFrom = c;
                testTo = {2.0f * wallX - next.x, next.y, next.z};
            }
        }
        if (isBeam) {
            if (rows > 2.5f && next.y > boardY - (rows - 2.0f) * sizeY) break;
            if (next.y > boardY + sizeY) break;
        } else if (passedTop || grid->IsCollidingBubble(testFrom, testTo)) {
            break;
        }
        if (!crossed) {
            if (directions[i]) directions[i]->transform().SetPosition(next);
            cur = next;
            ++i;
        }
    }

    if (shooterDirection == prevShooterDirection) return;
    prevShooterDirection = shooterDirection;
    // All placed dots but the last are shown; none when none was placed.
    directionCount = std::max(0, static_cast<int32_t>(i) - 1);
    SetDestPosition(aimed);
    ShowGuideArea(parkingStateInfo.destPoint, aimed);
    GuideAreaActive(true);
    DirectionActive(true, aimed);
}

const std::string& PuzzleCtrl::GuideSpriteName(const View& aimed) const {
    auto pick = [this](const std::vector<std::string>& list, int32_t index) -> const std::string& {
        return index >= 0 && index < static_cast<int32_t>(list.size()) ? list[static_cast<size_t>(index)]
                                                                         : guildLineSprite;
    };
    if (!aimed) return guildLineSprite;
    switch (aimed->kind()) {
        case BubbleType::Beam: return pick(specialBallSprites, 2);
        case BubbleType::Fire: return pick(specialBallSprites, 1);
        case BubbleType::Lightning: return pick(specialBallSprites, 0);
        case BubbleType::Rainbow: return pick(specialBallSprites, 3);
        case BubbleType::Normal: return pick(normalBallSprites, aimed->c());
        default: return guildLineSprite;
    }
}

void PuzzleCtrl::DirectionActive(bool isActive, const View& aimed) {
    // A hidden guide forgets its aim: the next touch in the same direction shows it again and
    // can fire, where it would otherwise count as "the aim has not changed" and show nothing.
    if (!isActive) prevShooterDirection = {};
    if (rt::Ref<rt::GameObject> scene = Scene::CurrentScene()) scene->SendMessage(isActive ? "HideUI" : "ShowUI");
    const size_t shown = std::min(static_cast<size_t>(std::max(0, directionCount)), directions.size());
    const std::string& sprite = GuideSpriteName(aimed);
    for (size_t k = 0; k < directions.size(); ++k) {
        const rt::Ref<rt::GameObject>& dot = directions[k];
        if (!dot) continue;
        if (k < shown && isActive && !sprite.empty()) {
            if (auto renderer = dot->GetComponent<rt::SpriteRenderer>(); renderer && renderer->collection())
                renderer->SetSprite(sprite);
        }
        dot->SetActive(k < shown && isActive);
    }
}

void PuzzleCtrl::GuideAreaActive(bool isActive) {
    for (const auto& marker : guideAreas)
        if (marker) marker->SetActive(isActive);
}

void PuzzleCtrl::ShowGuideArea(const Point& point, const View& aimed) {
    if (!grid || !aimed) return;
    std::vector<Point> cells;
    auto add = [&cells](const Point& p) {
        if (!BubbleGrid::ContainPoint(cells, p)) cells.push_back(p);
    };
    switch (aimed->kind()) {
        case BubbleType::Lightning:
            // The row's own cells: an odd row has no eleventh, so no marker past the wall.
            for (int32_t x = 0; x < Coordinate::RowWidth(point.y); ++x) add({x, point.y});
            break;
        case BubbleType::Fire:
            for (const Point& p : Coordinate::GetNeighbor2Points(point, 2)) add(p);
            break;
        case BubbleType::Rainbow:
            for (const Point& n : Coordinate::GetNeighborPoints(point)) {
                const View b = grid->Get(n);
                if (!b) continue;
                if (b->kind() == BubbleType::Wood || b->kind() == BubbleType::Ice) {
                    add(n);
                } else if (IsColorType(b->t())) {
                    for (const Views& ring : GetColorTypeStepMatchBubbles(false, b, 0))
                        for (const View& v : ring)
                            if (v) add(v->cell());
                }
            }
            break;
        case BubbleType::Beam:
            for (const Point& p : GetBeamArea()) add(p);
            break;
        default: break;
    }

    // Surplus markers go back from the front; the rest are reused in order.
    if (guideAreas.size() > cells.size()) {
        const size_t surplus = guideAreas.size() - cells.size();
        for (size_t k = 0; k < surplus; ++k)
            if (guideAreas[k]) VHPool::Abandon(guideAreas[k]);
        guideAreas.erase(guideAreas.begin(), guideAreas.begin() + static_cast<std::ptrdiff_t>(surplus));
    }
    for (size_t k = 0; k < cells.size(); ++k) {
        if (k == guideAreas.size()) {
            rt::Ref<rt::GameObject> marker = VHPool::GetItem(GuideArea::POOL_NAME, grid->gameObjectRef());
            if (!marker) break;
            guideAreas.push_back(marker);
        }
        const rt::Ref<rt::GameObject>& marker = guideAreas[k];
        if (!marker) continue;
        marker->transform().SetLocalPosition(Coordinate::PuzzleToWorld(cells[k]) + rt::Vec3{0, 0, -1});
        if (auto view = marker->GetComponent<GuideArea>()) {
            if (grid->Get(cells[k])) view->ShowGuideArea();
            else view->ShowGuideAreaEmpty();
        }
        marker->transform().SetLocalScale(rt::Vec3::One() * Coordinate::sizeX);
    }
}

void PuzzleCtrl::SetAimDisable() {
    if (!IsGuideShown()) return;
    DirectionActive(false);
    GuideAreaActive(false);
}

void PuzzleCtrl::TutorialGuide(rt::Vec3 position) {
    if (!shooter || !viewCamera) return;
    SetShooterDirection(position + viewCamera->transform().position(), shooter->transform().position());
    DirectionMove(shooter);
}
