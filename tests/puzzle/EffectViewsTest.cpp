// The board's effects: each goes back to the pool after its own time, the coloured pop takes the
// colour of its bubble (and shows nothing for a colour outside the table), the spike's picture
// dims, glows and spins with its state, and a trail cleared after a jump has no streak.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "puzzle/EffectViews.h"
#include "puzzle/EffectsFixture.h"
#include "runtime/render/SpriteRenderer.h"
#include "ui/AnimateShine.h"

namespace {

using plk::test::EffectsTest;
using GO = rt::Ref<rt::GameObject>;

// Well below one 8-bit colour step (1/255, about 0.0039), so a channel that is off by one step
// fails. The trail test reuses it as slack on a height.
constexpr float kEps = 1e-4f;

void ExpectColor(rt::Color actual, rt::Color expected) { plk::test::ExpectColor(actual, expected, kEps); }

struct TimedCase {
    const char* name;
    // Takes the pooled object rather than a handler, because the handlers share no start call:
    // some need a colour or a flag.
    std::function<void(const GO&)> start;
    // Counted from the start call: 60 is one second, 72 is 1.2 s and 120 is two seconds.
    int frames;  // at 60 frames a second
};

// Makes a starter for a handler whose Play takes no arguments. The component is used unchecked, so
// the template must carry an H.
template <class H>
std::function<void(const GO&)> PlayIt() {
    return [](const GO& go) { go->GetComponent<H>()->Play(); };
}

TEST_F(EffectsTest, EveryTimedEffectBurstsAndGoesBackToThePoolAfterItsOwnTimeAndIsReused) {
    const TimedCase cases[] = {
        {"MatchAnimation", [](const GO& go) { go->GetComponent<MatchAnimationHandler>()->StartAnimation(1); }, 60},
        {"MatchAnimation", [](const GO& go) { go->GetComponent<MatchAnimationHandler>()->StartRainbowAnimation(); },
         60},
        {"WoodCrash", [](const GO& go) { go->GetComponent<WoodCrashHandler>()->Play(true); }, 72},
        {"IronCrash", PlayIt<IronCrashHandler>(), 72},
        {"ChainCracker", PlayIt<ChainCrackerHandler>(), 72},
        {"IceCracker", PlayIt<IceCrackerHandler>(), 120},
        {"LightningFull", PlayIt<LightningFullHandler>(), 120},
        {"BurningBig", PlayIt<BurningBigHandler>(), 120},
        {"BurningSmall", PlayIt<BurningSmallHandler>(), 120},
        {"MagicPang", PlayIt<MagicPangHandler>(), 60},
        {"PaintChange", [](const GO& go) { go->GetComponent<PaintChangeHandler>()->StartAnimation(); }, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GO go = VHPool::GetItem(c.name);
        // A failed ASSERT leaves the whole test, so the rows after a missing template are not run.
        ASSERT_TRUE(go);
        c.start(go);
        // Gives the particle systems time to emit. These frames are part of the effect's time, so
        // they are added back below: for a 60-frame effect the helper must return 57.
        Frames(3);
        int particles = 0;
        // Summed over the whole object, because the systems sit on different children from one
        // effect to the next; one live particle is enough.
        for (const auto& ps : go->GetComponentsInChildren<rt::ParticleSystem>()) particles += ps->particleCount();
        EXPECT_GT(particles, 0) << "its burst shows";
        EXPECT_EQ(3 + FramesUntilGivenBack(go, 200), c.frames);
        EXPECT_FALSE(go->activeSelf());
        Frames(1);  // the pool's recycling step
        GO again = VHPool::GetItem(c.name);
        EXPECT_TRUE(again == go) << "a given-back effect is handed out again";
        // Still one after two takes, so nothing new was built. This also holds for the second
        // MatchAnimation row, which gets the object the first row left behind.
        EXPECT_EQ(VHPool::Count(c.name), 1u);
        // Without this the object would stay handed out, and a later row of the same name would
        // get a second one.
        VHPool::Abandon(again);
        Frames(1);
    }
}

TEST_F(EffectsTest, AnEffectGivenBackEarlyAndTakenAgainKeepsItsFullTimeTheSecondTime) {
    GO go = VHPool::GetItem(IceCrackerHandler::POOL_NAME);
    go->GetComponent<IceCrackerHandler>()->Play();
    Frames(60);
    VHPool::Abandon(go);  // the view that showed it was cleared early
    Frames(1);
    GO again = VHPool::GetItem(IceCrackerHandler::POOL_NAME);
    // The test means something only on the same object, since a different one could not carry a
    // leftover timer.
    ASSERT_TRUE(again == go);
    again->GetComponent<IceCrackerHandler>()->Play();
    // The first timer would have fired 59 frames from now.
    EXPECT_EQ(FramesUntilGivenBack(again, 200), 120);
}

TEST_F(EffectsTest, AnEffectUnderAHiddenBoardStillGoesBackOnTimeAndIsNotShownAgain) {
    GO board = rt::GameObject::Create("board");
    GO go = VHPool::GetItem(MagicPangHandler::POOL_NAME, board);
    go->GetComponent<MagicPangHandler>()->Play();
    Frames(30);
    // Hidden halfway through: 30 frames pass in view and the other 30 must be counted while the
    // parent is inactive.
    board->SetActive(false);
    EXPECT_EQ(30 + FramesUntilGivenBack(go, 100), 60);
    board->SetActive(true);
    // Checked only after the board is shown again, because under a hidden parent this would be
    // false even if the effect's own flag had stayed on.
    EXPECT_FALSE(go->activeInHierarchy());
}

TEST_F(EffectsTest, ThePopTakesItsBubblesColourAndAColourOutsideTheTableShowsNothing) {
    struct Case {
        int color;
        bool shown;
        int r, g, b;
    };
    // The refused colours are the two just past either end of the table, -1 and 6, and one far
    // outside it.
    const Case cases[] = {{0, true, 228, 0, 12},   {1, true, 85, 229, 55}, {2, true, 20, 55, 227},
                          {3, true, 254, 150, 34}, {4, true, 250, 0, 172}, {5, true, 0, 185, 207},
                          {-1, false, 0, 0, 0},    {6, false, 0, 0, 0},    {1000, false, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        // Each pass waits for the give-back and one more frame, so the next takes the same object.
        // The -1 row therefore runs on a pop that last showed colour 5 and must not show it again.
        auto pop = Take<MatchAnimationHandler>(MatchAnimationHandler::POOL_NAME);
        ASSERT_TRUE(pop && pop->particle1 && pop->particle2 && pop->matchEffect && pop->rainbowEffect);
        pop->StartAnimation(c.color);
        EXPECT_EQ(pop->matchEffect->activeSelf(), c.shown);
        EXPECT_FALSE(pop->rainbowEffect->activeSelf());
        EXPECT_EQ(pop->MatchColor(c.color) != nullptr, c.shown);
        if (c.shown) {
            const rt::Color base{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1};
            const auto& g1 = pop->particle1->startColor();
            EXPECT_EQ(g1.mode, rt::MinMaxGradient::Mode::Color);
            ExpectColor(g1.color, base);
            const auto& g2 = pop->particle2->startColor();
            EXPECT_EQ(g2.mode, rt::MinMaxGradient::Mode::TwoColors);
            // Only red, green and blue come from the bubble; the two ends of the gradient keep
            // their own alphas, about 0.66 and 0.47.
            ExpectColor(g2.colorMin, {base.r, base.g, base.b, 168 / 255.0f});
            ExpectColor(g2.colorMax, {base.r, base.g, base.b, 121 / 255.0f});
            // The bursts start with the child.
            EXPECT_TRUE(pop->particle1->isPlaying());
            EXPECT_TRUE(pop->particle2->isPlaying());
        }
        // Holds for refused colours too: a pop that shows nothing still has to start its timer, or
        // it would never return to the pool.
        EXPECT_EQ(FramesUntilGivenBack(pop->gameObjectRef(), 100), 60);
        Frames(1);
    }
}

TEST_F(EffectsTest, ARainbowPopAfterAColouredOneOnTheSameObjectShowsOnlyTheRainbow) {
    auto pop = Take<MatchAnimationHandler>(MatchAnimationHandler::POOL_NAME);
    pop->StartAnimation(2);
    // The pop's 60 frames plus one for the pool to recycle it.
    Frames(61);
    auto again = Take<MatchAnimationHandler>(MatchAnimationHandler::POOL_NAME);
    ASSERT_TRUE(again == pop);
    again->StartRainbowAnimation();
    EXPECT_TRUE(again->rainbowEffect->activeSelf());
    EXPECT_FALSE(again->matchEffect->activeSelf());
    // The other direction, this time without a give-back in between: each start has to switch off
    // the other one's child itself.
    again->StartAnimation(4);
    EXPECT_FALSE(again->rainbowEffect->activeSelf());
    EXPECT_TRUE(again->matchEffect->activeSelf());
}

TEST_F(EffectsTest, TheWoodCrashPlaysItsParticlesWhetherOrNotTheBubbleBreaks) {
    for (bool isDeath : {false, true}) {
        auto wood = Take<WoodCrashHandler>(WoodCrashHandler::POOL_NAME);
        ASSERT_TRUE(wood && wood->death);
        // On the second pass this is the reused object, so it also shows that the first burst does
        // not carry over.
        EXPECT_FALSE(wood->death->isPlaying());
        wood->Play(isDeath);
        EXPECT_TRUE(wood->death->isPlaying());
        // Longer than the crash's 72 frames, so the object is back in the pool before the next
        // pass.
        Frames(80);
    }
}

TEST_F(EffectsTest, TheDropSparkleRestartsItsChild) {
    GO go = rt::GameObject::Create("drop-host");
    auto drop = go->AddComponent<DropAnimationHandler>();
    drop->drop = rt::GameObject::Create("drop", go);
    auto ps = drop->drop->AddComponent<rt::ParticleSystem>();
    Frames(30);
    // Half a second has passed, so the system is well under way and a restart can be told from a
    // first start.
    ASSERT_GT(ps->elapsed(), 0.4f);
    drop->StartAnimation();
    EXPECT_TRUE(drop->drop->activeSelf());
    // The child was active all along, so its active flag proves little; the clock back near zero
    // is what shows the restart.
    EXPECT_LT(ps->elapsed(), 0.01f);
}

float SpinOf(const BlackholeHandler& h) { return h.rotate->transform().localRotation().ToEuler().z; }

TEST_F(EffectsTest, AnInactiveSpikeIsDimmedAndStillAndTheToggleFadesItToOpaqueWhileSpinning) {
    auto hole = Take<BlackholeHandler>(BlackholeHandler::POOL_NAME);
    ASSERT_TRUE(hole && hole->sprite && hole->rotate && hole->effect);
    // SetSprite applies its state at once, while SetEffect below fades to it.
    hole->SetSprite("bbl_switchspike", false);
    EXPECT_EQ(hole->sprite->spriteName(), "bbl_switchspike");
    ExpectColor(hole->sprite->color(), {1, 1, 1, 120 / 255.0f});
    EXPECT_FALSE(hole->effect->activeSelf());
    EXPECT_FALSE(hole->rotate->enabled());
    const float still = SpinOf(*hole);
    Frames(10);
    EXPECT_FLOAT_EQ(SpinOf(*hole), still);

    hole->SetEffect("bbl_switchspike", true);
    EXPECT_TRUE(hole->effect->activeSelf());
    EXPECT_TRUE(hole->rotate->enabled());  // from the start of the fade
    // The fade starts from the dimmed alpha, so the call itself causes no visible jump.
    ExpectColor(hole->sprite->color(), {1, 1, 1, 120 / 255.0f});
    // Half of the 18-frame fade. The bounds are loose, about 0.52 to 0.99, so they do not tie the
    // test to one easing curve.
    Frames(9);
    const float half = hole->sprite->color().a;
    EXPECT_GT(half, 120 / 255.0f + 0.05f);
    EXPECT_LT(half, 1.0f - 0.01f);
    EXPECT_NE(SpinOf(*hole), still);
    Frames(9);
    ExpectColor(hole->sprite->color(), rt::Color::White());

    // The folder part of the path is dropped from the sprite name. Glow and spin stop at once, but
    // the alpha is still full here and takes the 18 frames to come down.
    hole->SetEffect("Ball/bbl_spike", false);
    EXPECT_EQ(hole->sprite->spriteName(), "bbl_spike");
    ExpectColor(hole->sprite->color(), rt::Color::White());
    EXPECT_FALSE(hole->effect->activeSelf());
    EXPECT_FALSE(hole->rotate->enabled());
    Frames(18);
    ExpectColor(hole->sprite->color(), {1, 1, 1, 120 / 255.0f});
}

TEST_F(EffectsTest, ASpikeGivenBackMidFadeIsNotRecolouredWhenItIsTakenAgain) {
    auto hole = Take<BlackholeHandler>(BlackholeHandler::POOL_NAME);
    hole->SetEffect("bbl_switchspike", false);  // fading down to dimmed
    // Leaves 13 of the fade's 18 frames to run when the object is given back.
    Frames(5);
    VHPool::Abandon(hole->gameObjectRef());
    Frames(1);
    auto again = Take<BlackholeHandler>(BlackholeHandler::POOL_NAME);
    ASSERT_TRUE(again == hole);
    again->SetSprite("bbl_spike", true);
    // Outlasts those 13 frames, so a fade that survived the give-back would have dimmed the sprite
    // by now.
    Frames(30);
    ExpectColor(again->sprite->color(), rt::Color::White());
}

TEST_F(EffectsTest, ATrailClearedRightAfterAJumpLeavesNoStreak) {
    auto tail = Take<TailParticleHandler>(TailParticleHandler::POOL_NAME);
    ASSERT_TRUE(tail && tail->tr);
    for (int i = 0; i < 5; ++i) {
        tail->transform().SetPosition({static_cast<float>(i) * 0.2f, 0, 0});
        Frames(1);
    }
    // There must be a streak to clear, or the rest would pass without proving anything.
    ASSERT_GE(tail->tr->positionCount(), 2);
    tail->transform().SetPosition({0, 10, 0});
    // Called after the move, so that the points laid near height 0 go and the trail starts again
    // from the new place.
    tail->Clear();
    Frames(1);
    tail->transform().SetPosition({0, 10.5f, 0});
    Frames(1);
    // Keeps the loop below from passing on an empty trail.
    ASSERT_GE(tail->tr->positionCount(), 1);
    // A point lower than 10 could only come from before the jump.
    for (int i = 0; i < tail->tr->positionCount(); ++i) EXPECT_GE(tail->tr->GetPosition(i).y, 10.0f - kEps) << i;
}

TEST_F(EffectsTest, EveryNamedTemplateIsPooledWithARecyclerAndAnEarlierTemplateIsKept) {
    for (const char* name :
         {"MatchAnimation", "WoodCrash",        "IronCrash",  "ChainCracker",   "IceCracker", "LightningFull",
          "BurningBig",     "BurningSmall",     "MagicPang",  "PaintChange",    "BlackHole",  "Tail",
          "IceShine",       "ReadyBomb",        "ReadyShock", "ReadyRainbow",   "MagicIdle",  "BubbleBeam",
          "BubbleScore",    "BubbleComboScore", "PlusMinus",  "RemainPlusMinus"}) {
        SCOPED_TRACE(name);
        GO go = VHPool::GetItem(name);
        ASSERT_TRUE(go);
        EXPECT_TRUE(go->GetComponent<VHRecycler>());
    }
    // A template put in before registration stays; registering again changes nothing.
    VHPool::Reset();
    // SetUp has already registered the standard templates; they must go first, so that the custom
    // one is the earlier of the two.
    rt::Templates::Clear();
    // Registered in lower case but taken as "IceShine", so the lookup must also ignore case.
    rt::Templates::Register("iceshine", [] {
        GO go = rt::GameObject::Create("custom");
        go->AddComponent<VHRecycler>();
        return go;
    });
    PuzzleEffects::Register();
    PuzzleEffects::Register();
    GO custom = VHPool::GetItem("IceShine");
    ASSERT_TRUE(custom);
    // The custom object has no such handler, so its absence shows which template was used.
    EXPECT_FALSE(custom->GetComponent<IceShineHandler>());
    // Keeping the custom template must not stop the other names from being registered.
    EXPECT_TRUE(VHPool::GetItem<MagicPangHandler>("MagicPang"));
}

}  // namespace
