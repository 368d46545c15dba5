#pragma once
// A level controller on a small hand-built play layout: the board under its parent at the
// origin (row 0 at y = 0), walls at x = -5 and 5, the current shooter at (0, -10) with the queue
// anchors beside it, a camera looking at the board through a tagged touch area, and forty guide
// dots. The curtain stays up, so the controller's own per-frame dispatch never runs: each test
// calls the operations it checks.
#include <memory>
#include <string>
#include <vector>

#include "core/Profile.h"
#include "pool/VHPool.h"
#include "puzzle/BubbleGrid.h"
#include "puzzle/PuzzleArea.h"
#include "puzzle/PuzzleCtrl.h"
#include "runtime/input/Input.h"
#include "runtime/input/ScriptedInput.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/store/Resources.h"
#include "runtime/tween/Tween.h"
#include "support/EngineFixture.h"
#include "util/Coordinate.h"
#include "wallet/Tillmoor.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

namespace plk::test {

class ShotTest : public EngineTest {
protected:
    static constexpr int kDots = 40;

    void SetUp() override {
        EngineTest::SetUp();
        savedRoots_ = rt::Resources::Roots();
        rt::Resources::SetRoots({});
        VHPool::Reset();
        rt::Input::Reset();
        PuzzleArea::Register();
        ResetWallet();

        boardParent = rt::GameObject::Create("boardParent");
        board = rt::GameObject::Create("board", boardParent)->AddComponent<BubbleGrid>();
        board->random = Vornhale::MSRandom(7);
        board->Init();

        auto camGo = rt::GameObject::Create("camera");
        camGo->transform().SetPosition({0, -5, -20});
        camera = camGo->AddComponent<rt::Camera>();
        camera->SetOrthographicSize(12);
        touchArea = rt::GameObject::Create("touchArea");
        touchArea->SetTag("_PlayTouchArea");
        touchArea->transform().SetPosition({0, -5, 1});
        touchArea->AddComponent<rt::BoxCollider>(rt::Vec3{10, 30, 1});

        ctrl = rt::GameObject::Create("ctrl")->AddComponent<PuzzleCtrl>();
        ctrl->grid = board;
        ctrl->viewCamera = camera;
        ctrl->minX = -5;
        ctrl->maxX = 5;
        ctrl->shooterBoard = rt::GameObject::Create("shooterBoard");
        ctrl->currentPosition = Anchor("current", {0, -10, 0});
        ctrl->nextPosition = Anchor("next", {-2, -10.5f, 0});
        ctrl->thirdPosition = Anchor("third", {-3, -10.7f, 0});
        ctrl->fourthPosition = Anchor("fourth", {-3.8f, -10.9f, 0});
        ctrl->playCurtain = rt::GameObject::Create("curtain");  // up: no dispatch of its own
        ctrl->btnCancel = rt::GameObject::Create("btnCancel");
        ctrl->btnCancel->SetActive(false);
        ctrl->itemForm = rt::GameObject::Create("itemForm");
        for (int i = 0; i < kDots; ++i) {
            auto dot = rt::GameObject::Create("dot" + std::to_string(i));
            dot->SetActive(false);
            ctrl->directions.push_back(dot);
        }
        ctrl->state = GAMESTATE::PLAY;
        ctrl->shooterState = ShooterState::Stay;
        ctrl->remainCount = 10;
        ctrl->pump = ctrl->idlePump.get();
        ctrl->shooter = QueueView({0, -10, 0}, 0);
    }

    void TearDown() override {
        ResetWallet();
        VHPool::Reset();
        rt::Templates::Clear();
        rt::Resources::SetRoots(savedRoots_);
        rt::Input::Reset();
        rt::Time::SetTimeScale(1);
        EngineTest::TearDown();
    }

    static void ResetWallet() {
        Vornhale::Wallet::Reset();
        Vornhale::Store::Tillmoor::Reset();
        Vornhale::Context::Tillmoor.reset();
        Vornhale::Profile::Reset();
    }

    // A wallet holding three of each item.
    void WakeWallet() {
        TillmoorCatalogue c;
        for (const char* id : {"fire", "lightning", "rainbow", "beam"}) {
            auto item = std::make_shared<Vornhale::InventoryItem>();
            item->id = id;
            item->name = id;
            item->count = 3;
            item->consumable = true;
            c.inventoryItems.push_back(item);
        }
        wallet = TillmoorContext::CreateHolder(std::move(c));
    }

    rt::Ref<rt::GameObject> Anchor(const std::string& name, rt::Vec3 at) {
        auto go = rt::GameObject::Create(name);
        go->transform().SetPosition(at);
        return go;
    }

    // A queue view of a plain bubble (or of the given kind) at a world position.
    PuzzleCtrl::View QueueView(rt::Vec3 at, int32_t colour, BubbleType kind = BubbleType::Normal) {
        auto v = ctrl->TakeShooterView(at, 1);
        v->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, colour, ToInt(kind)}));
        return v;
    }

    BubbleGrid::View Put(int x, int y, int c = 0, BubbleType t = BubbleType::Normal) {
        return board->Create(Data::Bubble{x, y, c, ToInt(t)}, {0, 1, 2, 3, 4, 5});
    }

    // The unit aim at that angle; straight up exactly (no trace of x from the cosine).
    static rt::Vec3 Aim(float degrees) {
        if (degrees == 90.0f) return {0, 1, 0};
        const float r = degrees / 57.29578f;
        return {std::cos(r), std::sin(r), 0};
    }

    // Frames until the shot has landed (shooter state Park), at most `limit`; the count.
    int FramesUntilPark(int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (ctrl->shooterState == ShooterState::Park) return i;
        }
        return -1;
    }

    rt::Ref<rt::GameObject> boardParent;
    rt::Ref<BubbleGrid> board;
    rt::Ref<rt::Camera> camera;
    rt::Ref<rt::GameObject> touchArea;
    rt::Ref<PuzzleCtrl> ctrl;
    rt::Ref<TillmoorContext> wallet;

private:
    std::vector<std::string> savedRoots_;
};

}  // namespace plk::test
