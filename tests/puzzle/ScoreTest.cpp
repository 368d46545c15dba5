// Score and combos: the combo counters over consecutive turns, their bonus texts and the score
// counter's format.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PuzzleBoardFixture.h"
#include "puzzle/ScorePopups.h"
#include "runtime/render/TextMesh.h"

namespace {

// Held as a set, so EveryCheerWordIsDrawn can compare it with the words it collected in one step:
// a missing word and an unknown one both fail there.
const std::set<std::string> kCheers{"GOOD!", "GREAT!", "COOL!", "NICE!", "AWESOME!", "AMAZING!"};

class ScoreTest : public plk::test::PuzzleBoardTest {
protected:
    // The base SetUp runs first because the board handed to the controller comes from it. The
    // controller sits under root, which is the parent the combo texts are later checked for.
    // Root's z of 10 tells world from local positions: a text at local z -55 would read -45 in the
    // world.
    void SetUp() override {
        PuzzleBoardTest::SetUp();
        root = rt::GameObject::Create("PlayRoot");
        root->transform().SetPosition({0, 0, 10});
        ctrl = rt::GameObject::Create("PuzzleCtrl", root)->AddComponent<PuzzleCtrl>();
        ctrl->grid = board;
        // A fixed seed makes the draws from this generator the same on every run.
        ctrl->random.Seed(3);
        ctrl->scoreText = rt::GameObject::Create("Score")->AddComponent<rt::TextMesh>();
    }
    // The template is filed under the lowered pool name, while the object itself keeps the name as
    // written. SetUp leaves this call to the tests, since one of them needs the template to be
    // absent.
    static void RegisterComboText() {
        rt::Templates::Register(VHPool::Lower(BubbleComboScoreHandler::POOL_NAME), [] {
            auto go = rt::GameObject::Create(BubbleComboScoreHandler::POOL_NAME);
            go->AddComponent<BubbleComboScoreHandler>();
            return go;
        });
    }
    // The combo texts showing now; each is given back so the next turn shows only its own.
    struct Shown {
        int32_t bonus;
        std::string word;
        rt::Vec3 at;
        bool underRoot;
    };
    // Splits each text at its first line break: "60\nGOOD!" gives bonus 60 and word "GOOD!". A
    // text without a break fails the expectation but does not stop the loop. The order is whatever
    // the pool returns, so callers must not rely on it.
    std::vector<Shown> TakeTexts() {
        std::vector<Shown> out;
        for (auto& go : VHPool::GetUsingItems<BubbleComboScoreHandler>(BubbleComboScoreHandler::POOL_NAME)) {
            auto text = go->GetComponent<BubbleComboScoreHandler>();
            const auto nl = text->shown.find('\n');
            EXPECT_NE(nl, std::string::npos) << text->shown;
            // The position and parent are read before the text goes back to the pool.
            out.push_back({std::stoi(text->shown.substr(0, nl)), text->shown.substr(nl + 1), go->transform().position(),
                           go->parent().get() == root.get()});
            VHPool::Abandon(go);
        }
        return out;
    }

    rt::Ref<rt::GameObject> root;
    rt::Ref<PuzzleCtrl> ctrl;
};

TEST(ScoreFormat, GroupsThousandsWithCommas) {
    // The minus sign does not count as a digit, so -4500 groups as "-4,500" and not as "-,4500" or
    // similar. The last case is the largest int32_t.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "0"},          {7, "7"},           {999, "999"},      {1000, "1,000"},
        {12345, "12,345"}, {1234567, "1,234,567"}, {-4500, "-4,500"}, {2147483647, "2,147,483,647"},
    };
    for (auto& [score, text] : cases) EXPECT_EQ(PuzzleCtrl::FormatScore(score), text) << score;
}

// One turn: the sums the turn counted, then the counters and bonuses it must give.
struct Turn {
    // The counters are the values after both Set calls of the turn, where -1 means that no run is
    // going. A bonus of 0 also means that no text may appear for it.
    int32_t pop, drop;
    int32_t popCombo, dropCombo;
    int32_t popBonus, dropBonus;
};
struct ComboRun {
    const char* what;
    std::vector<Turn> turns;
    int32_t cap = 7;
    // Starting at -1 makes the first popping turn count as 0, which earns no pop bonus. Higher
    // starts let a run reach the table ends in a single turn.
    int32_t startPopCombo = -1, startDropCombo = -1;
};

TEST_F(ScoreTest, CombosRewardConsecutiveTurns) {
    RegisterComboText();
    std::vector<Turn> capped;
    // Ten turns against the cap of 7: turn index 3 expects counter 3 and bonus 30, while indexes
    // 7, 8 and 9 all expect counter 7 and bonus 70.
    for (int32_t i = 0; i < 10; ++i) capped.push_back({10, 0, std::min(i, 7), -1, std::min(i, 7) * 10, 0});
    // In these rows the pop bonus is the pop sum times the counter, so 30 at counter 2 gives 60.
    // Drops pay from counter 0 on, with factors 2, 4 and 6: a sum of 40 gives 80, 160 and 240, and
    // the drop counter then stays at 2. The two rows past the tables set cap and start values by
    // position: 12 and 9 make the first turn reach 10, which still pays 100, and the next reach
    // 11, which pays nothing.
    const ComboRun runs[] = {
        {"three popping turns of 30", {{30, 0, 0, -1, 0, 0}, {30, 0, 1, -1, 30, 0}, {30, 0, 2, -1, 60, 0}}},
        {"drops of 40 in a row",
         {{10, 40, 0, 0, 0, 80}, {10, 40, 1, 1, 10, 160}, {10, 40, 2, 2, 20, 240}, {10, 40, 3, 2, 30, 240}}},
        {"a popping turn without drops holds the drop counter",
         {{10, 40, 0, 0, 0, 80}, {10, 0, 1, 0, 10, 0}, {10, 40, 2, 1, 20, 160}}},
        {"a turn popping nothing ends both runs",
         {{10, 40, 0, 0, 0, 80}, {10, 40, 1, 1, 10, 160}, {0, 40, -1, -1, 0, 0}, {10, 40, 0, 0, 0, 80}}},
        {"nothing popped from the start", {{0, 0, -1, -1, 0, 0}, {0, 25, -1, -1, 0, 0}}},
        {"the pop combo stays at its cap", capped},
        // A counter past the multiplier tables gives no bonus and shows nothing.
        {"a cap beyond the pop table", {{10, 0, 10, -1, 100, 0}, {10, 0, 11, -1, 0, 0}, {10, 0, 12, -1, 0, 0}}, 12, 9},
        {"a drop counter beyond its table", {{10, 40, 0, 7, 0, 0}, {10, 40, 1, 7, 10, 0}}, 7, -1, 7},
    };
    // The two places differ in height, which lets the loop below tell a pop text from a drop text.
    // Each lies 55 nearer in z than the point GetComboPosition returns.
    const rt::Vec3 popAt = PuzzleCtrl::GetComboPosition({{-1, 2, 0}, {3, 4, 0}}) - rt::Vec3{0, 0, 55};
    const rt::Vec3 dropAt = PuzzleCtrl::GetComboPosition({{0, -10, 0}, {2, -12, 1}}) - rt::Vec3{0, 0, 55};
    for (const ComboRun& run : runs) {
        SCOPED_TRACE(run.what);
        ctrl->boosterComboCount = run.cap;
        // A new record for each run keeps score and counters from leaking into the next one. The
        // reference taken below stays valid because nothing replaces the record during the run.
        ctrl->scoreInfo = std::make_shared<ScoreInfo>();
        ScoreInfo& info = *ctrl->scoreInfo;
        info.popCombo = run.startPopCombo;
        info.dropCombo = run.startDropCombo;
        int turnNo = 0;
        for (const Turn& t : run.turns) {
            SCOPED_TRACE("turn " + std::to_string(++turnNo));
            info.popScore = t.pop;
            info.dropScore = t.drop;
            info.popComboPositions = {{-1, 2, 0}, {3, 4, 0}};
            info.dropComboPositions = {{0, -10, 0}, {2, -12, 1}};
            const int32_t before = info.score;
            ctrl->SetPopCombo();
            ctrl->SetDropCombo();
            EXPECT_EQ(info.popCombo, t.popCombo);
            EXPECT_EQ(info.dropCombo, t.dropCombo);
            // The counters move inside the two calls, but the score must still be untouched until
            // a frame has run.
            EXPECT_EQ(info.score, before);  // the bonus comes a frame later
            Frames(1);
            EXPECT_EQ(info.score, before + t.popBonus + t.dropBonus);
            // Without a bonus the label may still hold an older text, so it is compared only after
            // a change.
            if (info.score != before) {
                EXPECT_EQ(ctrl->scoreText->text(), PuzzleCtrl::FormatScore(info.score));
            }
            const auto shown = TakeTexts();
            std::vector<int32_t> expected;
            for (int32_t b : {t.popBonus, t.dropBonus})
                if (b > 0) expected.push_back(b);
            // A wrong count ends the whole test, including the runs still to come, because ASSERT
            // returns from the function.
            ASSERT_EQ(shown.size(), expected.size());
            for (const Shown& s : shown) {
                EXPECT_TRUE(kCheers.count(s.word)) << s.word;
                EXPECT_TRUE(s.underRoot);
                // A text that matches the pop bonus and place is accepted here, and any other must
                // be the drop's. In the second turn of the drop run that means 10 at popAt and 160
                // at dropAt, in either order.
                if (s.bonus == t.popBonus && s.at == popAt) continue;
                EXPECT_EQ(s.bonus, t.dropBonus);
                EXPECT_EQ(s.at, dropAt);
            }
            Frames(1);
        }
    }
}

TEST_F(ScoreTest, ComboTextPlacedInFrontOfTheMiddleBelowTheLowest) {
    RegisterComboText();
    ScoreInfo& info = *ctrl->scoreInfo;
    info.popScore = 30;
    info.popCombo = 2;
    info.popComboPositions = {{-2, 1, 0}, {4, -3, 0}, {1, 5, 0}};
    // Starting the coroutine directly skips SetPopCombo, so the counter stays at 2 and the bonus
    // is 30 * 2 = 60.
    ctrl->StartCoroutine(ctrl->CoPopComboAnimation(0));
    Frames(1);
    const auto shown = TakeTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].bonus, 60);
    EXPECT_FLOAT_EQ(shown[0].at.x, 1.0f);
    // The lowest popped bubble is at y -3 and the text sits 1.5 below it. The x values -2, 4 and 1
    // have their middle at 1.
    EXPECT_FLOAT_EQ(shown[0].at.y, -4.5f);
    EXPECT_FLOAT_EQ(shown[0].at.z, -55.0f);
}

TEST_F(ScoreTest, ComboAnimationWaitsItsTimeFirst) {
    RegisterComboText();
    ScoreInfo& info = *ctrl->scoreInfo;
    info.dropScore = 40;
    info.dropCombo = 1;
    info.dropComboPositions = {{0, 0, 0}};
    ctrl->StartCoroutine(ctrl->CoDropComboAnimation(0.5f));
    // After 25 frames the half second must not be over, and after 35 it must be. The exact frame
    // is left open. The bonus is 40 * 4 = 160 for drop counter 1.
    Frames(25);
    EXPECT_EQ(info.score, 0);
    Frames(10);
    EXPECT_EQ(info.score, 160);
}

TEST_F(ScoreTest, EveryCheerWordIsDrawn) {
    RegisterComboText();
    ScoreInfo& info = *ctrl->scoreInfo;
    info.dropScore = 1;
    info.dropCombo = 0;
    info.dropComboPositions = {{0, 0, 0}};
    std::set<std::string> words;
    // With 120 draws over six words, a word that can be drawn is very unlikely to be missed. The
    // coroutine leaves the counter at 0, so each pass pays 1 * 2 and the total is 240.
    for (int i = 0; i < 120; ++i) {
        ctrl->StartCoroutine(ctrl->CoDropComboAnimation(0));
        Frames(1);
        for (const Shown& s : TakeTexts()) words.insert(s.word);
    }
    EXPECT_EQ(words, kCheers);
    EXPECT_EQ(info.score, 240);
}

TEST_F(ScoreTest, WithoutTheComboTextTemplateTheBonusStillCounts) {
    // Clearing the templates and the pool leaves no source for a combo text, neither a fresh one
    // nor one kept from earlier use.
    rt::Templates::Clear();
    VHPool::Reset();
    rt::LogCapture log;
    ScoreInfo& info = *ctrl->scoreInfo;
    info.popScore = 25;
    info.popCombo = 0;
    info.popComboPositions = {{0, 0, 0}};
    ctrl->SetPopCombo();
    Frames(1);
    // SetPopCombo raises the counter from 0 to 1 before the bonus is worked out, which gives 25 *
    // 1. Score and label must follow even though no text can be shown.
    EXPECT_EQ(info.popCombo, 1);
    EXPECT_EQ(info.score, 25);
    EXPECT_EQ(ctrl->scoreText->text(), "25");
    EXPECT_TRUE(VHPool::GetUsingItems(BubbleComboScoreHandler::POOL_NAME).empty());
}

}  // namespace
