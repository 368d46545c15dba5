// The pop sequence beyond single boards: quest points, recolouring, the per-turn toggles, clouds
// evaporating, wood over several turns, the shot's fate on spikes and wood, and the shooter's
// return after the turn.
#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "MatchFixture.h"
#include "runtime/kernel/Resets.h"
#include "scene/IHandlerBase.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"

namespace plk::test {
namespace {

constexpr int R = 0, G = 1, B = 2, O = 3, P = 4, S = 5;
constexpr int NC = 9;
// Packs two colours into one number, low in the units and high in the tens: Duo(G, O) is 1 + 3 *
// 10 = 31 and Duo(R, B) is 0 + 2 * 10 = 20. Red cannot be the high colour, because Duo(G, R) is
// plain 1, the same as green alone.
constexpr int Duo(int low, int high) { return low + high * 10; }
using BT = BubbleType;

// One raised quest point, held so that a whole list can be compared in one expectation. The
// defaulted comparison is exact for the float too, so an expected delay has to be the very value
// raised, such as 0.08f.
struct QuestPoint {
    Point cell;
    int count;
    float delay;
    int color;
    bool operator==(const QuestPoint&) const = default;
};

// gtest finds this by argument-dependent lookup and uses it to print mismatching lists, so it has
// to stay in the same namespace as QuestPoint.
std::ostream& operator<<(std::ostream& os, const QuestPoint& q) {
    return os << q.cell.ToString() << " x" << q.count << " @" << q.delay << " colour " << q.color;
}

TEST_F(MatchTest, QuestPointsForWhatTheQuestCounts) {
    struct Case {
        const char* name;
        std::vector<Cell> board;
        Cell shot;
        std::set<std::pair<int, int>> counts;  // (block number, colour) the quest counts
        std::vector<QuestPoint> points;        // in the order raised
        std::vector<std::pair<int, int>> asked;
    };
    // The marker colour tells the question apart: block * 100 + colour.
    const std::vector<Case> cases = {
        {"plain group", {{0, 0, R}, {2, 0, R}, {3, 0, G}}, {1, 0, R}, {{0, R}},
         {{{1, 0}, 1, 0, R}, {{0, 0}, 1, 0, R}, {{2, 0}, 1, 0, R}}, {{0, R}, {0, R}, {0, R}}},
        {"group of another colour", {{0, 0, G}, {2, 0, G}}, {1, 0, G}, {{0, R}}, {}, {{0, G}, {0, G}, {0, G}}},
        {"special counts with colour -1", {{0, 1, G}}, {3, 1, NC, BT::Lightning}, {{5, -1}},
         {{{3, 1}, 1, 0, 500 - 1}}, {{5, -1}, {0, G}}},
        // A two-coloured bubble popped whole by a special: the low colour is asked first, the
        // high one only when the low one did not count.
        {"whole two-coloured, high colour", {{0, 1, Duo(G, O)}}, {3, 1, NC, BT::Lightning}, {{0, O}},
         {{{0, 1}, 1, 0, O}}, {{5, -1}, {0, G}, {0, O}}},
        {"whole two-coloured, low colour", {{0, 1, Duo(G, O)}}, {3, 1, NC, BT::Lightning}, {{0, G}, {0, O}},
         {{{0, 1}, 1, 0, G}}, {{5, -1}, {0, G}}},
        // Losing one colour asks for the colour it lost.
        {"two-coloured loses red", {{0, 0, R}, {1, 0, Duo(R, B)}}, {2, 0, R}, {{0, R}},
         {{{2, 0}, 1, 0, R}, {{1, 0}, 1, 0, R}, {{0, 0}, 1, 0.08f, R}}, {{0, R}, {0, R}, {0, R}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board->Init();
        // The score is renewed along with the board so that no case starts with points from the
        // one before.
        ctrl->scoreInfo = std::make_shared<ScoreInfo>();
        Build(c.board);
        Land(c.shot);
        std::vector<std::pair<int, int>> asked;
        // Notes each question before answering it, so refused ones are seen too: the green group
        // leaves three entries in asked and none in raised.
        QuestHook::SetCollect([&](int32_t block, int32_t color) {
            asked.emplace_back(block, color);
            return c.counts.count({block, color}) > 0;
        });
        // Mixing both arguments into the result shows that the controller passes them on
        // unchanged. The lightning shot asks with block 5 and colour -1, so its point has to carry
        // 5 * 100 - 1 = 499.
        QuestHook::SetGetColor([](int32_t block, int32_t color) { return block * 100 + color; });
        std::vector<QuestPoint> raised;
        // The event gives a world position, which is turned back into a cell so that the cases can
        // name board coordinates. The delay is recorded as an argument; nothing here waits for it.
        const int id = ctrl->onQuestPoint.Add([&](int32_t count, rt::Vec3 pos, float delay, int32_t color) {
            const Point cell = Coordinate::WorldToPuzzle(pos);
            raised.push_back({cell, count, delay, color});
        });
        RunMatch();
        // The listener writes to raised, which ends with this pass, while the controller lives on.
        // Left in place, it would be called again in the next case with a dangling reference.
        ctrl->onQuestPoint.Remove(id);
        // Compared before Settle, so a point has to be raised by the match itself and not by the
        // animation after it. Both lists are compared in order.
        EXPECT_EQ(raised, c.points);
        EXPECT_EQ(asked, c.asked);
        Settle();
    }
}

// The controller has to ask the quest even when nobody subscribes to onQuestPoint, since the
// asking itself is what counts progress. The hook answers true, so the path that would raise a
// point runs with no listener attached.
TEST_F(MatchTest, QuestIsCountedWithoutAListener) {
    int asked = 0;
    QuestHook::SetCollect([&](int32_t, int32_t) {
        ++asked;
        return true;
    });
    Build({{0, 0, R}, {2, 0, R}});
    Land({1, 0, R});
    RunMatch();
    // One question for each member of the group: the two resting reds and the shot between them.
    EXPECT_EQ(asked, 3);
}

// The hooks are static and outlive a test, so the first two expectations hold only if no handler
// is still set from earlier. The rest shows that one Resets::Reset() puts both defaults back.
TEST(QuestHookTest, DefaultsCountNothingAndComeBackWithAReset) {
    EXPECT_FALSE(QuestHook::Collect(0, 0));
    EXPECT_EQ(QuestHook::GetColor(12, -1), 0);
    QuestHook::SetCollect([](int32_t, int32_t) { return true; });
    QuestHook::SetGetColor([](int32_t, int32_t) { return 7; });
    EXPECT_TRUE(QuestHook::Collect(0, 0));
    EXPECT_EQ(QuestHook::GetColor(0, 0), 7);
    rt::Resets::Reset();
    EXPECT_FALSE(QuestHook::Collect(0, 0));
    EXPECT_EQ(QuestHook::GetColor(0, 0), 0);
}

TEST_F(MatchTest, WaterballoonRecoloursRestingNormalsWithinTwoRings) {
    // Remaining colours: green (three rings away), blue and orange. Over a few seeds the drawn
    // colour changes; each time every resting Normal within two rings takes the same one.
    std::set<int> drawnColours;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        board->Init();
        ctrl->scoreInfo = std::make_shared<ScoreInfo>();
        // Seeded anew in each pass, before anything is built, so the colour drawn for a given seed
        // does not depend on the passes before it.
        ctrl->random.Seed(seed);
        Build({{0, 0, G}, {1, 0, B}, {2, 0, O}, {3, 0, B}, {4, 0, O}, {1, 1, B}, {3, 1, G, BT::Ice}, {5, 0, 0, BT::Metal}});
        Land({2, 1, NC, BT::Waterballoon});
        RunMatch();
        EXPECT_FALSE(board->Get(2, 1));
        // Any recoloured cell would do as the reference. (1, 0) gives the drawn colour, and the
        // loop below holds the others to it.
        const int drawn = board->Get(1, 0)->c();
        drawnColours.insert(drawn);
        EXPECT_TRUE(drawn == G || drawn == B || drawn == O);
        for (const Point& p : std::vector<Point>{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}})
            EXPECT_EQ(board->Get(p)->c(), drawn) << p.ToString();
        // Three rings away, so it has to keep its green. This proves something only when another
        // colour was drawn, which the last expectation of the test makes sure of.
        EXPECT_EQ(board->Get(0, 0)->c(), G);
        // The ice touches the balloon, yet keeps both its kind and its colour: being within the
        // rings is not enough, the bubble must be a Normal.
        EXPECT_EQ(board->Get(3, 1)->kind(), BT::Ice);
        EXPECT_EQ(board->Get(3, 1)->c(), G);
        // The total is 10 now and still 10 after Settle, so the five recoloured bubbles add
        // nothing to it.
        EXPECT_EQ(ctrl->scoreInfo->popScore, 10);
        Settle();
        EXPECT_EQ(Score(), 10);
    }
    EXPECT_GT(drawnColours.size(), 1u);
    // If each seed drew green, the green bubble at (0, 0) would look untouched even with the ring
    // limit broken. At least one seed has to draw blue or orange for that check to mean anything.
    EXPECT_TRUE(drawnColours.count(B) || drawnColours.count(O)) << "no seed showed the ring's bound";
}

TEST_F(MatchTest, MorphColoursComeFromTheLevelOrAllSixWithAWarning) {
    struct Case {
        const char* name;
        bool hasLevel;
        std::optional<std::vector<int32_t>> colors;
        std::vector<int32_t> allowed;
        bool warns;
    };
    const std::vector<Case> cases = {
        {"level colours", true, std::vector<int32_t>{P, S}, {P, S}, false},
        {"one colour", true, std::vector<int32_t>{O}, {O}, false},
        {"empty list", true, std::vector<int32_t>{}, {R, G, B, O, P, S}, true},
        {"no list", true, std::nullopt, {R, G, B, O, P, S}, true},
        {"no level", false, std::nullopt, {R, G, B, O, P, S}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board->Init();
        warnings.clear();
        Data::Level level;
        level.boardCondition->color = c.colors;
        // The controller keeps a bare pointer to this pass's local level, which is why it is set
        // back to null before the pass ends.
        ctrl->currentLevel = c.hasLevel ? &level : nullptr;
        std::set<int32_t> seen;
        // All eleven start as colour 0. Where red is not among the allowed colours, as in the
        // first two cases, a bubble that was not changed is caught by the check below.
        for (int x = 0; x < 11; ++x) Put(x, 0, 0, BT::Morph);
        float reported = -1;
        // reported starts at -1, a time that is never expected, so a callback that was not called
        // cannot pass for one that reported a time.
        ctrl->ChangeMorphBubble([&](float t) { reported = t; });
        for (const auto& v : board->GetBubbles(BT::Morph)) seen.insert(v->c());
        EXPECT_FLOAT_EQ(reported, 0.3f);
        // Only membership is checked, because eleven random draws may well miss one of six
        // colours. With a single allowed colour the outcome is certain, and the set is compared
        // exactly.
        for (int32_t col : seen) EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), col), c.allowed.end()) << col;
        if (c.allowed.size() == 1) {
            EXPECT_EQ(seen, std::set<int32_t>(c.allowed.begin(), c.allowed.end()));
        }
        // A warning is expected exactly when the level gives no usable colours, whether the list
        // is empty, absent, or there is no level at all.
        EXPECT_EQ(!warnings.empty(), c.warns);
        ctrl->currentLevel = nullptr;
    }
}

// Both calls report 0.3 s straight away, but only the ghosts have changed kind by then. The
// enabled and disabled spikes still show their old kinds until one frame has passed, so code that
// reads them in the same frame sees the state before the switch.
TEST_F(MatchTest, GhostsSwitchAtOnceAndSwitchSpikesOneFrameLater) {
    Build({{0, 0, R, BT::GhostEnable}, {1, 0, G, BT::GhostDisable}, {2, 0, 0, BT::SpikeEnable},
           {3, 0, 0, BT::SpikeDisable}, {4, 0, 0, BT::Spike}});
    float ghostTime = -1, spikeTime = -1;
    ctrl->ChangeGhostBubble([&](float t) { ghostTime = t; });
    ctrl->ChangeSpikeBubble([&](float t) { spikeTime = t; });
    EXPECT_FLOAT_EQ(ghostTime, 0.3f);
    EXPECT_FLOAT_EQ(spikeTime, 0.3f);
    EXPECT_EQ(board->Get(0, 0)->kind(), BT::GhostDisable);
    EXPECT_EQ(board->Get(1, 0)->kind(), BT::GhostEnable);
    EXPECT_EQ(board->Get(2, 0)->kind(), BT::SpikeEnable);
    EXPECT_EQ(board->Get(3, 0)->kind(), BT::SpikeDisable);
    Frames(1);
    EXPECT_EQ(board->Get(2, 0)->kind(), BT::SpikeDisable);
    EXPECT_EQ(board->Get(3, 0)->kind(), BT::SpikeEnable);
    // A plain Spike does not take part in the switch.
    EXPECT_EQ(board->Get(4, 0)->kind(), BT::Spike);
}

TEST_F(MatchTest, CloudsWithoutARestingNeighbourEvaporate) {
    struct Case {
        const char* name;
        std::vector<Cell> board;
        BubbleState neighbourState;
        bool evaporates;
    };
    const std::vector<Case> cases = {
        {"alone", {{4, 1, 0, BT::Cloud}}, BubbleState::Stay, true},
        {"resting neighbour", {{4, 1, 0, BT::Cloud}, {4, 0, R}}, BubbleState::Stay, false},
        {"falling neighbour", {{4, 1, 0, BT::Cloud}, {4, 0, R}}, BubbleState::Drop, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board->Init();
        ctrl->scoreInfo = std::make_shared<ScoreInfo>();
        Build(c.board);
        // The state is set by hand, so the falling bubble still occupies its cell in the grid. A
        // cloud is held by a neighbour at rest, not merely by an occupied cell. In the first case
        // there is nothing at (4, 0) to change.
        if (auto n = board->Get(4, 0)) n->state = c.neighbourState;
        float reported = -1;
        ctrl->SetRemainCloudState();
        ctrl->CloudBubble([&](float t) { reported = t; });
        // The callback comes in either case: 0.5 when a cloud goes and 0 when none does. The
        // starting -1 tells a reported zero from no call at all.
        EXPECT_FLOAT_EQ(reported, c.evaporates ? 0.5f : 0.0f);
        EXPECT_EQ(!board->Get(4, 1), c.evaporates);
        // An evaporated cloud has to leave initClouds as well as its cell, while a cloud that
        // stays is still listed there.
        EXPECT_EQ(board->initClouds.empty(), c.evaporates);
        Settle();
        EXPECT_EQ(Score(), c.evaporates ? 50 : 0);
    }
}

// The wood keeps its remaining strength in the colour field. It starts at 2, the first two
// contacts bring it to 1 and 0, and the third removes it.
TEST_F(MatchTest, WoodTakesThreeContactsAndScoresEachHit) {
    Build({{4, 0, G}, {5, 0, 2, BT::Wood}, {6, 0, B}});
    // Holding the view lets the loop check by identity that a hit weakens the same bubble and does
    // not put a new one in its cell.
    auto wood = board->Get(5, 0);
    // Three shots in turn, none in a group, each against the wood.
    const std::vector<Cell> shots{{4, 1, R}, {5, 1, P}, {5, 1, S}};
    // -1 is this table's mark for wood that is gone, not a strength read from a bubble.
    const std::vector<int> strength{1, 0, -1};
    // The first two hits score during the match, giving 10 and then 20. The third adds nothing
    // until Settle has run, so the total is still 20 here and reaches 30 only at the end.
    const std::vector<int> scoreAtOnce{10, 20, 20};
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        auto shot = Land(shots[i]);
        RunMatch();
        EXPECT_FALSE(board->Get(shots[i].x, shots[i].y)) << "the shot breaks on the wood";
        EXPECT_EQ(Score(), scoreAtOnce[i]);
        if (strength[i] >= 0) {
            ASSERT_TRUE(board->Get(5, 0) == wood);
            EXPECT_EQ(wood->c(), strength[i]);
            EXPECT_EQ(wood->kind(), BT::Wood);
        } else {
            EXPECT_FALSE(board->Get(5, 0));
        }
        Settle();
    }
    EXPECT_EQ(Score(), 30);
}

TEST_F(MatchTest, WoodHitShowsItsPointsOverIt) {
    Build({{1, 0, G}, {2, 0, 2, BT::Wood}});
    Land({1, 1, R});
    RunMatch();
    // Read before Settle, while the score text is still in use; once its animation is over it goes
    // back to the pool and would not be listed.
    const auto texts = VHPool::GetUsingItems<BubbleScoreHandler>(BubbleScoreHandler::POOL_NAME);
    ASSERT_EQ(texts.size(), 1u);
    auto text = texts[0]->GetComponent<BubbleScoreHandler>();
    EXPECT_EQ(text->shown, "10");
    EXPECT_TRUE(text->gameObject().parent() == ctrl->gameObjectRef());
    const rt::Vec3 at = text->transform().position();
    const rt::Vec3 wood = Coordinate::PuzzleToWorld(2, 0);
    EXPECT_FLOAT_EQ(at.x, wood.x);
    EXPECT_FLOAT_EQ(at.y, wood.y);
    // The text sits 55 in front of the wood, as a smaller z is nearer the camera.
    EXPECT_FLOAT_EQ(at.z, wood.z - 55.0f);
}

TEST_F(MatchTest, WoodHitWithoutAScoreTemplateStillScores) {
    // The order matters: the templates and the pool are emptied first, then PuzzleArea registers
    // its own again, so Build still gets bubbles while the score text has no template. Points must
    // not depend on the text being shown.
    rt::Templates::Clear();
    VHPool::Reset();
    PuzzleArea::Register();
    Build({{1, 0, G}, {2, 0, 2, BT::Wood}});
    Land({1, 1, R});
    RunMatch();
    EXPECT_EQ(Score(), 10);
    EXPECT_EQ(board->Get(2, 0)->c(), 1);
    Settle();
    EXPECT_EQ(Score(), 10);
}

TEST_F(MatchTest, FirstSpikeOrWoodInNeighbourOrderDecidesTheShotsFate) {
    struct Case {
        const char* name;
        BT first, second;  // at (1,0) and (2,0): both touch the shot at (1,1), (1,0) first
        bool swallowed;
    };
    const std::vector<Case> cases = {
        {"spike first", BT::Spike, BT::Wood, true},
        {"wood first", BT::Wood, BT::Spike, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board->Init();
        ctrl->scoreInfo = std::make_shared<ScoreInfo>();
        Build({{1, 0, 2, c.first}, {2, 0, 2, c.second}});
        auto shot = Land({1, 1, R});
        RunMatch();
        EXPECT_FALSE(board->Get(1, 1));
        // The state is Spike in both cases, so it cannot tell them apart. What differs is how long
        // the shot stays out of the pool.
        EXPECT_EQ(shot->state, BubbleState::Spike);
        auto wood = c.first == BT::Wood ? board->Get(1, 0) : board->Get(2, 0);
        EXPECT_EQ(wood->c(), 1) << "the touched wood is hit either way";
        Frames(12);  // 0.2 s: the broken shot has reported, the swallowed one is still moving
        EXPECT_EQ(VHPool::IsOccupied(shot->gameObjectRef()), c.swallowed);
        Frames(12);
        EXPECT_FALSE(VHPool::IsOccupied(shot->gameObjectRef()));
        if (c.swallowed) {
            // The shot is already back in the pool, but its transform still holds the end of the
            // move: half size, at the spike's x and 1 in front of it. In this case the spike is
            // the bubble at (1, 0).
            const rt::Vec3 scale = shot->transform().localScale();
            EXPECT_NEAR(scale.x, 0.5f, 1e-4f);
            const rt::Vec3 spike = board->Get(1, 0)->transform().position();
            EXPECT_NEAR(shot->transform().position().x, spike.x, 1e-4f);
            EXPECT_NEAR(shot->transform().position().z, spike.z - 1.0f, 1e-4f);
        }
        Settle();
        EXPECT_EQ(Score(), 10);  // the wood's hit; the shot scores nothing either way
    }
}

// The shot joins the red at (0, 0) through the two-coloured bubble, so all three take part in the
// pop. Only the two that vanish move to z = -1. The views are indexed in the order of the cells
// given to Build.
TEST_F(MatchTest, PoppingBubblesMoveInFrontWhatStaysKeepsItsDepth) {
    Build({{0, 0, R}, {1, 0, Duo(R, B)}, {3, 0, O, BT::Ice}, {2, 1, 1, BT::Wood}});
    Land({2, 0, R});
    RunMatch();
    EXPECT_FLOAT_EQ(views[0]->transform().position().z, -1.0f);
    EXPECT_FLOAT_EQ(ctrl->moveShooter->transform().position().z, -1.0f);
    EXPECT_FLOAT_EQ(views[1]->transform().position().z, 0.0f);  // loses one colour and stays
    EXPECT_FLOAT_EQ(views[2]->transform().position().z, 0.0f);  // cracks
    EXPECT_FLOAT_EQ(views[3]->transform().position().z, 0.0f);  // loses strength
}

TEST_F(MatchTest, ShooterRestsAfterTheTurnUnlessThePlayScreenDoes) {
    struct Case {
        const char* name;
        bool challenge;
        bool drops;
        ShooterState after;
        bool logsNoReceiver;
    };
    const std::vector<Case> cases = {
        {"challenge", true, true, ShooterState::Stay, false},
        {"nothing dropped", false, false, ShooterState::Stay, false},
        // Left to the play screen; with none showing the state stays as it was.
        {"dropped, no play screen", false, true, ShooterState::Move, true},
    };
    // Built once for all cases, because the bubble serves only as an entry for the list of dropped
    // views.
    Build({{0, 0, R}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        ctrl->isChallenge = c.challenge;
        // Starting from Move makes Stay proof of a change, and in the last case makes it visible
        // that the controller left the state alone.
        ctrl->shooterState = ShooterState::Move;
        PuzzleCtrl::Views drops;
        if (c.drops) drops.push_back(views[0]);
        // A challenge rests the shooter itself even though something dropped, and logs nothing.
        // Outside a challenge a drop hands the job to the play screen, and with no screen to
        // receive the message an error is logged.
        ctrl->ChangeShooterStateAfterMatch(drops);
        EXPECT_EQ(ctrl->shooterState, c.after);
        EXPECT_EQ(!errors.empty(), c.logsNoReceiver);
    }
}

}  // namespace
}  // namespace plk::test

namespace plk::test {
namespace {

// The play screen's side of the message: it puts the shooter back to rest.
class PlayScreenStub : public rt::Component, public IHandlerBase, public IGameScene {
    RT_COMPONENT(PlayScreenStub, rt::Component, "Test.PlayScreenStub")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<PlayScreenStub>(h);
        IGameScene::Bind<PlayScreenStub>(h);
        // The message is found by this string, so it has to match the name the controller sends.
        // The method alone would not be reachable.
        h.Add("ShowTutorial", &PlayScreenStub::ShowTutorial);
    }
    void DoDataExchange() override {}
    void OnEnterScene(const rt::Value&) override {}
    void OnLeaveScene() override {}
    void ShowTutorial(const rt::Value& step) {
        // An argument that is not an int32 is recorded as -1, so a wrongly typed message fails the
        // comparison of steps and does not go unnoticed.
        steps.push_back(step.isInt32() ? step.asInt32() : -1);
        if (ctrl) ctrl->shooterState = ShooterState::Stay;
    }
    std::vector<int32_t> steps;
    rt::Ref<PuzzleCtrl> ctrl;
};

TEST_F(MatchTest, PlayScreenGetsShowTutorialAfterADrop) {
    // Scene is static state, so it is reset here and again at the end to keep this screen out of
    // other tests.
    Scene::Reset();
    // The three root objects have to exist under these names before Scene::Init is called.
    auto scenes = rt::GameObject::Create(Scene::kGameSceneName);
    rt::GameObject::Create(Scene::kPopupWndName);
    rt::GameObject::Create(Scene::kUIOverlayName);
    auto member = BuildMember<PlayScreenStub>(scenes, "PlayScene", 1);
    ASSERT_TRUE(Scene::Init());
    Scene::ChangeTo("PlayScene");
    ASSERT_TRUE(Scene::CurrentScene() == member);
    auto screen = member->GetComponent<PlayScreenStub>();
    // Set only after the scene change. The stub accepts a message without a controller and then
    // merely records it.
    screen->ctrl = ctrl;
    errors.clear();  // the scene change's own complaints (no wallet in this test)

    Build({{0, 0, R}});
    ctrl->shooterState = ShooterState::Move;
    ctrl->ChangeShooterStateAfterMatch({views[0]});
    // Exactly one message, with step 1. The shooter's return to Stay below comes from the stub,
    // not from the controller.
    EXPECT_EQ(screen->steps, (std::vector<int32_t>{1}));
    EXPECT_EQ(ctrl->shooterState, ShooterState::Stay);
    // gtest evaluates the streamed part only on failure, so front() is never called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    Scene::Reset();
}

}  // namespace
}  // namespace plk::test
