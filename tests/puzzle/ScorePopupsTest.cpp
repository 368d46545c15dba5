// The score pop-ups: what each shows, the rise and fade (0.6 s, then back to the pool), the
// quest point (1 s in place), and a reused pop-up starting over from opaque white at half size.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "puzzle/EffectsFixture.h"
#include "puzzle/ScorePopups.h"

namespace {

using plk::test::EffectsTest;
using GO = rt::Ref<rt::GameObject>;

constexpr float kEps = 1e-3f;

// Hides the shared helper of the same name so that tests can leave out the tolerance. The
// qualified call is needed to reach the helper with three arguments.
void ExpectColor(rt::Color actual, rt::Color expected) { plk::test::ExpectColor(actual, expected, kEps); }
void ExpectVec(rt::Vec3 actual, rt::Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kEps);
    EXPECT_NEAR(actual.y, expected.y, kEps);
    EXPECT_NEAR(actual.z, expected.z, kEps);
}

constexpr rt::Color kRed{1, 41 / 255.0f, 32 / 255.0f, 1};
constexpr rt::Color kGreen{0, 1, 69 / 255.0f, 1};

// The text is a sign, a space and the magnitude, and zero counts as a gain. INT_MIN is there
// because its magnitude, 2147483648, does not fit in an int32_t, so negating the count in its own
// type would overflow.
TEST_F(EffectsTest, TheMovesChangeShowsItsSignAndMagnitudeInRedOrGreen) {
    struct Case {
        int32_t count;
        const char* text;
        rt::Color color;
    };
    const Case cases[] = {
        {-3, "- 3", kRed}, {0, "+ 0", kGreen}, {5, "+ 5", kGreen}, {-1, "- 1", kRed}, {INT_MIN, "- 2147483648", kRed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        auto pop = Take<RemainPlusMinusHandler>(RemainPlusMinusHandler::POOL_NAME);
        ASSERT_TRUE(pop && pop->text);
        pop->SetData(c.count);
        EXPECT_EQ(pop->text->text(), c.text);
        EXPECT_EQ(pop->shown, c.text);
        // The rise starts from the colour just set, not from white.
        ExpectColor(pop->text->color(), c.color);
        // Given back at once, without playing the rise out, so the next case does not have to wait
        // 0.6 s.
        VHPool::Abandon(pop->gameObjectRef());
        Frames(1);
    }
}

// Normal and Fire show that plus is the fallback for other kinds, not a match on Plus.
TEST_F(EffectsTest, ThePlusMinusSignIsTheMinusOnlyForAMinusBubble) {
    struct Case {
        BubbleType type;
        const char* sprite;
    };
    const Case cases[] = {{BubbleType::Minus, "bbl_minus_2"},
                          {BubbleType::Plus, "bbl_plus_2"},
                          {BubbleType::Normal, "bbl_plus_2"},
                          {BubbleType::Fire, "bbl_plus_2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sprite);
        auto pop = Take<PlusMinusHandler>(PlusMinusHandler::POOL_NAME);
        ASSERT_TRUE(pop && pop->sprite);
        pop->SetData(c.type);
        EXPECT_EQ(pop->sprite->spriteName(), c.sprite);
        ExpectColor(pop->sprite->color(), rt::Color::White());
        VHPool::Abandon(pop->gameObjectRef());
        Frames(1);
    }
}

// One row of the shared timeline test. The functions take the game object because the handlers
// have no common type here. towardCamera is how far z has to fall during the rise: 3 for the combo
// score, 0 for the others.
struct RiseCase {
    const char* name;
    std::function<void(const GO&)> show;
    std::function<rt::Color(const GO&)> color;
    float towardCamera;
};

// Tries the text handlers in turn and takes the last for granted, so the object must carry one of
// the three. PlusMinus colours a sprite and brings its own function.
rt::Color TextColor(const GO& go) {
    if (auto h = go->GetComponent<BubbleScoreHandler>()) return h->text->color();
    if (auto h = go->GetComponent<BubbleComboScoreHandler>()) return h->text->color();
    return go->GetComponent<RemainPlusMinusHandler>()->text->color();
}

// Runs the same 36-frame timeline for each kind, at 60 frames a second: swollen at frame 9,
// settled at 18, halfway through rise and fade at 27, given back at 36.
TEST_F(EffectsTest, EveryPopUpSwellsSettlesRisesAndFadesThenGoesBackAfterSixTenthsOfASecond) {
    const RiseCase cases[] = {
        {"BubbleScore", [](const GO& go) { go->GetComponent<BubbleScoreHandler>()->SetData("120"); }, TextColor, 0},
        {"BubbleComboScore",
         [](const GO& go) { go->GetComponent<BubbleComboScoreHandler>()->SetData("3,000\nGreat!"); }, TextColor, 3},
        {"RemainPlusMinus", [](const GO& go) { go->GetComponent<RemainPlusMinusHandler>()->SetData(2); }, TextColor, 0},
        {"PlusMinus", [](const GO& go) { go->GetComponent<PlusMinusHandler>()->SetData(BubbleType::Plus); },
         [](const GO& go) { return go->GetComponent<PlusMinusHandler>()->sprite->color(); }, 0},
    };
    const rt::Vec3 start{1, 2, -50};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GO parent = rt::GameObject::Create("board-parent");
        // The parent is placed off the origin so that a mix-up of local and world positions would
        // show in the checks below.
        parent->transform().SetPosition({0.5f, -1, 0});
        GO go = VHPool::GetItem(c.name, parent);
        ASSERT_TRUE(go);
        // The place is set before the pop-up is shown, and the end of the rise is measured from
        // it.
        go->transform().SetPosition(start);
        c.show(go);
        ExpectVec(go->transform().localScale(), {0.5f, 0.5f, 0.5f});

        Frames(9);  // 0.15 s: the swell has reached 1.2
        ExpectVec(go->transform().localScale(), {1.2f, 1.2f, 1.2f});
        Frames(9);  // 0.3 s: settled, not moved, still opaque
        ExpectVec(go->transform().localScale(), {1, 1, 1});
        ExpectVec(go->transform().position(), start);
        EXPECT_NEAR(c.color(go).a, 1, kEps);
        Frames(9);  // halfway up
        // Loose bounds on purpose: they show that rise and fade are both under way at 0.45 s
        // without fixing the easing.
        EXPECT_GT(go->transform().position().y, start.y + 0.1f);
        EXPECT_LT(c.color(go).a, 0.9f);
        EXPECT_TRUE(VHPool::IsOccupied(go));

        // 27 frames have run, so 9 more make 36, which is 0.6 s.
        EXPECT_EQ(FramesUntilGivenBack(go, 30), 9);
        // The rise is 0.5 up. For the combo score z also goes from -50 to -53.
        ExpectVec(go->transform().position(), {start.x, start.y + 0.5f, start.z - c.towardCamera});
        // The fade ends at transparent white whatever the starting colour, so the green "+ 2"
        // loses its tint as well.
        ExpectColor(c.color(go), {1, 1, 1, 0});
        EXPECT_FALSE(go->activeSelf());
        rt::Destroy(parent);
        Frames(1);
    }
}

TEST_F(EffectsTest, AMovesLossWhitensWhileItFades) {
    auto pop = Take<RemainPlusMinusHandler>(RemainPlusMinusHandler::POOL_NAME);
    pop->SetData(-2);
    // 27 frames is 0.45 s, halfway through the fade. Green began at 41 / 255, about 0.16, and must
    // have passed 0.26 on its way to 1. Red is 1 at both ends and so must not move.
    Frames(27);
    const rt::Color mid = pop->text->color();
    EXPECT_GT(mid.g, 41 / 255.0f + 0.1f);
    EXPECT_NEAR(mid.r, 1, kEps);
}

TEST_F(EffectsTest, APopUpTakenAgainAfterItsFadeStartsOpaqueAtHalfSizeWithTheNewText) {
    auto pop = Take<BubbleScoreHandler>(BubbleScoreHandler::POOL_NAME);
    pop->SetData("10");
    // 40 frames is a little more than the 36 the sequence takes, so the pop-up is back in the
    // pool.
    Frames(40);
    ASSERT_FALSE(VHPool::IsOccupied(pop->gameObjectRef()));
    auto again = Take<BubbleScoreHandler>(BubbleScoreHandler::POOL_NAME);
    ASSERT_TRUE(again == pop);
    // The count stays at one: the second Take reused the object and did not create another.
    EXPECT_EQ(VHPool::Count(BubbleScoreHandler::POOL_NAME), 1u);
    again->SetData("20");
    EXPECT_EQ(again->text->text(), "20");
    ExpectColor(again->text->color(), rt::Color::White());
    ExpectVec(again->transform().localScale(), {0.5f, 0.5f, 0.5f});
    Frames(1);
    // After one frame the text must still be opaque. A fade left over from the first use would
    // already be pulling the alpha down.
    EXPECT_GT(again->text->color().a, 0.99f);
}

TEST_F(EffectsTest, SettingAPopUpAgainMidWayRestartsItsSequenceAndItsReturn) {
    auto pop = Take<BubbleScoreHandler>(BubbleScoreHandler::POOL_NAME);
    pop->transform().SetPosition({0, 0, 0});
    pop->SetData("10");
    Frames(20);
    // Set again at frame 20 of 36. A return left from the first sequence would come after 16
    // frames; the expected 36 shows that the whole sequence started over.
    pop->SetData("30");
    ExpectVec(pop->transform().localScale(), {0.5f, 0.5f, 0.5f});
    // The first sequence would have ended 16 frames from now.
    EXPECT_EQ(FramesUntilGivenBack(pop->gameObjectRef(), 60), 36);
}

TEST_F(EffectsTest, AQuestPointShowsItsNumberLargeInItsColourFadesInPlaceAndIsBackAfterASecond) {
    auto pop = Take<BubbleScoreHandler>(BubbleScoreHandler::POOL_NAME);
    pop->transform().SetPosition({2, 3, -55});
    const rt::Color banner{0.2f, 0.6f, 1.0f, 1};
    pop->ShowQuestPoint(5, "+{0}", banner);
    EXPECT_EQ(pop->text->text(), "+5");
    ExpectColor(pop->text->color(), banner);
    ExpectVec(pop->transform().localScale(), {1.2f, 1.2f, 1.2f});
    // 30 frames is half of the one second. Only the alpha has moved by now, while colour, place
    // and size are as they were set.
    Frames(30);
    const rt::Color mid = pop->text->color();
    EXPECT_NEAR(mid.r, banner.r, kEps);
    EXPECT_NEAR(mid.g, banner.g, kEps);
    EXPECT_NEAR(mid.b, banner.b, kEps);
    EXPECT_GT(mid.a, 0.1f);
    EXPECT_LT(mid.a, 0.9f);
    ExpectVec(pop->transform().position(), {2, 3, -55});
    ExpectVec(pop->transform().localScale(), {1.2f, 1.2f, 1.2f});
    EXPECT_EQ(FramesUntilGivenBack(pop->gameObjectRef(), 60), 30);
    EXPECT_NEAR(pop->text->color().a, 0, kEps);

    // The same object as a score text starts from the rise's start state.
    Frames(1);
    auto again = Take<BubbleScoreHandler>(BubbleScoreHandler::POOL_NAME);
    ASSERT_TRUE(again == pop);
    // The quest point left this object transparent and at 1.2 size, so SetData has to restore both
    // colour and scale itself.
    again->SetData("40");
    ExpectColor(again->text->color(), rt::Color::White());
    ExpectVec(again->transform().localScale(), {0.5f, 0.5f, 0.5f});
}

TEST_F(EffectsTest, AQuestPointFormatFillsEveryPlaceholder) {
    auto pop = Take<BubbleScoreHandler>(BubbleScoreHandler::POOL_NAME);
    pop->ShowQuestPoint(12, "{0}/{0}", rt::Color::White());
    EXPECT_EQ(pop->text->text(), "12/12");
    // Without a placeholder the format is shown as it is and the number is dropped. The second
    // call also replaces the first while that one is still running.
    pop->ShowQuestPoint(3, "no number", rt::Color::White());
    EXPECT_EQ(pop->text->text(), "no number");
}

TEST_F(EffectsTest, APopUpDestroyedMidWayEndsQuietly) {
    auto pop = Take<BubbleComboScoreHandler>(BubbleComboScoreHandler::POOL_NAME);
    pop->SetData("1,000");
    Frames(10);
    // Clears the pool at frame 10 of 36 with the sequence still running. The 40 frames after it
    // cover the remaining 26, so a leftover tween or return would have had its turn.
    VHPool::ClearPool();
    Frames(40);  // nothing runs on (the sanitisers would see it)
    // The reference tests false once its object has been destroyed, even though the test still
    // holds it.
    EXPECT_FALSE(pop);
}

}  // namespace
