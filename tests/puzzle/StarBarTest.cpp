// The star bar: where the marks sit, how far the bar fills and how many stars a score earns, the
// star flight (once per mark and level), and a level restart landing a flight at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/VHSound.h"
#include "audio/VHSoundHelper.h"
#include "puzzle/BubbleProgress.h"
#include "puzzle/EffectsFixture.h"
#include "puzzle/ScoreInfo.h"
#include "runtime/canvas/Canvas.h"
#include "runtime/canvas/Image.h"
#include "runtime/canvas/RectTransform.h"
#include "ui/RecordingAudio.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using GO = rt::Ref<rt::GameObject>;

// Drives a star bar built in code and checks its marks, its fill and its star flights. Init takes
// the star scores, places the marks and ends flights still under way. SetProgress then reads the
// score from a ScoreInfo, writes the stars earned back into it and starts a flight for each newly
// reached mark through AnimationStar. The bar remembers which marks have had their flight until
// the next Init, so the order of calls decides what is seen. Sounds go to a recording backend,
// whose list of played clips shows which flights started and landed.
constexpr float kEps = 1e-3f;

// The anchored position is relative to the parent, so a mark's x counts from the middle of the
// bar. The new object hangs under the parent and goes away with it, which lets Build discard a
// whole setup by destroying the canvas.
rt::Ref<rt::Image> AddImage(const GO& parent, const std::string& name, rt::Vec2 size, rt::Vec2 at) {
    GO go = rt::GameObject::Create(name, parent);
    auto rect = rt::RectTransform::Of(*go);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(at);
    return go->AddComponent<rt::Image>();
}

class StarBarTest : public plk::test::EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // The sound classes keep state outside the fixture, so they are reset before and after a
        // test. The recorder is installed after this reset, and the audio pointer must not be used
        // once TearDown has uninstalled it.
        VHSound::Reset();
        VHSoundHelper::Reset();
        audio = &plk::test::RecordingAudio::Install();
        Build(3, 3);
    }
    void TearDown() override {
        plk::test::RecordingAudio::Uninstall();
        VHSound::Reset();
        VHSoundHelper::Reset();
        EffectsTest::TearDown();
    }

    // A world-space canvas with a 400-wide bar, `marks` marks on it and `effects` star effects
    // waiting at the lower left.
    void Build(int marks, int effects) {
        // Build may run again within a test. The old tree is destroyed at once so that none of its
        // marks or effects outlive the switch.
        if (canvas) rt::DestroyImmediate(canvas);
        canvas = rt::GameObject::Create("Canvas");
        rt::RectTransform::Of(*canvas)->SetSizeDelta({720, 1280});
        canvas->AddComponent<rt::Canvas>()->SetRenderMode(rt::RenderMode::WorldSpace);
        auto barImage = AddImage(canvas, "bar", {400, 30}, {0, 500});
        // The image has to be of the filled type for its fill amount to show as the length of the
        // bar.
        barImage->SetImageType(rt::Image::Type::Filled);
        barImage->SetFillMethod(rt::Image::FillMethod::Horizontal);
        bar = canvas->AddComponent<BubbleProgress>();
        bar->scoreProgress = barImage;
        bar->stars.clear();
        bar->starEffects.clear();
        for (int i = 0; i < marks; ++i)
            bar->stars.push_back(AddImage(barImage->gameObjectRef(), "star" + std::to_string(i), {40, 40}, {0, 12}));
        for (int i = 0; i < effects; ++i) {
            // Effects are children of the canvas and marks are children of the bar, so their
            // anchored positions cannot be compared. The flight tests compare world positions
            // instead.
            auto fx = AddImage(canvas, "fx" + std::to_string(i), {60, 60}, {-300, -400});
            fx->gameObject().SetActive(false);
            bar->starEffects.push_back(fx);
        }
    }

    std::vector<std::string> Stars() const {
        std::vector<std::string> out;
        for (const auto& c : audio->played)
            if (c.rfind("play_star", 0) == 0) out.push_back(c);
        return out;
    }
    int Count(const std::string& clip) const {
        return static_cast<int>(std::count(audio->played.begin(), audio->played.end(), clip));
    }
    float MarkX(int i) const {
        return rt::RectTransform::Of(bar->stars[static_cast<size_t>(i)]->gameObject())->anchoredPosition().x;
    }
    bool EffectOn(int i) const { return bar->starEffects[static_cast<size_t>(i)]->gameObject().activeSelf(); }

    GO canvas;
    rt::Ref<BubbleProgress> bar;
    plk::test::RecordingAudio* audio = nullptr;
};

TEST_F(StarBarTest, MarksSitAtTheirShareOfTheLastStarScoreFromTheBarsLeftEnd) {
    struct Case {
        std::vector<int32_t> scores;
        float x0, x1, x2;
    };
    // A mark's x is score / last score * 400 - 200. For 1000 of 4000 that is 100 - 200 = -100, and
    // the last mark always falls on the right end at 200.
    const Case cases[] = {
        {{1000, 2000, 4000}, -100, 0, 200},
        {{3000, 3000, 3000}, 200, 200, 200},
        {{0, 0, 0}, -200, -200, -200},                // no last score: all at the left end
        {{500, 1500}, -200 + 400 / 3.0f, 200, -200},  // a third mark without a score keeps its place
    };
    // The rows depend on their order: the last one expects its third mark at -200 because the row
    // of zeros before it left the mark there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scores.front());
        bar->Init(c.scores);
        EXPECT_FLOAT_EQ(bar->bound, 400);
        EXPECT_NEAR(MarkX(0), c.x0, kEps);
        EXPECT_NEAR(MarkX(1), c.x1, kEps);
        EXPECT_NEAR(MarkX(2), c.x2, kEps);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rt::RectTransform::Of(bar->stars[static_cast<size_t>(i)]->gameObject())->anchoredPosition().y,
                        12, kEps);
    }
}

TEST_F(StarBarTest, AScoreFillsTheBarAndEarnsTheStarsOfTheMarksItReached) {
    struct Case {
        int32_t score;
        float fill;
        int32_t star;
        std::vector<std::string> flights;
    };
    // The fill is the score over the last star score, capped at 1: 999 / 4000 = 0.24975. The
    // scores just below and exactly on a mark show that a mark counts as reached when the score
    // equals it.
    const Case cases[] = {
        {0, 0, 0, {}},
        {999, 0.24975f, 0, {}},
        {1000, 0.25f, 1, {"play_star1"}},
        {1999, 0.49975f, 1, {"play_star1"}},
        {2000, 0.5f, 2, {"play_star1", "play_star2"}},
        {2500, 0.625f, 2, {"play_star1", "play_star2"}},
        {3999, 0.99975f, 2, {"play_star1", "play_star2"}},
        {4000, 1, 3, {"play_star1", "play_star2", "play_star3"}},
        {9000, 1, 3, {"play_star1", "play_star2", "play_star3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        bar->Init({1000, 2000, 4000});
        audio->played.clear();
        // A fresh ScoreInfo for each row, because a score below the first mark does not write the
        // star count and an old value would survive.
        ScoreInfo info;
        info.score = c.score;
        bar->SetProgress(info);
        EXPECT_NEAR(bar->scoreProgress->fillAmount(), c.fill, 1e-5f);
        EXPECT_EQ(info.star, c.star);
        EXPECT_EQ(Stars(), c.flights);
        // The effects are switched on within SetProgress itself, so no frame has to pass. One
        // large score starts several flights in the same call.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(EffectOn(i), i < c.star) << i;
    }
}

TEST_F(StarBarTest, EachMarksStarFliesOncePerLevelAsTheScoreRises) {
    bar->Init({1000, 2000, 4000});
    ScoreInfo info;
    std::vector<int32_t> stars;
    // 2600 and 5000 reach no new mark, so they must start no second flight.
    for (int32_t score : {500, 1500, 2500, 2600, 4500, 5000}) {
        info.score = score;
        bar->SetProgress(info);
        stars.push_back(info.star);
        // 70 frames are 1.17 s, longer than the one second a flight takes.
        Frames(70);  // each flight lands before the next score
    }
    EXPECT_THAT(stars, ElementsAre(0, 1, 2, 2, 3, 3));
    EXPECT_THAT(Stars(), ElementsAre("play_star1", "play_star2", "play_star3"));
    EXPECT_EQ(Count("play_progress"), 3);

    // A new level shows them again.
    bar->Init({100, 200, 300});
    audio->played.clear();
    info.score = 250;
    bar->SetProgress(info);
    EXPECT_THAT(Stars(), ElementsAre("play_star1", "play_star2"));
}

TEST_F(StarBarTest, AScoreBelowTheFirstMarkLeavesTheStarsAsTheyWere) {
    bar->Init({1000, 2000, 4000});
    ScoreInfo info;
    // Set by hand to show that SetProgress leaves the field alone here rather than writing 0.
    info.star = 2;
    info.score = 10;
    bar->SetProgress(info);
    EXPECT_EQ(info.star, 2);
}

TEST_F(StarBarTest, TheStarGrowsInThenFliesToItsMarkTurningOnceAndChimesWhenItLands) {
    bar->Init({1000, 2000, 4000});
    // Index 1 goes with the clip play_star2, as clip numbers start at 1.
    auto fx = bar->starEffects[1];
    rt::Transform& tr = fx->transform();
    const rt::Vec3 from = tr.position();
    const rt::Vec3 mark = bar->stars[1]->transform().position();
    bar->AnimationStar(1);
    EXPECT_THAT(Stars(), ElementsAre("play_star2"));
    EXPECT_TRUE(EffectOn(1));
    EXPECT_NEAR(tr.localScale().x, 0, kEps);
    EXPECT_NEAR(fx->color().a, 0, kEps);

    Frames(30);  // 0.5 s: grown in, not moved yet
    EXPECT_NEAR(tr.localScale().x, 1, kEps);
    EXPECT_NEAR(fx->color().a, 1, kEps);
    EXPECT_NEAR(tr.position().x, from.x, kEps);
    EXPECT_EQ(Count("play_progress"), 0);

    Frames(15);  // on the way
    EXPECT_GT(std::abs(tr.position().x - from.x), 1.0f);
    Frames(15);  // 1 s: at the mark, one step nearer the camera, turned once
    EXPECT_NEAR(tr.position().x, mark.x, kEps);
    EXPECT_NEAR(tr.position().y, mark.y, kEps);
    EXPECT_NEAR(tr.position().z, mark.z - 1, kEps);
    // The angle is read back as -360 and not wrapped to 0, which tells a full turn from no turn.
    EXPECT_NEAR(tr.localEulerAngles().z, -360, 0.01f);
    EXPECT_EQ(Count("play_progress"), 1);
    EXPECT_TRUE(EffectOn(1));
}

TEST_F(StarBarTest, RestartingWhileAStarFliesLandsItAtOnceThenTurnsItOff) {
    bar->Init({1000, 2000, 4000});
    ScoreInfo info;
    info.score = 1200;
    bar->SetProgress(info);
    // 0.67 s: the star has grown in and is between its start and its mark.
    Frames(40);
    auto fx = bar->starEffects[0];
    const rt::Vec3 mark = bar->stars[0]->transform().position();
    bar->Init({1000, 2000, 4000});
    // Init both completes the flight and hides the star. Hiding alone would leave it stopped
    // halfway, and the position checks below would fail.
    EXPECT_FALSE(EffectOn(0));
    EXPECT_NEAR(fx->transform().position().x, mark.x, kEps);
    EXPECT_NEAR(fx->transform().position().y, mark.y, kEps);
    EXPECT_FLOAT_EQ(bar->scoreProgress->fillAmount(), 0);
    // Nothing of the old flight moves it afterwards.
    Frames(60);
    EXPECT_NEAR(fx->transform().position().x, mark.x, kEps);
}

TEST_F(StarBarTest, NoStarScoresLeaveTheBarAsItWas) {
    bar->Init({1000, 2000, 4000});
    ScoreInfo info;
    info.score = 2000;
    bar->SetProgress(info);
    bar->Init({});
    // An empty list makes Init change nothing at all: scores, fill and marks stay, and even the
    // flight that is under way keeps its star on.
    EXPECT_EQ(bar->scores, (std::vector<int32_t>{1000, 2000, 4000}));
    EXPECT_FLOAT_EQ(bar->scoreProgress->fillAmount(), 0.5f);
    EXPECT_TRUE(EffectOn(0));
    EXPECT_NEAR(MarkX(1), 0, kEps);
}

TEST_F(StarBarTest, AStarIndexWithoutAMarkOrEffectShowsNothing) {
    bar->Init({1000, 2000, 4000});
    // One below the range, one just past the last mark and one far outside. The start sound must
    // be skipped along with the flight.
    for (int32_t index : {-1, 3, 100}) bar->AnimationStar(index);
    EXPECT_THAT(audio->played, IsEmpty());

    // Fewer effects than star scores: the stars still count, the missing flight is skipped.
    Build(3, 2);
    bar->Init({1000, 2000, 4000});
    ScoreInfo info;
    info.score = 5000;
    bar->SetProgress(info);
    // The star count comes from the scores alone and does not depend on how many effects can be
    // shown.
    EXPECT_EQ(info.star, 3);
    EXPECT_THAT(Stars(), ElementsAre("play_star1", "play_star2"));
}

TEST_F(StarBarTest, WithoutAPositiveLastStarScoreTheBarStaysEmpty) {
    // The second list has valid early marks, so it is the last score alone that decides whether
    // the bar can fill. A score of 10 must not be divided by 0 or by -5.
    for (const std::vector<int32_t>& marks : {std::vector<int32_t>{0, 0, 0}, std::vector<int32_t>{100, 200, -5}}) {
        bar->Init(marks);
        ScoreInfo info;
        bar->SetProgress(info);
        EXPECT_FLOAT_EQ(bar->scoreProgress->fillAmount(), 0);
        info.score = 10;
        bar->SetProgress(info);
        EXPECT_FLOAT_EQ(bar->scoreProgress->fillAmount(), 0);
    }
    bar->Init({0, 0, 0});
    ScoreInfo info;
    bar->SetProgress(info);
    // Stars are counted apart from the fill: a score of 0 reaches marks of 0, so all three are
    // earned while the bar stays empty.
    EXPECT_EQ(info.star, 3);
}

}  // namespace
