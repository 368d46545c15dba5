#pragma once
// Plays a level to its end through the layout's controller with scripted touches, as a player
// would: each turn it picks a landing cell, drags the aim there and releases, then waits until
// the shooter rests again. A stand-in play screen does what the real one does for the
// controller: it starts the game when the intro is over and puts the shooter back to rest on
// "ShowTutorial". Used by the end-to-end test and the level benchmark (no test framework here).
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/PuzzleCtrl.h"
#include "puzzle/PuzzleLayout.h"
#include "runtime/input/ScriptedInput.h"
#include "runtime/kernel/Engine.h"
#include "runtime/render/Camera.h"
#include "runtime/time/Routine.h"
#include "scene/IHandlerBase.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "util/Coordinate.h"

namespace plk::test {

// The play screen's part of the controller's protocol, and nothing else.
class PlayScreenStandIn : public rt::Component, public IHandlerBase, public IGameScene {
    RT_COMPONENT(PlayScreenStandIn, rt::Component, "Test.PlayScreenStandIn")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<PlayScreenStandIn>(h);
        IGameScene::Bind<PlayScreenStandIn>(h);
        h.Add("ShowTutorial", &PlayScreenStandIn::ShowTutorial);
    }
    void DoDataExchange() override {}
    void OnEnterScene(const rt::Value&) override {}
    void OnLeaveScene() override {}
    void ShowTutorial(const rt::Value&) {
        ++tutorials;
        if (ctrl) ctrl->shooterState = ShooterState::Stay;
    }
    // The ready ribbon: the game starts when it closes, after the shooter board has come to
    // rest (the intro's tweens run on half a second after the ready).
    static constexpr float kRibbonSeconds = 1.0f;
    void OnPuzzleReady() { StartCoroutine(CoReadyRibbon()); }
    rt::Task CoReadyRibbon() {
        co_await rt::WaitSeconds{kRibbonSeconds};
        if (!ctrl) co_return;
        ctrl->GameStart();
        ctrl->shooterState = ShooterState::Stay;
    }
    rt::Ref<PuzzleCtrl> ctrl;
    int tutorials = 0;
};

class LevelPlayer {
public:
    // What the screens are told.
    struct Events {
        int ready = 0, clears = 0, fails = 0, clearStarts = 0;
        std::vector<int32_t> remain, moveLeft;  // each report, in order
        int32_t clearScore = -1;                // the score the clear reported
    };
    struct Result {
        int turns = 0;       // shots fired
        int refused = 0;     // releases that started no shot
        int frames = 0;      // engine frames stepped from the load to the end
        bool ended = false;  // cleared or failed within the frame limit
    };

    // Builds the scene (the play screen showing, the layout under it) and the controller.
    void Build() {
        Scene::Reset();
        rt::Ref<rt::GameObject> scenes = rt::GameObject::Create(Scene::kGameSceneName);
        rt::GameObject::Create(Scene::kPopupWndName);
        rt::GameObject::Create(Scene::kUIOverlayName);
        rt::Ref<rt::GameObject> member = BuildMember<PlayScreenStandIn>(scenes, "PlayScene", 1);
        Scene::Init();
        Scene::ChangeTo("PlayScene");
        screen = member->GetComponent<PlayScreenStandIn>();
        pc = PuzzleLayout::Build(member);
        screen->ctrl = pc;
        pc->onPuzzleReady.Add([this] {
            ++events.ready;
            if (screen) screen->OnPuzzleReady();
        });
        pc->onRemainCount.Add([this](int32_t n) { events.remain.push_back(n); });
        pc->onMoveLeft.Add([this](int32_t n) { events.moveLeft.push_back(n); });
        pc->onPuzzleClearStart.Add([this] { ++events.clearStarts; });
        pc->onPuzzleClear.Add([this](std::shared_ptr<ScoreInfo> info) {
            ++events.clears;
            events.clearScore = info ? info->score : -1;
        });
        pc->onPuzzleFail.Add([this] { ++events.fails; });
    }

    // Loads the level and runs its intro until the shooter first rests; false when it does not.
    bool Start(Data::Level* level) {
        pc->LoadLevel(level, false, false);
        while (!AtRest() && !Over() && result.frames < frameLimit) Step();
        return AtRest();
    }

    // One turn: aims, presses, releases, and runs the frames until the shooter rests again or
    // the level is decided. False when the release started no shot.
    bool PlayTurn() {
        const int32_t movesBefore = pc->MoveCount();
        const size_t turn = aims.size();
        const rt::Vec3 aim = turn < script.size() ? script[turn] : ChooseAim();
        aims.push_back(aim);
        Touch(aim);
        for (int i = 0; i < 5; ++i) Step();  // press, move, release; the shot leaves
        if (pc->MoveCount() == movesBefore && pc->shooterState == ShooterState::Stay) {
            ++result.refused;
            return false;
        }
        ++result.turns;
        while (!AtRest() && !Over() && pc->State() == GAMESTATE::PLAY && result.frames < frameLimit) Step();
        return true;
    }

    // Loads the level and plays it until it is cleared (the clear reported) or failed.
    Result Play(Data::Level* level) {
        Start(level);
        while (!Over() && result.frames < frameLimit && result.refused <= 50) {
            if (AtRest())
                PlayTurn();
            else
                Step();
        }
        // The clear bonus and the fail run on after the decision.
        while (!Over() && result.frames < frameLimit) Step();
        result.ended = Over();
        return result;
    }

    void Step() {
        rt::Engine::Step();
        ++result.frames;
        if (afterFrame) afterFrame();
    }
    bool AtRest() const {
        return pc->State() == GAMESTATE::PLAY && pc->shooterState == ShooterState::Stay && pc->Pump() &&
               pc->Pump()->State() == PUMP_STATE::IDLE && pc->ballChangeState == BallChangeState::None;
    }
    bool Over() const { return events.clears > 0 || events.fails > 0; }

    // The aim of this turn: the landing cell that joins the largest group of the shooter's
    // colour (a pop first), the lower row on a tie; any landing when none touches the colour.
    rt::Vec3 ChooseAim() {
        const PuzzleCtrl::View shooter = pc->shooter;
        rt::Vec3 best{0, 1, 0};
        if (!shooter || !pc->grid) return best;
        const int32_t color = shooter->c();
        int bestGroup = -1, bestRow = -1;
        const rt::Vec3 saved = pc->shooterDirection;
        for (int deg = 12; deg <= 168; deg += 2) {
            const float r = static_cast<float>(deg) / 57.29578f;
            const rt::Vec3 dir{std::cos(r), std::sin(r), 0};
            pc->shooterDirection = dir;
            pc->SetDestPosition(shooter);
            if (!pc->hasDestination) continue;
            const Point dest = pc->parkingStateInfo.destPoint;
            const int group = GroupAt(dest, color);
            if (group > bestGroup || (group == bestGroup && dest.y > bestRow)) {
                bestGroup = group;
                bestRow = dest.y;
                best = dir;
            }
        }
        pc->shooterDirection = saved;
        return best;
    }

    // Press three units out along the aim, hold, release there.
    void Touch(rt::Vec3 dir) {
        auto& in = rt::ScriptedInput::Get();
        const int f = rt::ScriptedInput::NextFrame();
        const rt::Vec3 at = pc->shooter->transform().position() + dir * 3.0f;
        in.PressWorld(f, pc->viewCamera, at);
        in.MoveWorld(f + 1, pc->viewCamera, at);
        in.ReleaseWorld(f + 2, pc->viewCamera, at);
    }

    rt::Ref<PuzzleCtrl> pc;
    rt::Ref<PlayScreenStandIn> screen;
    Events events;
    Result result;
    int frameLimit = 60 * 60 * 10;     // ten simulated minutes
    std::function<void()> afterFrame;  // called after every frame the player steps
    // The aims of the turns so far; a replay gives a play's aims as its script, turns past the
    // script's end choose their own.
    std::vector<rt::Vec3> aims, script;

private:
    // Bubbles of the colour connected to a shot landing in `cell`.
    int GroupAt(const Point& cell, int32_t color) const {
        std::vector<Point> seen{cell}, open{cell};
        int n = 0;
        while (!open.empty()) {
            const Point p = open.back();
            open.pop_back();
            for (const Point& q : Coordinate::GetNeighborPoints(p)) {
                if (BubbleGrid::ContainPoint(seen, q)) continue;
                seen.push_back(q);
                const PuzzleCtrl::View v = pc->grid->Get(q);
                if (!v || v->kind() != BubbleType::Normal || v->c() != color) continue;
                ++n;
                open.push_back(q);
            }
        }
        return n;
    }
};

}  // namespace plk::test
