// The editor's level checks: which alerts a bad level shows, in which order, and the star-1
// score Save writes before it checks.
#include <gtest/gtest.h>

#include "EditorToolsFixture.h"
#include "puzzle/BubbleKinds.h"
#include "tools/level_editor/LevelValidation.h"

using namespace editor_test;

namespace {

// These values go in the fourth place of each bubble entry, and the tables below depend on how the
// checks treat them. N, Baby, Ghost and GhostOff contribute their colour to the board, while Ice,
// Fire, Duo, Wolf and Carrot do not.
constexpr int N = 0, Ice = 2, Fire = 7, Duo = 11, Ghost = 20, GhostOff = 21, Baby = 1000, Wolf = 1100, WolfSide = 1101,
              Carrot = 1200;
constexpr int R = 99;  // random colour

using Alerts = std::vector<std::pair<std::string, std::string>>;

// One row of the table: a board, its colour setting, and the exact title and message pairs
// expected, in order. An empty alert list also means that IsValidLevel must return true.
struct Case {
    const char* name;
    std::vector<B> bubbles;
    std::vector<int32_t> colors;
    Alerts alerts;  // empty: the level is valid
};

const std::pair<std::string, std::string> kEmpty{"보드", "보드에 버블이 존재하지 않음."};
const std::pair<std::string, std::string> kRepeat{"컬러 중복", "설정에 컬러값 중복."};

// The first number counts distinct colours on the board, the second counts entries in the setting
// with repeats included. A setting of {0, 0} is therefore reported as 2.
std::pair<std::string, std::string> TooMany(int board, int setting) {
    return {"색상지정오류", "보드에 컬러종류가 " + std::to_string(board) + "개 존재하고, 설정에는 " +
                                std::to_string(setting) + "개로 되어있다."};
}
// Takes the colour as text because a colour without a name is reported by its number, as in the
// row that expects "8".
std::pair<std::string, std::string> Missing(const std::string& colour) {
    return {"존재하지 않음", "보드에 " + colour + " 컬러가 존재."};
}

// Alerts come in a fixed order: repeated setting, then babies, wolves and carrots, then too many
// colours, then each missing colour. In the last row the wolf's 2 and the carrot's 3 do not count,
// so the board has 0, 1 and 4. That gives TooMany(3, 2), then Green for 1 and Pink for 4.
const std::vector<Case> kCases = {
    {"plain level passes", {{0, 0, 0, N}, {1, 0, 1, N}, {2, 0, 2, Ice}}, {0, 1}, {}},
    {"empty board shows only the board alert", {}, {0, 1, 2}, {kEmpty}},
    {"random colours pass whatever the setting", {{0, 0, R, N}, {1, 0, R, N}, {2, 0, R, Ghost}}, {}, {}},
    {"two-coloured 23 counts its high colour only", {{0, 0, 23, N}}, {2}, {}},
    {"two-coloured 23 missing its high colour", {{0, 0, 23, N}}, {3}, {Missing("Blue")}},
    {"one repeat alert however many repeats", {{0, 0, 0, N}}, {0, 1, 1, 0, 1}, {kRepeat}},
    {"more board colours than the setting, then each missing one",
     {{0, 0, 0, N}, {1, 0, 1, N}, {2, 0, 2, N}, {3, 0, 4, N}},
     {0, 1, 2},
     {TooMany(4, 3), Missing("Pink")}},
    {"a baby adds its colour and breaks the goal rule",
     {{0, 0, 0, N}, {1, 0, 2, Baby}},
     {0},
     {{"모든 버블 터트리기", "1개의 아기가 존재한다."}, TooMany(2, 1), Missing("Blue")}},
    {"wolves counted, their neighbours not",
     {{0, 0, 0, N}, {1, 0, 0, Wolf}, {2, 0, 0, Wolf}, {3, 0, 0, WolfSide}},
     {0},
     {{"모든 버블 터트리기", "2개의 늑대가 존재한다."}}},
    {"carrots", {{0, 0, 0, N}, {1, 0, 0, Carrot}}, {0}, {{"모든 버블 터트리기", "1개의 당근이 존재한다."}}},
    {"ghosts carry colours, other kinds do not",
     {{0, 0, 5, GhostOff}, {1, 0, 4, Fire}, {2, 0, 3, Duo}},
     {0},
     {Missing("Sky")}},
    {"a colour without a name is written as its number", {{0, 0, 7, N}}, {7, 0}, {}},
    {"a colour without a name, missing", {{0, 0, 8, N}}, {0}, {Missing("8")}},
    {"every rule at once, in order",
     {{0, 0, 0, N}, {1, 0, 1, Baby}, {2, 0, 2, Wolf}, {3, 0, 3, Carrot}, {4, 0, 4, Ghost}},
     {0, 0},
     {kRepeat,
      {"모든 버블 터트리기", "1개의 아기가 존재한다."},
      {"모든 버블 터트리기", "1개의 늑대가 존재한다."},
      {"모든 버블 터트리기", "1개의 당근이 존재한다."},
      TooMany(3, 2),
      Missing("Green"),
      Missing("Pink")}},
};

TEST(LevelValidation, ShowsOneAlertPerBrokenRuleInOrder) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto level = MakeLevel(c.bubbles, c.colors);
        RecordingAlert alert;
        EXPECT_EQ(LevelValidation::IsValidLevel(*level, alert.Get()), c.alerts.empty());
        EXPECT_EQ(alert.shown, c.alerts);
        for (const auto& [positive, negative] : alert.buttons) {
            EXPECT_EQ(positive, "확인");
            EXPECT_EQ(negative, "");
        }
    }
}

// An absent bubble list must be handled like an empty one: the check fails with the single
// empty-board alert, even with no colour setting to read.
TEST(LevelValidation, LevelWithoutBubbleListOrRulesDoesNotCrash) {
    Data::Level level;
    level.bubbles.reset();
    level.boardCondition->color.reset();
    RecordingAlert alert;
    EXPECT_FALSE(LevelValidation::IsValidLevel(level, alert.Get()));
    EXPECT_EQ(alert.shown, Alerts{kEmpty});
}

TEST(LevelValidation, BoardColoursInOrderOfFirstAppearance) {
    // The repeated 3 is dropped, 41 counts as its high digit 4, and the ghost's 1 is kept. The
    // random colour and the ice bubble add nothing, which leaves 3, 4, 1.
    auto level = MakeLevel({{0, 0, 3, N}, {1, 0, 41, N}, {2, 0, 3, N}, {3, 0, 1, Ghost}, {4, 0, R, N}, {5, 0, 5, Ice}});
    EXPECT_EQ(LevelValidation::BoardColors(*level), (std::vector<int32_t>{3, 4, 1}));
}

TEST(LevelValidation, StarOneIsTheSumOfPopScores) {
    std::vector<B> bubbles;
    // Fills rows of 11, so 50 bubbles end in row 4 and row 5 is free for the ice. The sum is 50 *
    // 10 + 2 * 50 = 600.
    for (int i = 0; i < 50; ++i) bubbles.push_back({i % 11, i / 11, 0, N});
    bubbles.push_back({0, 5, 0, Ice});
    bubbles.push_back({1, 5, 0, Ice});
    auto level = MakeLevel(bubbles);
    EXPECT_EQ(LevelValidation::GetStar1Score(*level), 600);

    // Every kind has a pop score; a value that is no kind adds nothing.
    int32_t expected = 0;
    // The expected sum is built from the score table itself, so changed scores do not break this
    // part. The bubbles share one cell because position plays no part in the sum.
    std::vector<B> all;
    for (const auto& [kind, score] : BubbleScore::matchScore()) {
        all.push_back({0, 0, 0, kind});
        expected += score;
    }
    all.push_back({0, 0, 0, 4242});
    EXPECT_EQ(LevelValidation::GetStar1Score(*MakeLevel(all)), expected);
}

TEST(LevelValidation, SetStarOneFillsOnlyTheFirstScore) {
    // One plain bubble at 10 and one ice bubble at 50 give the 60 expected below. An empty score
    // list has no first entry to fill and must stay empty.
    auto level = MakeLevel({{0, 0, 0, N}, {1, 0, 0, Ice}});
    level->boardCondition->starScore = std::vector<int32_t>{1, 222, 333};
    LevelValidation::SetStar1Score(*level);
    EXPECT_EQ(*level->boardCondition->starScore, (std::vector<int32_t>{60, 222, 333}));
    level->boardCondition->starScore = std::vector<int32_t>{};
    LevelValidation::SetStar1Score(*level);
    EXPECT_TRUE(level->boardCondition->starScore->empty());
}

TEST(LevelValidation, StarCheckNamesLevelsWithoutThreeScores) {
    auto ok = MakeLevel({{0, 0, 0, N}});
    ok->boardCondition->starScore = std::vector<int32_t>{10, 20, 30};
    auto zero = MakeLevel({{0, 0, 0, N}});  // 0, 0, 0
    auto two = MakeLevel({{0, 0, 0, N}});
    two->boardCondition->starScore = std::vector<int32_t>{10, 20};
    auto none = MakeLevel({{0, 0, 0, N}});
    none->boardCondition->starScore = std::vector<int32_t>{};
    // Levels are numbered from 1 by their place in the list. The empty score list at place 3 is
    // passed over but still uses up its number, so the two-score level is named 4. The null entry
    // is passed over too.
    EXPECT_EQ(LevelValidation::StarCheckLine({ok, zero, none, two, nullptr}), "NotValid Level : 2, 4, ");
}

}  // namespace
