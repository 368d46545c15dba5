// Dropping on small hand-built boards: the fall targets, the time estimate, the turn's drop
// bookkeeping, the registry of running falls and the fire booster's charging sparkle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <array>

#include "PuzzleBoardFixture.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/render/TextMesh.h"

namespace {

using BT = BubbleType;
using View = PuzzleCtrl::View;
using Views = PuzzleCtrl::Views;

class DropTest : public plk::test::PuzzleBoardTest {
protected:
    void SetUp() override {
        PuzzleBoardTest::SetUp();
        root = rt::GameObject::Create("PlayRoot");
        ctrl = rt::GameObject::Create("PuzzleCtrl", root)->AddComponent<PuzzleCtrl>();
        ctrl->grid = board;
        ctrl->random.Seed(11);
        floor = rt::GameObject::Create("DropPosition");
        floor->transform().SetPosition({0, -20, 0});
        ctrl->dropPosition = floor;
    }

    // A shot of that kind, as the landed bubble of the turn.
    View Shot(BT kind) {
        View shot = VHPool::GetItem<BubbleHandler>(BubbleHandler::POOL_NAME);
        shot->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 0, ToInt(kind)}));
        return shot;
    }

    // Starts the drop routine; the time it reports inside the call, or -1 when it reported none.
    float StartDrop(const Views& list) {
        float reported = -1;
        ctrl->StartCoroutine(ctrl->CoDropBubble(list, [&](float t) { reported = t; }, false));
        return reported;
    }

    // Long enough for every fall to report and every sparkle to end.
    static void Settle() { Frames(240); }

    // The charging sparkles: shown "Bubble" views under the controller's object, resting (a
    // static body) well in front of the board (which lies at z 0).
    std::vector<rt::Ref<rt::GameObject>> Sparkles() const {
        std::vector<rt::Ref<rt::GameObject>> out;
        for (auto& go : VHPool::GetUsingItems(BubbleHandler::POOL_NAME)) {
            auto body = go->GetComponent<rt::Rigidbody2D>();
            if (go->activeSelf() && go->parent().get() == &ctrl->gameObject() && body &&
                body->bodyType() == rt::RigidbodyType2D::Static && go->transform().position().z < -10)
                out.push_back(go);
        }
        return out;
    }

    rt::Ref<rt::GameObject> root, floor;
    rt::Ref<PuzzleCtrl> ctrl;
};

TEST_F(DropTest, UnlinkListIsInBoardOrderAndMarkedFalling) {
    Put(2, 0);
    Put(2, 1);  // hangs from the top
    auto a = Put(6, 3);
    auto b = Put(5, 4);
    auto c = Put(7, 4);
    ctrl->parkingStateInfo.destPoint = {6, 3};
    const Views out = ctrl->GetUnlinkBubbles();
    EXPECT_EQ(out, (Views{a, b, c}));
    for (const View& v : out) EXPECT_EQ(v->state, BubbleState::Drop);
    EXPECT_EQ(board->Get(2, 1)->state, BubbleState::Stay);

    board->Init();
    EXPECT_TRUE(ctrl->GetUnlinkBubbles().empty());
}

TEST_F(DropTest, EmptyListReportsZeroAndStartsNothing) {
    EXPECT_FLOAT_EQ(StartDrop({}), 0.0f);
    EXPECT_FLOAT_EQ(StartDrop({View{}, View{}}), 0.0f);
    ctrl->Drop({});
    EXPECT_TRUE(ctrl->dropCoroutines.empty());
    EXPECT_TRUE(ctrl->scoreInfo->dropComboPositions.empty());
    EXPECT_EQ(ctrl->scoreInfo->dropScore, 0);
}

TEST_F(DropTest, TargetsSpreadThreeUnitsAroundTheBubbleWithinTheWallsAtTheFloor) {
    floor->transform().SetPosition({1.5f, -12, 4});
    // Columns 0, 5 and 10 of an even row sit at x -5, 0 and 5: the walls are at -5 and 5.
    struct Seen {
        float lo = 99, hi = -99;
        int atWall = 0;
    };
    std::array<Seen, 3> seen;
    const std::array<float, 3> px{-5, 0, 5};
    for (uint32_t seed = 0; seed < 60; ++seed) {
        board->Init();
        ctrl->scoreInfo = std::make_shared<ScoreInfo>();
        ctrl->random.Seed(seed);
        StartDrop({Put(0, 4), Put(5, 4), Put(10, 4)});
        const auto& targets = ctrl->scoreInfo->dropComboPositions;
        ASSERT_EQ(targets.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const rt::Vec3 t = targets[i];
            EXPECT_GE(t.x, std::max(ctrl->minX, px[i] - 3)) << i;
            EXPECT_LE(t.x, std::min(ctrl->maxX, px[i] + 3)) << i;
            EXPECT_FLOAT_EQ(t.y, -12.0f);
            EXPECT_FLOAT_EQ(t.z, 4.0f);
            seen[i].lo = std::min(seen[i].lo, t.x);
            seen[i].hi = std::max(seen[i].hi, t.x);
            if (t.x == ctrl->minX || t.x == ctrl->maxX) ++seen[i].atWall;
        }
    }
    // The middle one ranges over nearly all of [-3, 3] and never touches a wall; the outer ones
    // are clamped about half of the time.
    EXPECT_LT(seen[1].lo, -2.0f);
    EXPECT_GT(seen[1].hi, 2.0f);
    EXPECT_EQ(seen[1].atWall, 0);
    EXPECT_GT(seen[0].atWall, 15);
    EXPECT_GT(seen[2].atWall, 15);
    EXPECT_GT(seen[0].hi, -3.0f);
    EXPECT_LT(seen[2].lo, 3.0f);
}

TEST_F(DropTest, FallTimeGrowsWithTheHeightAboveTheFloor) {
    struct Case {
        float above;  // bubble height over the floor mark
        float g;      // the estimate before its random part
    };
    const Case cases[] = {
        {3.25f, 0.5f}, {0.65f, 0.1f}, {6.5f, 1.0f}, {13.0f, 1.0f},  // capped at a second
        {0.0f, 0.7f},  {-2.0f, 0.7f},                               // at or below the floor
    };
    for (const Case& c : cases) {
        float lo = 99, hi = -99;
        for (uint32_t seed = 0; seed < 30; ++seed) {
            board->Init();
            ctrl->random.Seed(seed);
            View v = Put(4, 2);
            floor->transform().SetPosition({0, v->transform().position().y - c.above, 0});
            const float end = StartDrop({v});
            // The estimate is g give or take 0.05, and the fade adds 0.3.
            EXPECT_GE(end, c.g + 0.3f - 0.05f - 1e-5f) << c.above;
            EXPECT_LE(end, c.g + 0.3f + 0.05f + 1e-5f) << c.above;
            lo = std::min(lo, end);
            hi = std::max(hi, end);
        }
        EXPECT_GT(hi - lo, 0.05f) << "the random part is drawn for every fall, height " << c.above;
    }
}

TEST_F(DropTest, ReportedTimeIsTheLatestStaggeredLandingWithTheSameDraws) {
    constexpr uint32_t kSeed = 5;
    Views list;
    for (int x = 0; x < 10; ++x) list.push_back(Put(x, 5));  // odd row: x - 4.5
    list.push_back(Put(3, 8));
    list.push_back(Put(6, 8));
    for (const View& v : list) v->state = BubbleState::Drop;
    floor->transform().SetPosition({0, -9, 0});

    // The same draws in the same order (target x, then the random part of the time) give the
    // expected targets and times; every fall starts 0.01 s after the one before.
    PuzzleRandom mirror(kSeed);
    float offset = 0, end = 0;
    std::vector<float> xs;
    for (const View& v : list) {
        const rt::Vec3 p = v->transform().position();
        xs.push_back(std::clamp(mirror.Range(p.x - 3, p.x + 3), ctrl->minX, ctrl->maxX));
        float g = (p.y + 9) / 6.5f;
        g = g <= 0 ? 0.7f : std::min(g, 1.0f);
        end = std::max(end, offset + g + mirror.Range(-0.05f, 0.05f) + 0.3f);
        offset += 0.01f;
    }
    ctrl->random.Seed(kSeed);
    EXPECT_NEAR(StartDrop(list), end, 1e-5f);
    ASSERT_EQ(ctrl->scoreInfo->dropComboPositions.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) EXPECT_FLOAT_EQ(ctrl->scoreInfo->dropComboPositions[i].x, xs[i]) << i;
}

TEST_F(DropTest, DropEmptiesTheCellsAtOnceAndCountsTheTurnsDropScore) {
    auto scoreObject = rt::GameObject::Create("Score");
    ctrl->scoreText = scoreObject->AddComponent<rt::TextMesh>();
    ScoreInfo& info = *ctrl->scoreInfo;
    info.score = 1000;
    info.dropScore = 5;
    info.dropComboPositions = {{9, 9, 9}};
    auto stay = Put(0, 0);
    auto a = Put(3, 4);
    auto b = Put(4, 4, 2, BT::Carrot);
    auto c = Put(5, 5);
    info.matchBubbles = {stay, a, c};
    const Views list{a, b, c};

    ctrl->Drop(list);
    // The first step ran inside the call.
    EXPECT_FALSE(board->Get(3, 4));
    EXPECT_FALSE(board->Get(4, 4));
    EXPECT_FALSE(board->Get(5, 5));
    EXPECT_EQ(board->Get(0, 0), stay);
    EXPECT_EQ(info.matchBubbles, (Views{stay}));
    EXPECT_EQ(info.dropScore, 5 + 20 + 50 + 20);
    ASSERT_EQ(info.dropComboPositions.size(), 4u);
    EXPECT_EQ(info.dropComboPositions[0], (rt::Vec3{9, 9, 9}));
    ASSERT_EQ(ctrl->dropCoroutines.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ctrl->dropCoroutines[i].second, list[i]);
        EXPECT_FALSE(ctrl->dropCoroutines[i].first.done());
    }
    EXPECT_EQ(info.score, 1000);  // points come with each fall's report

    Settle();
    EXPECT_TRUE(ctrl->dropCoroutines.empty());
    EXPECT_EQ(info.score, 1090);
    EXPECT_EQ(ctrl->scoreText->text(), "1,090");
    EXPECT_EQ(info.dropScore, 95);  // the reports add to the score, not to the turn's sum
    for (const View& v : list) EXPECT_FALSE(VHPool::IsOccupied(v->gameObjectRef()));
    EXPECT_TRUE(VHPool::IsOccupied(stay->gameObjectRef()));
}

TEST_F(DropTest, ViewsNoLongerInTheirCellAreNotTakenFromTheBoard) {
    auto a = Put(3, 4);
    auto other = Put(4, 4);
    // A view whose record names a cell that another view now holds (a clear-bonus bubble).
    a->data->x = 4;
    StartDrop({a});
    EXPECT_EQ(board->Get(4, 4), other);
}

TEST_F(DropTest, WithoutAFloorMarkTheFloorLiesOneFullFallBelowTheLowest) {
    ctrl->dropPosition = {};
    rt::LogCapture log;
    auto high = Put(3, 2);
    auto low = Put(5, 6);
    const float lowY = low->transform().position().y;
    const float end = StartDrop({high, low});
    EXPECT_TRUE(log.ContainsPart("dropPosition"));
    const auto& targets = ctrl->scoreInfo->dropComboPositions;
    ASSERT_EQ(targets.size(), 2u);
    for (const rt::Vec3& t : targets) {
        EXPECT_FLOAT_EQ(t.y, lowY - 6.5f);
        EXPECT_FLOAT_EQ(t.z, 0.0f);
    }
    // Both falls take the longest estimate.
    EXPECT_GE(end, 1.0f + 0.3f - 0.05f);
    EXPECT_LE(end, 1.0f + 0.3f + 0.01f + 0.05f + 1e-5f);
    Settle();
    EXPECT_TRUE(ctrl->dropCoroutines.empty());
}

TEST_F(DropTest, PlainShotsChargeTheFireBoosterUpToItsLimit) {
    struct Case {
        const char* what;
        GAMESTATE state;
        bool unlockFire, hasFire;
        bool hasShot;
        BT shot;
        int32_t startCount, limit, drops;
        int32_t charges;
    };
    const GAMESTATE P = GAMESTATE::PLAY;
    const Case cases[] = {
        {"plain shot", P, true, false, true, BT::Normal, 0, 20, 3, 3},
        {"paused", GAMESTATE::PAUSE, true, false, true, BT::Normal, 0, 20, 3, 0},
        {"level over", GAMESTATE::FINAL, true, false, true, BT::Normal, 0, 20, 3, 0},
        {"fire locked", P, false, false, true, BT::Normal, 0, 20, 3, 0},
        {"fire already held", P, true, true, true, BT::Normal, 0, 20, 3, 0},
        {"fire shot", P, true, false, true, BT::Fire, 0, 20, 3, 0},
        {"lightning shot", P, true, false, true, BT::Lightning, 0, 20, 3, 0},
        {"rainbow shot", P, true, false, true, BT::Rainbow, 0, 20, 3, 0},
        {"beam shot", P, true, false, true, BT::Beam, 0, 20, 3, 0},
        {"no shot", P, true, false, false, BT::Normal, 0, 20, 3, 0},
        {"near the limit", P, true, false, true, BT::Normal, 19, 20, 3, 2},
        {"past the limit", P, true, false, true, BT::Normal, 21, 20, 3, 0},
        {"the 22nd shows none", P, true, false, true, BT::Normal, 0, 20, 25, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        board->Init();
        ctrl->state = c.state;
        ctrl->isUnlockFire = c.unlockFire;
        ctrl->hasFireBubble = c.hasFire;
        ctrl->moveShooter = c.hasShot ? Shot(c.shot) : View{};
        ctrl->boosterDropCount = c.limit;
        ctrl->scoreInfo = std::make_shared<ScoreInfo>();
        ctrl->scoreInfo->dropCount = c.startCount;
        Views list;
        for (int i = 0; i < c.drops; ++i) list.push_back(Put(i % 10, 3 + 2 * (i / 10)));
        StartDrop(list);
        // Each sparkle is a view under the controller while it lasts.
        int started = 0;
        std::vector<rt::Ref<rt::GameObject>> before;
        for (int f = 0; f < 240; ++f) {
            Frames(1);
            const auto now = Sparkles();
            for (auto& go : now)
                if (std::find(before.begin(), before.end(), go) == before.end()) ++started;
            before = now;
        }
        EXPECT_EQ(started, c.charges);
        EXPECT_TRUE(Sparkles().empty());
        EXPECT_EQ(ctrl->scoreInfo->dropCount, c.startCount + c.charges);
        if (ctrl->moveShooter) VHPool::Abandon(ctrl->moveShooter->gameObjectRef());
        Frames(1);
    }
}

TEST_F(DropTest, ChargingSparkleIsAPooledCopyInFrontOfTheBubbleForAShortWhile) {
    auto handler = Put(3, 4);
    const rt::Vec3 at = handler->transform().position();
    ctrl->StartCoroutine(ctrl->CoChargeBooster(handler));
    const auto sparkles = Sparkles();
    ASSERT_EQ(sparkles.size(), 1u);
    auto spark = sparkles[0]->GetComponent<BubbleHandler>();
    ASSERT_TRUE(spark);
    EXPECT_FALSE(spark == handler);
    EXPECT_EQ(spark->data, handler->data);
    EXPECT_EQ(spark->state, BubbleState::Stay);
    EXPECT_EQ(spark->transform().position(), (at - rt::Vec3{0, 0, 20}));
    EXPECT_EQ(spark->GetComponent<rt::Rigidbody2D>()->bodyType(), rt::RigidbodyType2D::Static);
    EXPECT_FALSE(spark->GetComponent<rt::CircleCollider2D>()->enabled());
    EXPECT_EQ(board->Get(3, 4), handler);  // the board keeps its own view

    Frames(15);  // 0.25 s
    EXPECT_TRUE(VHPool::IsOccupied(spark->gameObjectRef()));
    Frames(9);  // 0.4 s
    EXPECT_FALSE(VHPool::IsOccupied(spark->gameObjectRef()));

    ctrl->StartCoroutine(ctrl->CoChargeBooster(View{}));
    EXPECT_TRUE(Sparkles().empty());
}

rt::Task WaitFor(float seconds) { co_await rt::WaitSeconds{seconds}; }
rt::Task Instant() { co_return; }

TEST_F(DropTest, RunningAnimationsAreRegisteredWithTheirViewUntilTheyEnd) {
    using Registry = std::vector<std::pair<rt::Routine, View>>;
    struct Side {
        const char* what;
        Registry PuzzleCtrl::*registry;
        rt::Task (PuzzleCtrl::*start)(rt::Task, View);
    };
    const Side sides[] = {{"drop", &PuzzleCtrl::dropCoroutines, &PuzzleCtrl::CoDropCoroutine},
                          {"clear", &PuzzleCtrl::clearCoroutines, &PuzzleCtrl::CoClearCoroutine}};
    for (const Side& s : sides) {
        SCOPED_TRACE(s.what);
        PuzzleCtrl& pc = *ctrl.get();
        Registry& reg = pc.*s.registry;
        auto a = Put(1, 1);
        auto b = Put(2, 1);
        pc.StartCoroutine((pc.*s.start)(WaitFor(0.2f), a));
        pc.StartCoroutine((pc.*s.start)(WaitFor(0.5f), b));
        pc.StartCoroutine((pc.*s.start)(Instant(), a));  // over before it could be stopped
        ASSERT_EQ(reg.size(), 2u);
        EXPECT_EQ(reg[0].second, a);
        EXPECT_EQ(reg[1].second, b);
        Frames(15);
        ASSERT_EQ(reg.size(), 1u);
        EXPECT_EQ(reg[0].second, b);

        // A restart stops what is registered and empties the list itself.
        auto c = Put(3, 1);
        pc.StartCoroutine((pc.*s.start)(WaitFor(0.5f), c));
        ASSERT_EQ(reg.size(), 2u);
        for (auto& entry : reg) rt::Routines::Stop(entry.first);
        reg.clear();
        Frames(2);
        EXPECT_TRUE(reg.empty());
        // A routine stopped on its own counts as ended: its entry goes.
        pc.StartCoroutine((pc.*s.start)(WaitFor(0.5f), a));
        rt::Routines::Stop(reg.at(0).first);
        Frames(1);
        EXPECT_TRUE(reg.empty());
        board->Init();
    }
}

}  // namespace
