// Items and boosters: an item shot put over the queue and taken back, what each costs, the beam
// charge after each turn, and the earned beam pushed into the queue.
#include <gtest/gtest.h>

#include "ShotFixture.h"

namespace {

using plk::test::ShotTest;
using BT = BubbleType;
using Vornhale::Wallet;

struct Rec {
    int32_t c;
    int32_t t;
    bool operator==(const Rec&) const = default;
};
Rec Of(const PuzzleCtrl::View& v) { return {v->c(), v->t()}; }
std::ostream& operator<<(std::ostream& os, const Rec& r) { return os << "(c " << r.c << ", t " << r.t << ")"; }

class ItemsTest : public ShotTest {
protected:
    void FullQueue() {
        ctrl->shooter->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 1, ToInt(BT::Normal)}));
        ctrl->nextShooter = QueueView({-2, -10.5f, 0}, 3);
        ctrl->thirdShooter = QueueView({-3, -10.7f, 0}, 0, BT::Beam);
        ctrl->fourthShooter = QueueView({-3.8f, -10.9f, 0}, 24);  // two-coloured
    }
    std::vector<Rec> Queue() const {
        std::vector<Rec> out;
        for (const auto& v : {ctrl->shooter, ctrl->nextShooter, ctrl->thirdShooter, ctrl->fourthShooter})
            out.push_back(v ? Of(v) : Rec{-1, -1});
        return out;
    }
    // Views handed out (not those given back and waiting to be reused).
    static size_t HandedOut() {
        size_t n = 0;
        for (const auto& go : VHPool::GetUsingItems(BubbleHandler::POOL_NAME)) n += VHPool::IsOccupied(go) ? 1 : 0;
        return n;
    }
    static void Wait(float seconds) { Frames(static_cast<int>(seconds * 60) + 2); }
};

TEST_F(ItemsTest, AnItemGoesOverTheQueueAndTheCancelBringsItBackExactly) {
    FullQueue();
    const std::vector<Rec> queue = Queue();
    ctrl->BallLightning(true);
    ASSERT_TRUE(ctrl->itemShooter);
    const auto item = ctrl->itemShooter;
    EXPECT_EQ(ctrl->CurrentItemType(), 5);
    EXPECT_EQ(ctrl->shooterState, ShooterState::Stay);
    EXPECT_EQ(ctrl->ballChangeState, BallChangeState::Change);
    EXPECT_EQ(item->transform().position(), (rt::Vec3{0, -10, -1}));
    EXPECT_EQ(item->gameObject().name(), "shooter");
    EXPECT_TRUE(ctrl->btnCancel->activeSelf());
    EXPECT_FALSE(ctrl->itemForm->activeSelf());
    Wait(0.3f);
    EXPECT_EQ(ctrl->ballChangeState, BallChangeState::None);
    for (const auto& v : {ctrl->shooter, ctrl->nextShooter, ctrl->thirdShooter, ctrl->fourthShooter})
        EXPECT_FALSE(v->gameObject().activeSelf());

    // A second item replaces the kind on the same view; the queue stays put away.
    ctrl->BallRainbow(false);
    EXPECT_EQ(ctrl->itemShooter, item);
    EXPECT_EQ(ctrl->CurrentItemType(), 8);
    EXPECT_FALSE(ctrl->btnCancel->activeSelf());
    Wait(0.3f);

    ctrl->ItemCancel();
    EXPECT_FALSE(ctrl->itemShooter);
    EXPECT_FALSE(VHPool::IsOccupied(item->gameObjectRef()));
    EXPECT_EQ(ctrl->CurrentItemType(), 0);
    EXPECT_EQ(Queue(), queue);
    for (const auto& v : {ctrl->shooter, ctrl->nextShooter, ctrl->thirdShooter, ctrl->fourthShooter})
        EXPECT_TRUE(v->gameObject().activeSelf());
    EXPECT_FALSE(ctrl->btnCancel->activeSelf());
    EXPECT_TRUE(ctrl->itemForm->activeSelf());
    EXPECT_EQ(ctrl->ballChangeState, BallChangeState::Change);
    Wait(0.3f);
    EXPECT_EQ(ctrl->ballChangeState, BallChangeState::None);

    // A cancel with nothing over the queue leaves the queue as it has become since.
    ctrl->shooter->data->c = 5;
    ctrl->ItemCancel();
    EXPECT_EQ(ctrl->shooter->c(), 5);
    EXPECT_EQ(ctrl->ballChangeState, BallChangeState::None);
}

TEST_F(ItemsTest, ItemButtonsWaitForTheShooterAndTheQueue) {
    for (ShooterState s : {ShooterState::Move, ShooterState::Park, ShooterState::None}) {
        ctrl->shooterState = s;
        ctrl->BallFire(true);
        ctrl->BallLightning(true);
        ctrl->BallRainbow(true);
        ctrl->BallBeam(true);
        EXPECT_FALSE(ctrl->itemShooter);
        EXPECT_EQ(ctrl->shooterState, s);
    }
    ctrl->shooterState = ShooterState::Stay;
    ctrl->ballChangeState = BallChangeState::Change;
    ctrl->BallBeam(true);
    EXPECT_FALSE(ctrl->itemShooter);
}

TEST_F(ItemsTest, AHiddenSlotIsGivenBackWhenAnItemEmptiesIt) {
    // One move left: the next bubble is there but hidden.
    ctrl->nextShooter = QueueView({-2, -10.5f, 0}, 3);
    ctrl->nextShooter->gameObject().SetActive(false);
    const auto hidden = ctrl->nextShooter;
    ctrl->BallFire(false);
    EXPECT_FALSE(ctrl->nextShooter);
    EXPECT_FALSE(VHPool::IsOccupied(hidden->gameObjectRef()));
    Wait(0.3f);
    ctrl->ItemCancel();
    EXPECT_FALSE(ctrl->nextShooter);
    EXPECT_TRUE(ctrl->shooter->gameObject().activeSelf());
}

TEST_F(ItemsTest, ALandedItemBelongsToTheBoard) {
    ctrl->BallLightning(false);
    Wait(0.3f);
    const auto item = ctrl->itemShooter;
    ctrl->parkingStateInfo.destPoint = {5, 0};
    ctrl->movePaths.clear();
    ctrl->Shoot();  // no path points: lands at once
    ASSERT_EQ(ctrl->shooterState, ShooterState::Park);
    EXPECT_EQ(board->Get(5, 0), item);
    // The queue restore after the turn does not give the board's bubble back.
    ctrl->ItemCancel();
    EXPECT_FALSE(ctrl->itemShooter);
    EXPECT_TRUE(VHPool::IsOccupied(item->gameObjectRef()));
    EXPECT_EQ(board->Get(5, 0), item);
    EXPECT_TRUE(ctrl->shooter->gameObject().activeSelf());
}

TEST_F(ItemsTest, UseItemPaysUnlessTheItemIsFree) {
    WakeWallet();
    Data::Level level;
    ctrl->currentLevel = &level;
    struct Case {
        BT kind;
        int32_t level;
        bool held;  // a charged fire or beam
        const char* id;
        int32_t spent;
    };
    const std::vector<Case> cases = {
        {BT::Fire, 5, false, "fire", 1},           {BT::Fire, 5, true, "fire", 0},
        {BT::Lightning, 18, false, "lightning", 0}, {BT::Lightning, 11, false, "lightning", 1},
        {BT::Rainbow, 11, false, "rainbow", 0},    {BT::Rainbow, 18, false, "rainbow", 1},
        {BT::Beam, 5, true, "beam", 0},            {BT::Beam, 5, false, "beam", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " level " + std::to_string(c.level) + (c.held ? " held" : ""));
        level.levelNumber = c.level;
        ctrl->hasFireBubble = c.kind == BT::Fire && c.held;
        ctrl->hasBeamBubble = c.kind == BT::Beam && c.held;
        ctrl->scoreInfo->dropCount = 9;
        ctrl->itemShooter = QueueView({0, -10, -1}, 0, c.kind);
        const int32_t before = Wallet::GetItemCount(c.id);
        EXPECT_TRUE(ctrl->UseItem());
        EXPECT_EQ(before - Wallet::GetItemCount(c.id), c.spent);
        if (c.kind == BT::Fire && c.held) {
            EXPECT_EQ(ctrl->scoreInfo->dropCount, 0);
        }
    }
    // The wallet running dry does not refuse the shot.
    level.levelNumber = 5;
    ctrl->hasBeamBubble = false;
    ctrl->itemShooter = QueueView({0, -10, -1}, 0, BT::Beam);
    while (Wallet::GetItemCount("beam") > 0) ctrl->UseItem();
    EXPECT_TRUE(ctrl->UseItem());
    // Without an item over the queue, or with one of another kind, nothing is paid.
    ctrl->itemShooter = QueueView({0, -10, -1}, 0, BT::Ice);
    EXPECT_FALSE(ctrl->UseItem());
    ctrl->itemShooter = {};
    EXPECT_FALSE(ctrl->UseItem());
}

TEST_F(ItemsTest, SevenPoppingPlainShotsInARowChargeTheBeam) {
    ctrl->isUnlockBeam = true;
    int beams = 0;
    ctrl->onBoosterBeam.Add([&] { ++beams; });
    struct Turn {
        bool plainShot;
        int32_t popScore;
        int32_t combo;  // boosterPopCombo after the turn
        bool held;
    };
    // Two pops, a miss, an item pop (no charge), an item miss (reset), then seven in a row.
    const std::vector<Turn> turns = {
        {true, 30, 0, false},  {true, 30, 1, false}, {true, 0, -1, false}, {true, 30, 0, false},
        {false, 30, 0, false}, {false, 0, -1, false}, {true, 10, 0, false}, {true, 10, 1, false},
        {true, 10, 2, false},  {true, 10, 3, false}, {true, 10, 4, false}, {true, 10, 5, false},
        {true, 10, 6, true},
        // A held beam is kept through a miss and further pops.
        {true, 0, 6, true},    {true, 10, 6, true},
    };
    int turnNo = 0;
    for (const Turn& t : turns) {
        SCOPED_TRACE(turnNo++);
        ctrl->moveShooterType = ToInt(t.plainShot ? BT::Normal : BT::Lightning);
        ctrl->scoreInfo->popScore = t.popScore;
        ctrl->CheckBooster({});
        EXPECT_EQ(ctrl->scoreInfo->boosterPopCombo, t.combo);
        EXPECT_EQ(ctrl->hasBeamBubble, t.held);
    }
    EXPECT_EQ(beams, 1);
}

TEST_F(ItemsTest, TheChargeNeedsTheBeamOfferedAndThePlayStateForItsEvent) {
    int beams = 0;
    ctrl->onBoosterBeam.Add([&] { ++beams; });
    ctrl->moveShooterType = ToInt(BT::Normal);
    ctrl->scoreInfo->popScore = 10;
    ctrl->isUnlockBeam = false;
    ctrl->CheckBooster({});
    EXPECT_EQ(ctrl->scoreInfo->boosterPopCombo, -1);
    ctrl->scoreInfo->boosterPopCombo = 3;
    ctrl->scoreInfo->popScore = 0;
    ctrl->CheckBooster({});
    EXPECT_EQ(ctrl->scoreInfo->boosterPopCombo, -1);  // a miss resets whatever is offered

    ctrl->isUnlockBeam = true;
    ctrl->state = GAMESTATE::FINAL;
    ctrl->scoreInfo->boosterPopCombo = 5;
    ctrl->scoreInfo->popScore = 10;
    ctrl->CheckBooster({});
    EXPECT_TRUE(ctrl->hasBeamBubble);
    EXPECT_EQ(beams, 0);
    // The count never passes the charge size.
    ctrl->hasBeamBubble = false;
    ctrl->scoreInfo->boosterPopCombo = 7;
    ctrl->CheckBooster({});
    EXPECT_EQ(ctrl->scoreInfo->boosterPopCombo, 7);
}

TEST_F(ItemsTest, AContinueWhileABeamIsHeldAddsOneToTheWallet) {
    WakeWallet();
    ctrl->hasBeamBubble = true;
    ctrl->SetBeamShooter();
    EXPECT_EQ(Wallet::GetItemCount("beam"), 4);
    EXPECT_EQ(ctrl->ballChangeState, BallChangeState::None);
}

TEST_F(ItemsTest, AnEarnedBeamPushesTheQueueBack) {
    struct Case {
        const char* name;
        bool next, third, fourth;
        std::vector<Rec> after;  // current, next, third, fourth ({-1, -1}: empty)
    };
    const Rec beam{0, ToInt(BT::Beam)};
    const std::vector<Case> cases = {
        {"current only", false, false, false, {beam, {1, 0}, {-1, -1}, {-1, -1}}},
        {"current and next", true, false, false, {beam, {1, 0}, {-1, -1}, {3, 0}}},
        // Full: the next bubble takes the third slot's place, the old third is gone.
        {"full", true, true, true, {beam, {1, 0}, {3, 0}, {24, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto* slot : {&ctrl->nextShooter, &ctrl->thirdShooter, &ctrl->fourthShooter})
            if (*slot) {
                VHPool::Abandon((*slot)->gameObjectRef());
                *slot = {};
            }
        ctrl->shooter->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 1, ToInt(BT::Normal)}));
        if (c.next) ctrl->nextShooter = QueueView({-2, -10.5f, 0}, 3);
        if (c.third) ctrl->thirdShooter = QueueView({-3, -10.7f, 0}, 2);
        if (c.fourth) ctrl->fourthShooter = QueueView({-3.8f, -10.9f, 0}, 24);
        ctrl->hasBeamBubble = false;
        ctrl->scoreInfo->boosterPopCombo = 2;
        int resets = 0, beams = 0;
        const int a = ctrl->onItemReset.Add([&] { ++resets; });
        const int b = ctrl->onBoosterBeam.Add([&] { ++beams; });
        const size_t views = HandedOut();

        ctrl->SetBeamShooter();
        EXPECT_TRUE(ctrl->hasBeamBubble);
        EXPECT_EQ(ctrl->scoreInfo->boosterPopCombo, 7);
        EXPECT_EQ(ctrl->ballChangeState, BallChangeState::Change);
        Wait(0.3f);
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(beams, 1);
        Wait(0.3f);
        EXPECT_EQ(ctrl->ballChangeState, BallChangeState::None);
        EXPECT_EQ(Queue(), c.after);
        EXPECT_EQ(ctrl->shooter->cell(), (Point{-1, -1}));
        // Each bubble has come to rest on its slot.
        EXPECT_NEAR(ctrl->shooter->transform().position().x, 0, 1e-4f);
        EXPECT_NEAR(ctrl->shooter->transform().position().y, -10, 1e-4f);
        EXPECT_NEAR(ctrl->nextShooter->transform().position().x, -2, 1e-4f);
        EXPECT_NEAR(ctrl->nextShooter->transform().localScale().x, 0.8f, 1e-4f);
        if (ctrl->fourthShooter) {
            EXPECT_NEAR(ctrl->fourthShooter->transform().position().x, -3.8f, 1e-4f);
        }
        if (ctrl->thirdShooter) {
            EXPECT_NEAR(ctrl->thirdShooter->transform().position().x, -3, 1e-4f);
        }
        // A full queue takes no new view; otherwise one for the slot that was empty.
        const size_t taken = HandedOut() - views;
        EXPECT_EQ(taken, c.third ? 0u : 1u);
        ctrl->onItemReset.Remove(a);
        ctrl->onBoosterBeam.Remove(b);
    }
}

}  // namespace
