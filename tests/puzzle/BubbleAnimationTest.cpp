// The timed routines of the bubble view: what each shows, what it changes and when it reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "BubbleViewFixture.h"
#include "puzzle/EffectViews.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/tween/Tween.h"
#include "util/Coordinate.h"
#include "util/SpriteNames.h"

namespace plk::test {
namespace {

using BT = BubbleType;

// Reads the text of the last score pop-up in use, or "(none)" when no pop-up was taken, so that a
// missing pop-up differs from an empty text.
std::string ScoreShown() {
    auto items = VHPool::GetUsingItems(BubbleScoreHandler::POOL_NAME);
    return items.empty() ? std::string("(none)") : items.back()->GetComponent<BubbleScoreHandler>()->shown;
}

// Colour 13 holds two colours, 3 in the ones and 1 in the tens. A normal or rainbow hit removes
// the matched one and leaves the other, so matching 1 leaves 3. Lightning and beam pop the bubble
// whole: c stays 13 and the effect takes the ones digit, 3, as its colour.
TEST_F(BubbleViewTest, TwoColouredPopSplitsAtOnceOrPopsWhole) {
    struct Case {
        BT hit;
        int32_t matchColor;
        int32_t c;  // after the pop
        bool stays;
        std::string effect;  // the start of the pop effect
        int effectColor;
    };
    for (const Case& k :
         {Case{BT::Normal, 1, 3, true, "StartAnimation", 1}, Case{BT::Normal, 3, 1, true, "StartAnimation", 3},
          Case{BT::Rainbow, 3, 1, true, "StartRainbowAnimation", -2},
          Case{BT::Lightning, 1, 13, false, "StartAnimation", 3}, Case{BT::Beam, 2, 13, false, "StartAnimation", 3}}) {
        SCOPED_TRACE(ToInt(k.hit) * 100 + k.matchColor);
        auto view = Make(13, BT::Normal, {2, 3, 0});
        Reported r;
        host->StartCoroutine(view->CoAnimationMatch(k.hit, 0.2f, 1, true, k.matchColor, Recorder(r)));
        // StartCoroutine runs the routine up to its first wait, and no frame has passed yet. The
        // new colour therefore has to be set ahead of the 0.2 s offset.
        EXPECT_EQ(view->c(), k.c);  // before any wait
        RunUntil(r);
        ASSERT_TRUE(r.view == view);
        EXPECT_EQ(r.points, 10);
        EXPECT_EQ(ScoreShown(), "10");
        auto fx = LastProbe("MatchAnimation");
        ASSERT_TRUE(fx);
        EXPECT_EQ(fx->calls, (std::vector<std::string>{k.effect}));
        EXPECT_EQ(fx->color, k.effectColor);
        EXPECT_FLOAT_EQ(fx->transform().position().z, -6);  // moved 5, then 1 more toward the camera
        if (k.stays) {
            // A bubble that stays becomes a plain one: the first picture shows the remaining
            // colour, the second is cleared, and the view returns from its pop depth to z = 0.
            EXPECT_EQ(Shown(view->sprite), std::string(plk::SpriteNames::BUBBLE[static_cast<size_t>(k.c)]));
            EXPECT_EQ(Shown(view->sprite2), "-");
            EXPECT_FLOAT_EQ(view->transform().localPosition().z, 0);
            EXPECT_EQ(view->matchedColor, k.c);
        } else {
            // A bubble popped whole is not moved back and keeps the depth of -5.
            EXPECT_FLOAT_EQ(view->transform().localPosition().z, -5);
        }
        // The view is given back before the next case makes its own.
        VHPool::Abandon(view->gameObjectRef());
        Frames(2);
    }
}

// The first kind sets the reference frame count, and the others must match it exactly, so the time
// to the report may not depend on the kind or on the effect shown.
TEST_F(BubbleViewTest, PopTimingAndItsShowByKind) {
    // frames from the start to the report, what the pop showed
    struct Case {
        BT t;
        bool isScore;
        int32_t points;
        const char* shows;  // pool name of what the pop took, or "" for nothing
    };
    int reference = -1;
    for (const Case& k : {Case{BT::Normal, true, 10, "MatchAnimation"}, Case{BT::Plus, true, 10, "PlusMinus"},
                          Case{BT::Minus, false, 0, "PlusMinus"}, Case{BT::Paint, true, 10, ""},
                          Case{BT::Ice, true, 50, "IceCracker"}}) {
        SCOPED_TRACE(ToInt(k.t));
        // The pool starts afresh for each kind, because the counts of items in use below would
        // otherwise include what earlier kinds took. Register follows the reset and comes before
        // Make takes a view.
        VHPool::Reset();
        PuzzleArea::Register();
        auto view = Make(2, k.t);
        Reported r;
        host->StartCoroutine(view->CoAnimationMatch(BT::Normal, 0.5f, 0, k.isScore, 2, Recorder(r)));
        const int frames = RunUntil(r);
        if (reference < 0) reference = frames;
        EXPECT_EQ(frames, reference);  // the same offset and 0.11 s for every kind
        EXPECT_EQ(r.points, k.points);
        size_t taken = 0;
        for (const char* name : {"MatchAnimation", "PlusMinus", "IceCracker"}) {
            const size_t n = VHPool::GetUsingItems(name).size();
            // Exactly one item from the expected pool and none from the other two. Paint has an
            // empty name, which matches no pool, so it must take nothing from any of the three.
            EXPECT_EQ(n, std::string(name) == k.shows ? 1u : 0u) << name;
            taken += n;
        }
        if (k.t == BT::Plus || k.t == BT::Minus) {
            auto sign = VHPool::GetUsingItems(PlusMinusHandler::POOL_NAME).front();
            // The sign's picture name carries the bubble's colour, here 2.
            EXPECT_EQ(sign->GetComponent<PlusMinusHandler>()->shown, k.t == BT::Plus ? "bbl_plus_2" : "bbl_minus_2");
            EXPECT_FLOAT_EQ(sign->transform().position().y, 0.5f);
            EXPECT_TRUE(sign->parent() == area);  // over the board, under the board's parent
        }
        // Minus runs with scoring off: it reports 0 points and must not take a score pop-up
        // either.
        EXPECT_EQ(VHPool::GetUsingItems(BubbleScoreHandler::POOL_NAME).size(), k.points > 0 ? 1u : 0u);
    }
    // 0.5 s of offset and 0.11 s at 60 frames a second, reported at the end of a frame.
    EXPECT_GE(reference, 36);
    EXPECT_LE(reference, 39);
}

TEST_F(BubbleViewTest, AFireHitBurnsAndAnIceBubbleCracksWithItsSound) {
    auto burnt = Make(1, BT::Normal, {0, 1, 0});
    // The state is set before the routine starts, so that both the state and the kind of hit say
    // fire.
    burnt->state = BubbleState::FireMatch;
    Reported r;
    host->StartCoroutine(burnt->CoAnimationMatch(BT::Fire, 0, 1, true, 1, Recorder(r)));
    RunUntil(r);
    auto burn = LastProbe("BurningSmall");
    ASSERT_TRUE(burn);
    EXPECT_EQ(burn->calls, (std::vector<std::string>{"Play"}));
    EXPECT_EQ(burn->transform().localScale(), (rt::Vec3{0.3f, 0.3f, 0.3f}));
    EXPECT_FLOAT_EQ(burn->transform().position().z, -25);
    // The small flame takes the place of the usual pop effect instead of being added to it.
    EXPECT_TRUE(Using("MatchAnimation").empty());
    EXPECT_TRUE(VHSoundHelper::IsPlaying("bubble_pop1"));
}

TEST_F(BubbleViewTest, LightningGoesOffLaterThanFireAndMagic) {
    struct Case {
        BT t;
        const char* effect;
        const char* sound;
    };
    // Frame counts are kept by kind and compared after the loop. All three kinds run with the same
    // 0.1 s offset, so a difference comes from the kind alone.
    std::map<BT, int> frames;
    for (const Case& k : {Case{BT::Fire, "BurningBig", "bubble_fire"}, Case{BT::Magic, "MagicPang", "bubble_magic"},
                          Case{BT::Lightning, "LightningFull", "bubble_lightning"}}) {
        SCOPED_TRACE(k.effect);
        auto view = Make(0, k.t, {3, 4, 0});
        Reported r;
        host->StartCoroutine(view->CoAnimationSpecialMatch(0.1f, {}, true, Recorder(r)));
        frames[k.t] = RunUntil(r);
        EXPECT_EQ(r.points, 10);
        EXPECT_TRUE(VHSoundHelper::IsPlaying(k.sound));
        EXPECT_FLOAT_EQ(view->transform().localPosition().z, -5);
        // Magic keeps its size; the others shrink to 1.5.
        EXPECT_FLOAT_EQ(view->sprite->transform().localScale().x, k.t == BT::Magic ? 1.8f : 1.5f);
        auto fx = LastProbe(k.effect);
        ASSERT_TRUE(fx);
        EXPECT_EQ(fx->calls, (std::vector<std::string>{"Play"}));
        EXPECT_FLOAT_EQ(fx->transform().position().z, -20);
        EXPECT_FLOAT_EQ(fx->transform().position().y, 4);
        // The lightning runs across the whole board at the bubble's height.
        EXPECT_FLOAT_EQ(fx->transform().position().x, k.t == BT::Lightning ? 0 : 3);
    }
    EXPECT_EQ(frames[BT::Fire], frames[BT::Magic]);
    // 18 frames are 0.3 s at 60 frames a second.
    EXPECT_EQ(frames[BT::Lightning], frames[BT::Fire] + 18);
}

// Each of these kinds has a routine of its own with the same parameters. Wood and metal report
// right after the offset wait, while cloud and chain take another 30 frames, which is 0.5 s.
TEST_F(BubbleViewTest, CloudWoodIronAndChainPops) {
    struct Case {
        BT t;
        int frames;          // after the offset wait
        const char* effect;  // "" for the cloud's particle copy
    };
    for (const Case& k : {Case{BT::Cloud, 30, ""}, Case{BT::Wood, 0, "WoodCrash"}, Case{BT::Metal, 0, "IronCrash"},
                          Case{BT::Chain, 30, "ChainCracker"}}) {
        SCOPED_TRACE(ToInt(k.t));
        auto view = Make(0, k.t);
        Reported r;
        auto report = Recorder(r);
        switch (k.t) {
            case BT::Cloud: host->StartCoroutine(view->CoAnimationCloud(0, {}, 1, true, report)); break;
            case BT::Wood: host->StartCoroutine(view->CoAnimationWood(0, {}, 1, true, report)); break;
            case BT::Metal: host->StartCoroutine(view->CoAnimationIron(0, {}, 1, true, report)); break;
            default: host->StartCoroutine(view->CoAnimationChain(0, {}, 1, true, report)); break;
        }
        const int frames = RunUntil(r);
        // The offset is 0 here, yet waiting for it and reporting still take one or two frames,
        // hence the margin on both bounds.
        EXPECT_GE(frames, k.frames + 1);
        EXPECT_LE(frames, k.frames + 2);
        // A negative match score is reported as 0 points.
        EXPECT_EQ(r.points, std::max(0, BubbleScore::MatchScore(ToInt(k.t))));
        EXPECT_EQ(Shown(view->sprite), "-");
        if (*k.effect) {
            auto fx = LastProbe(k.effect);
            ASSERT_TRUE(fx);
            EXPECT_EQ(fx->calls, (std::vector<std::string>{"Play"}));
            // The crash effects hang under the board and not under the view.
            EXPECT_TRUE(fx->gameObject().parent() == board);
        } else {
            // The burst is a copy of its own beside the board, in front of the view.
            auto burst = area->FindChild("cloudDeath");
            ASSERT_TRUE(burst);
            EXPECT_FLOAT_EQ(burst->transform().position().z, -5);
        }
    }
}

// Gravity falls in a straight line from 4 at distance 0 to 1 at distance 90 and stays at 1 beyond:
// at 45 it is 4 - 3 * 45 / 90 = 2.5. The throw has no such limit and keeps growing with the
// distance.
TEST_F(BubbleViewTest, AFallIsThrownByItsDistanceAndEndsBelowTheTarget) {
    struct Case {
        float distance;
        float gravityScale;
    };
    for (const Case& k : {Case{0, 4}, Case{45, 2.5f}, Case{90, 1}, Case{150, 1}}) {
        SCOPED_TRACE(k.distance);
        auto view = Make(2, BT::Normal, {1, 0, 0});
        Reported r;
        const rt::Vec3 target{1, -2, 0};
        host->StartCoroutine(view->CoAnimationDrop(0, 0.5f, {}, target, {}, k.distance, Recorder(r)));
        Frames(1);  // the offset wait ends in the next frame; the body moves from the one after
        EXPECT_EQ(view->rigid->bodyType(), rt::RigidbodyType2D::Dynamic);
        EXPECT_TRUE(view->col->enabled());
        EXPECT_FLOAT_EQ(view->rigid->gravityScale(), k.gravityScale);
        EXPECT_FLOAT_EQ(view->rigid->mass(), 0.1f);
        // One impulse: the velocity is impulse / mass.
        const rt::Vec2 v = view->rigid->velocity();
        EXPECT_NEAR(v.y, (k.distance / 9 + 0.5f) / 0.1f, 1e-3f);
        // The sideways part is only held to a range, not to one value.
        EXPECT_LE(std::abs(v.x), 5.0f);
        EXPECT_FLOAT_EQ(view->transform().localPosition().z, -10);

        // Reported only after the view has come down to the target, 0.41 s after it got there.
        float lowest = 1e9f;
        int landed = -1;
        // A frame of -1 means not reported yet. The limit of 3000 frames ends the loop if the
        // report never comes, and the check after it then fails.
        for (int i = 0; i < 3000 && r.frame < 0; ++i) {
            Frames(1);
            // Keeps only the first frame at or below the target; the view goes on falling
            // afterwards and must not move this mark.
            if (landed < 0 && view->transform().position().y <= target.y) landed = rt::Time::frameCount();
            lowest = std::min(lowest, view->transform().position().y);
        }
        ASSERT_GE(r.frame, 0);
        ASSERT_GE(landed, 0);
        // 0.41 s at 60 frames a second is 24.6 frames.
        EXPECT_GE(r.frame - landed, 24);
        EXPECT_LE(r.frame - landed, 27);
        EXPECT_LE(view->transform().position().y, target.y);
        // The fall switched the body to dynamic and the collider on. Both have to be undone by the
        // time of the report, since the view then goes back to the pool for others to use.
        EXPECT_EQ(view->rigid->bodyType(), rt::RigidbodyType2D::Static);
        EXPECT_FALSE(view->col->enabled());
        EXPECT_TRUE(VHSoundHelper::IsPlaying("bubble_fall"));
        EXPECT_FLOAT_EQ(view->sprite->color().a, 0);
        EXPECT_EQ(r.points, 20);
        VHPool::Abandon(view->gameObjectRef());
        Frames(2);
    }
}

// A two-coloured bubble such as 24 earns 50 where a plain one earns 20, and metal earns 50 as
// well. A wolf neighbour earns nothing and must show no pop-up at all, not one reading 0.
TEST_F(BubbleViewTest, DropPointsAndTheirText) {
    struct Case {
        int32_t c;
        BT t;
        int32_t points;
        std::string shown;
    };
    for (const Case& k : {Case{24, BT::Normal, 50, "50"}, Case{3, BT::Normal, 20, "20"}, Case{0, BT::Metal, 50, "50"},
                          Case{0, BT::WolfNeighbor, 0, "(none)"}}) {
        SCOPED_TRACE(ToInt(k.t) * 100 + k.c);
        // Without the reset, the pop-up of the metal case would still be in use and the last case
        // would read "50" instead of "(none)".
        VHPool::Reset();
        PuzzleArea::Register();
        auto view = Make(k.c, k.t);
        Reported r;
        // A target above the view: it lands in its first frame.
        host->StartCoroutine(view->CoAnimationDrop(0, 0, {}, {0, 5, 0}, {}, 0, Recorder(r)));
        RunUntil(r);
        EXPECT_EQ(r.points, k.points);
        // The view keeps the same score that it reports.
        EXPECT_EQ(view->dropScore, k.points);
        EXPECT_EQ(ScoreShown(), k.shown);
    }
}

// The target at y = -50 is far below, so the view is still falling when it is given back after 5
// frames. The routine runs on the host and not on the view, and it must still report its 20 points
// within 60 frames, or a caller counting reports would wait for ever.
TEST_F(BubbleViewTest, AFallingViewGivenBackEarlyStillReports) {
    auto view = Make(1, BT::Normal);
    Reported r;
    host->StartCoroutine(view->CoAnimationDrop(0, 0, {}, {0, -50, 0}, {}, 0, Recorder(r)));
    Frames(5);
    VHPool::Abandon(view->gameObjectRef());
    EXPECT_GT(RunUntil(r, 60), 0);
    EXPECT_EQ(r.points, 20);
}

// Fire and beam earn 2500, normal and lightning 500. The landing point varies, so only the box it
// must fall in is checked.
TEST_F(BubbleViewTest, BonusBubblesFlyOutAndScoreByKind) {
    for (auto [t, points] : {std::pair{BT::Fire, 2500}, std::pair{BT::Beam, 2500}, std::pair{BT::Normal, 500},
                             std::pair{BT::Lightning, 500}}) {
        SCOPED_TRACE(ToInt(t));
        VHPool::Reset();
        PuzzleArea::Register();
        auto view = Make(4, t);
        Reported r;
        host->StartCoroutine(view->CoClearAnimation(3, 7, Recorder(r)));
        // 43 frames are 0.717 s, just past the end of the flight.
        Frames(43);  // the 0.7 s flight has ended
        const rt::Vec3 p = view->transform().localPosition();
        EXPECT_GE(p.x, -5);
        EXPECT_LE(p.x, 5);
        EXPECT_GE(p.y, 4);
        EXPECT_LE(p.y, 7);
        EXPECT_FLOAT_EQ(p.z, -7);
        const int frames = 43 + RunUntil(r);
        // The three parts add up to 1.2 s, or 72 frames.
        EXPECT_GE(frames, 72);  // 0.7 + 0.15 + 0.35 s
        EXPECT_LE(frames, 75);
        EXPECT_EQ(r.points, points);
        EXPECT_EQ(ScoreShown(), std::to_string(points));
        auto fx = LastProbe("MatchAnimation");
        ASSERT_TRUE(fx);
        EXPECT_EQ(fx->color, 4);
        EXPECT_FLOAT_EQ(view->sprite->color().a, 0);
        int sounding = 0;
        // The sound is one of six numbered ones, and the test accepts whichever was played.
        for (int i = 1; i <= 6; ++i) sounding += VHSoundHelper::IsPlaying("clear_bubbles" + std::to_string(i));
        EXPECT_GE(sounding, 1);
    }
}

// Three routines with the same 0.5 s wait run side by side. Ghost and morph change their data
// before the wait and their look after it, while the spike changes its kind only when the wait is
// over. The frame counts add up from one check to the next, so a changed number shifts all the
// later checks.
TEST_F(BubbleViewTest, ChangesOfGhostAndMorphComeAtOnceASpikesAfterItsWait) {
    auto ghost = Make(2, BT::GhostEnable);
    auto morph = Make(2, BT::Morph);
    auto spike = Make(0, BT::SpikeDisable);
    host->StartCoroutine(ghost->CoChangeGhostBubble(0.5f));
    host->StartCoroutine(morph->CoChangeMorphBubble(0.5f, 4));
    host->StartCoroutine(spike->CoChangeSpikeBubble(0.5f));
    EXPECT_EQ(ghost->kind(), BT::GhostDisable);
    EXPECT_EQ(morph->c(), 4);
    EXPECT_EQ(spike->kind(), BT::SpikeDisable);
    EXPECT_EQ(Shown(morph->bubbleIn), "bbl_blue");  // the picture changes later
    // The wait lasts 30 frames. 29 frames stop just short of its end, and the 2 that follow go
    // just past it.
    Frames(29);
    EXPECT_EQ(spike->kind(), BT::SpikeDisable);
    EXPECT_FLOAT_EQ(ghost->sprite->color().a, 1);
    Frames(2);
    EXPECT_EQ(spike->kind(), BT::SpikeEnable);
    auto hole = spike->blackhole->GetComponent<BlackholeHandler>();
    EXPECT_TRUE(hole->isActive);
    Frames(20);  // the 0.3 s fades and the morph's shrink have ended
    // The disabled ghost stays visible at an alpha of 120 / 255, about 0.47.
    EXPECT_NEAR(ghost->sprite->color().a, 120.f / 255.f, 1e-4f);
    EXPECT_FLOAT_EQ(spike->blackhole->FindChild("sprite")->GetComponent<rt::SpriteRenderer>()->color().a, 1);
    // The morph swaps its picture from colour 2 to colour 4 at its smallest size, then needs a few
    // more frames to grow back to 1.8.
    EXPECT_EQ(Shown(morph->bubbleIn), "bbl_pink");
    Frames(8);
    EXPECT_EQ(morph->bubbleIn->transform().localScale(), (rt::Vec3{1.8f, 1.8f, 1}));

    // Other kinds are left alone.
    auto plain = Make(1, BT::Normal);
    host->StartCoroutine(plain->CoChangeGhostBubble(0));
    host->StartCoroutine(plain->CoChangeSpikeBubble(0));
    Frames(2);
    EXPECT_EQ(plain->kind(), BT::Normal);
}

// A plain 2 turns into 0 when 2 and 0 are left, but stays 2 when nothing or only its own colour is
// left. 13 keeps both colours for an empty list or for {1}, and becomes a plain 3 for {3}.
TEST_F(BubbleViewTest, PaintDrawsOnlyFromColoursThatAreLeft) {
    struct Case {
        int32_t c;
        std::vector<int32_t> colors;
        std::set<int32_t> halves;  // the colours the bubble shows afterwards
    };
    for (const Case& k : {Case{2, {2}, {2}}, Case{2, {}, {2}}, Case{2, {2, 0}, {0}}, Case{13, {}, {1, 3}},
                          Case{13, {1}, {1, 3}}, Case{13, {3}, {3}}, Case{40, {0, 4, 2}, {}}}) {
        SCOPED_TRACE(k.c * 1000 + static_cast<int>(k.colors.size()));
        auto view = Make(k.c, BT::Normal);
        host->StartCoroutine(view->CoChangePaintBubble(0, k.colors));
        Frames(2);
        const int32_t c = view->c();
        // Above 9 the number holds two colours, one in the ones and one in the tens; up to 9 it is
        // a single colour.
        std::set<int32_t> halves = c > 9 ? std::set<int32_t>{c % 10, c / 10} : std::set<int32_t>{c};
        // An empty set stands for a result that is not fixed: 40 with three colours left can end
        // in more than one way. Only the general checks below apply to it.
        if (!k.halves.empty()) {
            EXPECT_EQ(halves, k.halves) << c;
        }
        if (c > 9) {
            EXPECT_NE(c % 10, c / 10);
            // 13 has its larger colour in the ones, so even when both colours are kept it has to
            // come out as 31: 31 % 10 = 1 is less than 31 / 10 = 3.
            EXPECT_LT(c % 10, c / 10);  // the smaller colour is the low one
            // The second picture shows the half for the larger colour, while the first shows the
            // full bubble of the smaller one.
            EXPECT_EQ(Shown(view->sprite2), std::string(plk::SpriteNames::BUBBLE_HALF[static_cast<size_t>(c / 10)]));
        }
        EXPECT_EQ(Shown(view->sprite), std::string(plk::SpriteNames::BUBBLE[static_cast<size_t>(c % 10)]));
        auto splash = LastProbe("PaintChange");
        ASSERT_TRUE(splash);
        // The splash hangs under the view itself, so it moves along with the bubble.
        EXPECT_TRUE(splash->gameObject().parent() == view->gameObjectRef());
        EXPECT_EQ(splash->calls, (std::vector<std::string>{"StartAnimation"}));
    }
}

// The colour number changes before any wait, while the picture keeps the old green until 0.2 s, or
// 12 frames, have passed. Between the two, c and the picture disagree.
TEST_F(BubbleViewTest, AWaterBalloonRecoloursAtOnceAndRestylesAfterItsWait) {
    auto view = Make(1, BT::Normal);
    host->StartCoroutine(view->CoChangeWaterballoonBubble(0.2f, 5));
    EXPECT_EQ(view->c(), 5);
    EXPECT_EQ(Shown(view->sprite), "bbl_green");
    Frames(14);
    EXPECT_EQ(Shown(view->sprite), "bbl_sky");
    EXPECT_EQ(view->matchedColor, 5);
    ASSERT_TRUE(LastProbe("PaintChange"));
}

// Each cloud waits for a delay of its own before its sway begins. The 80 frames cover the longest
// delay of 1.2 s, which is 72 frames.
TEST_F(BubbleViewTest, CloudsSwayAfterTheirOwnDelays) {
    auto a = Make(0, BT::Cloud), b = Make(0, BT::Cloud);
    std::map<int, int> started;  // view -> frame its sway began
    for (int i = 1; i <= 80; ++i) {
        Frames(1);
        for (auto& v : {a, b})
            if (!started.count(v->GetInstanceID()) && rt::Tweens::IsActive(rt::TweenId(v->CloudId())))
                started[v->GetInstanceID()] = i;
    }
    ASSERT_EQ(started.size(), 2u);
    for (auto [id, frame] : started) {
        EXPECT_GE(frame, 7);   // one frame, then at least 0.1 s
        EXPECT_LE(frame, 75);  // one frame, then at most 1.2 s
    }
    // With two entries in the map, the first and the last are the two clouds; they must not start
    // in step.
    EXPECT_NE(started.begin()->second, started.rbegin()->second);
    // One loop of 2.4 s: the picture leans between -5 and 5 degrees and squeezes to 1.6 high.
    float minAngle = 99, maxAngle = -99, minY = 99;
    // 150 frames are 2.5 s, enough for one whole loop of 144 frames from whatever point the sway
    // has reached.
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        float z = a->sprite->transform().localEulerAngles().z;
        // Euler angles are read back from 0 to 360, so a lean of -5 arrives as 355 and has to be
        // turned back before the minimum is taken.
        if (z > 180) z -= 360;
        minAngle = std::min(minAngle, z);
        maxAngle = std::max(maxAngle, z);
        minY = std::min(minY, a->sprite->transform().localScale().y);
    }
    EXPECT_NEAR(minAngle, -5, 0.2f);
    EXPECT_NEAR(maxAngle, 5, 0.2f);
    EXPECT_NEAR(minY, 1.6f, 0.02f);
    // Still active after more than a full loop, so the sway repeats until something stops it.
    EXPECT_TRUE(rt::Tweens::IsActive(rt::TweenId(a->CloudId())));
}

TEST_F(BubbleViewTest, ShooterBubblesGrowInAndShrinkAway) {
    auto view = Make(0, BT::Normal);
    int done = 0;
    host->StartCoroutine(view->CoAppearBubble([&done] { ++done; }, 0.8f));
    // The small start size is set before the first frame, so the bubble is never seen at its old
    // size.
    EXPECT_EQ(view->transform().localScale(), (rt::Vec3{0.1f, 0.1f, 0.1f}));
    Frames(19);
    EXPECT_EQ(done, 1);
    // The second argument scales the final size, here to 0.8 of a cell's width.
    EXPECT_NEAR(view->transform().localScale().x, Coordinate::sizeX * 0.8f, 1e-5f);
    host->StartCoroutine(view->CoDisappearBubble([&done] { ++done; }));
    Frames(19);
    EXPECT_EQ(done, 2);
    // Shrinking ends at 0.1, the size from which growing starts, and not at 0.
    EXPECT_NEAR(view->transform().localScale().x, 0.1f, 1e-5f);
    host->StartCoroutine(view->CoAppearBubble({}, 1));  // no action: nothing to call
    Frames(20);
}

// Both bounces are caught after 10 of their 60 frames. The pop completes its bounce and jumps to
// the end height of 1, while the fall drops the bounce and goes on from the height it has reached.
TEST_F(BubbleViewTest, TheBounceIsFinishedByAPopAndStoppedByAFall) {
    auto pop = Make(0, BT::Normal, {0, 0, 0});
    auto fall = Make(0, BT::Normal, {2, 0, 0});
    rt::Tweens::LocalMoveY(pop->transform(), 1, 1).SetId(rt::TweenId(pop->BounceId()));
    rt::Tweens::LocalMoveY(fall->transform(), 1, 1).SetId(rt::TweenId(fall->BounceId()));
    Frames(10);
    const float fallY = fall->transform().localPosition().y;
    host->StartCoroutine(pop->CoAnimationMatch(BT::Normal, 1, 0, false, 0, {}));
    host->StartCoroutine(fall->CoAnimationDrop(1, 0, {}, {0, -100, 0}, {}, 0, {}));
    // Checked without running a frame. Both routines start with a 1 s offset, so the bounce has to
    // be settled before that wait.
    EXPECT_FLOAT_EQ(pop->transform().localPosition().y, 1);
    EXPECT_FLOAT_EQ(fall->transform().localPosition().y, fallY);
    EXPECT_FALSE(rt::Tweens::IsActive(rt::TweenId(fall->BounceId())));
}

// With no effect or pop-up templates registered, the routines find nothing to show. They must
// still run to their end and report the same points, because the report must not depend on an
// effect being there.
TEST_F(BubbleViewTest, RoutinesOfAViewWithoutEffectTemplatesStillReport) {
    rt::Templates::Clear();
    VHPool::Reset();
    PuzzleArea::Register();  // the view and its companions, no effects or pop-ups
    // Sized once at the start: each recorder writes into its element later, so the vector must not
    // grow and move its elements while the routines run.
    std::vector<Reported> reports(8);
    auto a = Make(13, BT::Normal), b = Make(0, BT::Fire), c = Make(0, BT::Cloud), d = Make(2, BT::Wood),
         e = Make(0, BT::Chain), f = Make(0, BT::Plus), g = Make(0, BT::Beam), h = Make(0, BT::Ice);
    host->StartCoroutine(a->CoAnimationMatch(BT::Normal, 0, 1, true, 1, Recorder(reports[0])));
    host->StartCoroutine(b->CoAnimationSpecialMatch(0, {}, true, Recorder(reports[1])));
    host->StartCoroutine(c->CoAnimationCloud(0, {}, 1, true, Recorder(reports[2])));
    host->StartCoroutine(d->CoAnimationWood(0, {}, 1, true, Recorder(reports[3])));
    host->StartCoroutine(e->CoAnimationChain(0, {}, 1, true, Recorder(reports[4])));
    host->StartCoroutine(f->CoAnimationMatch(BT::Normal, 0, 1, true, 0, Recorder(reports[5])));
    host->StartCoroutine(g->CoClearAnimation(0, 0, Recorder(reports[6])));
    host->StartCoroutine(h->CoAnimationDrop(0, 0, {}, {0, 5, 0}, {}, 0, Recorder(reports[7])));
    // Runs on the same view as the first pop and has no report of its own; it only has to get by
    // without the splash template.
    host->StartCoroutine(a->CoChangePaintBubble(0, {0, 1}));
    // 120 frames are 2 s, well past the slowest routine here, the 1.2 s of the bonus bubble.
    Frames(120);
    for (const Reported& r : reports) EXPECT_GE(r.frame, 0);
    EXPECT_EQ(reports[0].points, 10);
    EXPECT_EQ(reports[6].points, 2500);
}

}  // namespace
}  // namespace plk::test
