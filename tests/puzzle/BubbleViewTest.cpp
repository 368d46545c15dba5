// The bubble view's look by kind and colour, its companions and its return to the pool.
#include <gtest/gtest.h>

#include "BubbleViewFixture.h"
#include "puzzle/EffectViews.h"
#include "runtime/render/Animator.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/tween/Tween.h"

namespace plk::test {
namespace {

using BT = BubbleType;
// Alpha 120 of 255, about 0.47, expected of the switched-off kinds: GhostDisable on the view's own
// sprite, SpikeDisable on the picture inside its hole child.
constexpr float kSeeThrough = 120.f / 255.f;

// One row of the table: t and c go in, the rest is what the bound view must show. The
// constructor's defaults let a row stop after inner when the view is opaque, has no extra child
// and keeps its main layer at z 0.
struct Look {
    Look(BT t_, int32_t c_, std::string main_, std::string half_, std::string inner_, float alpha_ = 1,
         std::string extra_ = {}, float mainZ_ = 0)
        : t(t_),
          c(c_),
          main(std::move(main_)),
          half(std::move(half_)),
          inner(std::move(inner_)),
          alpha(alpha_),
          extra(std::move(extra_)),
          mainZ(mainZ_) {}
    BT t;
    int32_t c;
    std::string main, half, inner;  // see Shown
    float alpha;
    std::string extra;  // the pool name of the extra child, "" for none
    float mainZ;
};

// gtest uses this to print the parameter of a failing row, so the row can be found by its kind and
// colour. It has to stay in the namespace of Look to be found.
std::ostream& operator<<(std::ostream& os, const Look& l) { return os << "t=" << ToInt(l.t) << " c=" << l.c; }

class BubbleLookTest : public BubbleViewTest, public ::testing::WithParamInterface<Look> {};

TEST_P(BubbleLookTest, ShowsTheKindsPicturesAndChildren) {
    const Look& want = GetParam();
    // Make takes the colour first and the kind second, the reverse of the order in Look.
    auto view = Make(want.c, want.t);
    EXPECT_EQ(Shown(view->sprite), want.main);
    EXPECT_EQ(Shown(view->sprite2), want.half);
    EXPECT_EQ(Shown(view->bubbleIn), want.inner);
    EXPECT_FLOAT_EQ(view->sprite->color().a, want.alpha);
    EXPECT_FLOAT_EQ(view->sprite->transform().localPosition().z, want.mainZ);
    // An empty name asserts that no child was taken at all, so a kind that starts to take a
    // companion fails here until its row names it.
    if (want.extra.empty()) {
        EXPECT_FALSE(view->etc);
    } else {
        ASSERT_TRUE(view->etc);
        EXPECT_EQ(view->etc->name(), want.extra);
        EXPECT_TRUE(view->etc->parent() == view->gameObjectRef());
    }
    EXPECT_EQ(view->state, BubbleState::Stay);
    // A colour below 10 matches as itself and a two-digit one gives -1: 2 stays 2, 42 becomes -1.
    // This holds even where the colour has no picture, as with 7 and 8.
    EXPECT_EQ(view->matchedColor, want.c < 10 ? want.c : -1);
    EXPECT_EQ(view->GetPopScore(), BubbleScore::MatchScore(ToInt(want.t)));
    EXPECT_EQ(view->GetDropScore(), BubbleScore::DropScore(ToInt(want.t)));
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, BubbleLookTest,
    ::testing::Values(
        Look{BT::Normal, 2, "bbl_blue", "-", "-"}, Look{BT::Normal, 42, "bbl_blue", "half_pink_ball", "-"},
        Look{BT::Normal, 50, "bbl_red", "hlaf_sky_ball", "-"}, Look{BT::Normal, 35, "bbl_sky", "half_orange_ball", "-"},
        Look{BT::Normal, 99, "", "-", "-"}, Look{BT::Normal, 7, "", "-", "-"},  // no colour: no picture, no stray read
        Look{BT::Normal, 71, "bbl_green", "", "-"}, Look{BT::Metal, 0, "bbl_metal", "-", "-"},
        Look{BT::Ice, 3, "bbl_ice", "-", "-"}, Look{BT::Waterballoon, 0, "bbl_waterballoon", "-", "-"},
        Look{BT::Carrot, 0, "", "-", "-"}, Look{BT::Baby, 1, "", "-", "-"},
        Look{BT::Spike, 0, "-", "-", "-", 1, "BlackHole"}, Look{BT::SpikeEnable, 0, "-", "-", "-", 1, "BlackHole"},
        Look{BT::SpikeDisable, 0, "-", "-", "-", 1, "BlackHole"}, Look{BT::Morph, 1, "bbl_morph", "-", "bbl_green"},
        Look{BT::Plus, 3, "bbl_plus", "-", "bbl_orange"}, Look{BT::Minus, 0, "bbl_minus", "-", "bbl_red"},
        Look{BT::Paint, 4, "", "-", "bbl_pink"}, Look{BT::Morph, 8, "bbl_morph", "-", ""},
        Look{BT::Lightning, 0, "bbl_lightning", "-", "-", 1, "ReadyShock"},
        Look{BT::Fire, 0, "bbl_bomb", "-", "-", 1, "ReadyBomb"},
        Look{BT::Rainbow, 0, "bbl_rainbow", "-", "-", 1, "ReadyRainbow", -0.1f},
        Look{BT::Magic, 0, "bbl_magic", "-", "-", 1, "MagicIdle"},
        Look{BT::Cloud, 0, "bbl_cloud", "-", "-", 1, "", -0.1f}, Look{BT::Wood, 0, "bbl_wood_03", "-", "-"},
        Look{BT::Wood, 1, "bbl_wood_02", "-", "-"}, Look{BT::Wood, 2, "bbl_wood_01", "-", "-"},
        Look{BT::Wood, 3, "", "-", "-"}, Look{BT::Duo, 99, "bbl_pink", "half_orange_ball", "-"},
        Look{BT::Duo, 12, "-", "-", "-"}, Look{BT::Beam, 0, "bbl_beamshot", "-", "-"},
        Look{BT::Chain, 5, "bbl_chain", "-", "bbl_sky", 1, "", -0.1f},
        Look{BT::GhostEnable, 0, "bbl_ghost_red", "-", "-"},
        Look{BT::GhostDisable, 5, "bbl_ghost_sky", "-", "-", kSeeThrough}, Look{BT::GhostEnable, 99, "ghost", "-", "-"},
        Look{BT::GhostDisable, 6, "", "-", "-", kSeeThrough}));

TEST_F(BubbleViewTest, SpikesShowTheirPictureThroughTheHoleChild) {
    struct Case {
        BT t;
        std::string picture;
        bool active;
        float alpha;
    };
    for (const Case& k : {Case{BT::Spike, "bbl_spike", true, 1}, Case{BT::SpikeEnable, "bbl_switchspike", true, 1},
                          Case{BT::SpikeDisable, "bbl_switchspike", false, kSeeThrough}}) {
        SCOPED_TRACE(ToInt(k.t));
        auto view = Make(0, k.t);
        ASSERT_TRUE(view->blackhole);
        // Both fields point at one object, so it must go back to the pool once, not once for each
        // field.
        EXPECT_TRUE(view->blackhole == view->etc);
        // Larger z lies farther from the camera, so the hole is drawn behind the view's own
        // layers.
        EXPECT_FLOAT_EQ(view->blackhole->transform().localPosition().z, 0.1f);
        auto hole = view->blackhole->GetComponent<BlackholeHandler>();
        ASSERT_TRUE(hole);
        EXPECT_EQ(hole->isActive, k.active);
        auto picture = view->blackhole->FindChild("sprite")->GetComponent<rt::SpriteRenderer>();
        EXPECT_EQ(picture->spriteName(), k.picture);
        EXPECT_FLOAT_EQ(picture->color().a, k.alpha);
        EXPECT_EQ(view->blackhole->FindChild("effect")->activeSelf(), k.active);
    }
}

// ReadyBomb, IceShine and Tail are pooled objects of their own, so the view has to return each of
// them on a restyle and again when it is given back itself. One that is missed stays in use and
// shows up in the counts.
TEST_F(BubbleViewTest, ARestyleGivesEveryChildBackBeforeTakingNew) {
    auto view = Make(0, BT::Fire);
    ASSERT_EQ(Using("ReadyBomb").size(), 1u);
    view->SetIceShine();
    view->StartTail();
    view->SetData(view->data);  // the same record again: one child of each, not two
    EXPECT_EQ(Using("ReadyBomb").size(), 1u);
    // The record is shared with the view, so changing its kind in place has no effect on the look
    // until SetData is called again.
    view->data->t = ToInt(BT::Normal);
    view->SetData(view->data);
    EXPECT_TRUE(Using("ReadyBomb").empty());
    EXPECT_TRUE(Using("IceShine").empty());
    EXPECT_TRUE(Using("Tail").empty());
    EXPECT_FALSE(view->etc);
    EXPECT_EQ(Shown(view->sprite), "bbl_red");

    // Given back, a view gives back what it holds.
    auto fire = Make(0, BT::Fire);
    fire->SetIceShine();
    fire->StartTail();
    VHPool::Abandon(fire->gameObjectRef());
    EXPECT_TRUE(Using("ReadyBomb").empty());
    EXPECT_TRUE(Using("IceShine").empty());
    EXPECT_TRUE(Using("Tail").empty());
}

// GetAnimator passes the beam child to the caller and empties the view's own field. From then on
// neither of the view's clean-up paths, a restyle or its return to the pool, may release the child
// or change what it plays.
TEST_F(BubbleViewTest, TheBeamChildIsHandedOverAndNoLongerTouched) {
    auto view = Make(0, BT::Beam);
    ASSERT_TRUE(view->animator);
    EXPECT_EQ(view->animator->currentState(), "idle");
    EXPECT_FLOAT_EQ(view->animator->transform().localPosition().z, -0.1f);
    rt::Ref<rt::Animator> shot = view->GetAnimator();
    ASSERT_TRUE(shot);
    EXPECT_FALSE(view->animator);
    // Leaving "idle" makes any later reset by the view visible in the last check.
    shot->Play("play");
    view->data->t = ToInt(BT::Normal);
    view->SetData(view->data);
    VHPool::Abandon(view->gameObjectRef());
    EXPECT_TRUE(VHPool::IsOccupied(shot->gameObjectRef()));
    EXPECT_EQ(shot->currentState(), "play");
}

// The state given to SetData is a one-time request: it picks the hit effect to play, and the view
// is back at Stay when the call returns.
TEST_F(BubbleViewTest, BindStateSelectsTheHitEffectAndLeavesTheViewResting) {
    auto view = Make(2, BT::Wood);
    view->SetData(view->data, BubbleState::Wood);
    auto wood = LastProbe("WoodCrash");
    ASSERT_TRUE(wood);
    EXPECT_EQ(wood->calls, (std::vector<std::string>{"Play"}));
    EXPECT_FLOAT_EQ(wood->transform().position().z, -5);
    // This has to be checked before the Ice bind below, which starts that sound.
    EXPECT_FALSE(VHSoundHelper::IsPlaying("bubble_ice"));
    EXPECT_EQ(view->state, BubbleState::Stay);

    view->SetData(view->data, BubbleState::Ice);
    auto ice = LastProbe("IceCracker");
    ASSERT_TRUE(ice);
    EXPECT_EQ(ice->calls, (std::vector<std::string>{"Play"}));
    EXPECT_TRUE(VHSoundHelper::IsPlaying("bubble_ice"));
    EXPECT_EQ(view->state, BubbleState::Stay);

    // Fire asks for neither effect. The total of 2 is the one crash and the one cracker from
    // before, still in use because no frame has run since.
    view->SetData(view->data, BubbleState::Fire);
    EXPECT_EQ(Using("WoodCrash").size() + Using("IceCracker").size(), 2u);
}

TEST_F(BubbleViewTest, TheIceShineIsTakenOnceInFrontOfTheView) {
    auto view = Make(0, BT::Ice, {1, 2, 0});
    view->SetIceShine();
    view->SetIceShine();
    ASSERT_EQ(Using("IceShine").size(), 1u);
    // These are world positions: the shine takes the view's x of 1 but sits at z -5, nearer the
    // camera than the view at z 0.
    EXPECT_FLOAT_EQ(view->iceShine->transform().position().z, -5);
    EXPECT_FLOAT_EQ(view->iceShine->transform().position().x, 1);
}

TEST_F(BubbleViewTest, StartTailKeepsOneTrailAndRestartsIt) {
    auto view = Make(0, BT::Normal);
    view->StartTail();
    ASSERT_TRUE(view->HasTail());
    auto trail = view->tailParticle->GetComponent<rt::TrailRenderer>();
    ASSERT_TRUE(trail);
    EXPECT_EQ(view->tailParticle->transform().localScale(), (rt::Vec3{1.8f, 1.8f, 1}));
    EXPECT_FLOAT_EQ(view->tailParticle->transform().localPosition().z, 0.1f);
    // A trail gathers points only while its object moves over several frames, so the view is moved
    // one unit per frame. Without that, the later drop to 0 points would prove nothing.
    for (int i = 0; i < 5; ++i) {
        view->transform().SetLocalPosition({0, static_cast<float>(i), 0});
        Frames(1);
    }
    EXPECT_GT(trail->positionCount(), 1);
    view->StartTail();
    EXPECT_EQ(trail->positionCount(), 0);
    EXPECT_EQ(Using("Tail").size(), 1u);

    // A view that already has a trail keeps it as it is.
    view->StartShooterComboTail();
    // Forty frames are more than the 31 the combo tail needs to reach its own size of 2.5, so an
    // unchanged 1.8 shows that the call left the running trail alone.
    Frames(40);
    EXPECT_EQ(view->tailParticle->transform().localScale(), (rt::Vec3{1.8f, 1.8f, 1}));
    view->StopTail();
    EXPECT_FALSE(view->HasTail());
    EXPECT_TRUE(Using("Tail").empty());

    view->StartShooterComboTail();
    Frames(31);
    EXPECT_EQ(view->tailParticle->transform().localScale(), (rt::Vec3{2.5f, 2.5f, 2.5f}));
}

TEST_F(BubbleViewTest, GivingTheViewBackCompletesItsTweensAndEndsTheSway) {
    auto view = Make(0, BT::Cloud);
    Frames(80);  // past the longest start delay
    // Kept so that the same tween can be looked up after the view has been returned and bound
    // again.
    const std::string cloudId = view->CloudId();
    ASSERT_TRUE(rt::Tweens::IsActive(rt::TweenId(cloudId)));
    host->StartCoroutine(view->CoDisappearBubble([] {}));
    Frames(5);
    VHPool::Abandon(view->gameObjectRef());
    EXPECT_FALSE(rt::Tweens::IsActive(rt::TweenId(cloudId)));
    EXPECT_EQ(view->transform().localScale(), (rt::Vec3{0.1f, 0.1f, 0.1f}));  // jumped to its end
    EXPECT_FALSE(view->etc);

    // The same object bound as a plain bubble does not sway.
    Frames(2);
    auto again = VHPool::GetItem<BubbleHandler>(BubbleHandler::POOL_NAME, board);
    ASSERT_TRUE(again == view);
    again->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 1, 0}));
    // Longer than the 80 frames that covered the longest start delay above, so a sway left waiting
    // from the cloud binding would have begun by now.
    Frames(90);
    EXPECT_FALSE(rt::Tweens::IsActive(rt::TweenId(cloudId)));
    EXPECT_EQ(again->sprite->transform().localEulerAngles(), (rt::Vec3{0, 0, 0}));
}

TEST_F(BubbleViewTest, ViewsWithoutArtOrCompanionsStillBindAndStyle) {
    rt::Resources::SetRoots({});
    rt::Templates::Clear();
    // The pool is emptied too, or it could hand out bubbles already built from the full template.
    VHPool::Reset();
    rt::Templates::Register("bubble", [] {
        // Only the view: no layers, body or companions.
        auto go = rt::GameObject::Create("Bubble");
        go->AddComponent<BubbleHandler>();
        return go;
    });
    // The kinds are chosen for what they would normally take: a ready effect, the hole, the beam's
    // animator, the sway. Colour 13 asks for a half picture as well, and BubbleState::Ice for a
    // hit effect.
    for (BT t : {BT::Normal, BT::Fire, BT::Spike, BT::Beam, BT::Cloud, BT::Ice}) {
        auto view = VHPool::GetItem<BubbleHandler>(BubbleHandler::POOL_NAME, board);
        view->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 13, ToInt(t)}), BubbleState::Ice);
        view->SetIceShine();
        view->StartTail();
        EXPECT_FALSE(view->etc);
        EXPECT_FALSE(view->HasTail());
        VHPool::Abandon(view->gameObjectRef());
    }
    // Lets anything delayed run out after its view has gone back to the pool.
    Frames(90);
}

TEST_F(BubbleViewTest, TheDrawnFrameHoldsTheLayersThatAreOnWithAPicture) {
    auto cam = rt::GameObject::Create("cam");
    cam->transform().SetPosition({0, 0, -100});
    cam->AddComponent<rt::Camera>();
    auto duo = Make(42, BT::Normal, {-2, 0, 0});
    auto blank = Make(99, BT::Normal, {0, 0, 0});
    auto ghost = Make(3, BT::GhostDisable, {2, 0, 0});
    Frames(1);
    rt::DrawList list;
    rt::BuildDrawList(list);
    const auto drawn = [&list](const rt::Ref<rt::SpriteRenderer>& layer) {
        return list.ItemsOf(layer->gameObject().GetInstanceID()).size();
    };
    EXPECT_EQ(drawn(duo->sprite), 1u);
    EXPECT_EQ(drawn(duo->sprite2), 1u);
    EXPECT_EQ(drawn(duo->bubbleIn), 0u);
    EXPECT_EQ(drawn(blank->sprite), 0u);  // on, but with no picture
    // An assertion rather than an expectation, because front() below needs at least one item.
    ASSERT_EQ(drawn(ghost->sprite), 1u);
    const rt::DrawItem* item = list.ItemsOf(ghost->sprite->gameObject().GetInstanceID()).front();
    EXPECT_NEAR(list.vertices[item->firstVertex].color.a, kSeeThrough, 1e-4f);
    // One board cell wide: 128 pixels at 230.4 a unit, times 1.8.
    const rt::Rect box = list.BoxOf(*list.ItemsOf(duo->sprite->gameObject().GetInstanceID()).front());
    const rt::Rect ghostBox = list.BoxOf(*item);
    // The views stand at x -2 and 2. Measuring the gap in box widths keeps the check independent
    // of the units the draw list uses.
    EXPECT_NEAR(ghostBox.x - box.x, 4 * box.width, box.width * 0.01f);  // 4 units apart
}

}  // namespace
}  // namespace plk::test
