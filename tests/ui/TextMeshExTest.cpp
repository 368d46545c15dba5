/*
 * Checks a label that counts from the number it shows to a goal over a given time, plus the
 * helpers that read digits from text and group thousands. IncreaseNumberWithAnimation takes the
 * start value from the label, shows the first step within the call and leaves the rest to a
 * routine that advances with the frames. That routine runs on TextMeshEx::instance, the component
 * that woke last, while the component it was called on keeps the handle.
 */
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "runtime/canvas/Text.h"
#include "support/EngineFixture.h"
#include "ui/TextMeshEx.h"

namespace {

class TextMeshExTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        counter = rt::GameObject::Create("Director")->AddComponent<TextMeshEx>();
        label = rt::GameObject::Create("Coins")->AddComponent<rt::Text>();
    }
    // The label's text at each frame it changed (frame 0: within the start call), until `last`.
    std::map<int, std::string> Timeline(int goal, float duration, int frames) {
        std::map<int, std::string> out;
        std::string before = label->text();
        counter->IncreaseNumberWithAnimation(label, goal, duration);
        if (label->text() != before) out[0] = before = label->text();
        for (int f = 1; f <= frames; ++f) {
            Frames(1);
            if (label->text() != before) out[f] = before = label->text();
        }
        return out;
    }
    rt::Ref<TextMeshEx> counter;
    rt::Ref<rt::Text> label;
};

// Digits are joined whatever lies between them, so a sign or decimal point is lost: "1.5" gives
// 15. A value beyond the int range gives 0, not a clamped number.
TEST(TextMeshExDigits, TrimToNumberKeepsOnlyTheDigits) {
    const std::pair<const char*, int> cases[] = {
        {"1,000", 1000},       {"-25", 25},           {"Coins: 12 left", 12},       {"", 0},
        {"no digits", 0},      {"0007", 7},           {"2147483647", 2147483647},   {"2147483648", 0},
        {"99999999999999999999999", 0}, {"1.5", 15},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(TextMeshEx::TrimToNumber(text), value) << text;
}

TEST(TextMeshExDigits, FormatN0GroupsThousands) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-1234, "-1,234"},
        {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(TextMeshEx::FormatN0(value), text) << value;
}

TEST_F(TextMeshExTest, CountsUpInStepWithTheClock) {
    label->SetText("1,000");
    auto timeline = Timeline(1234, 0.5f, 40);
    ASSERT_FALSE(timeline.empty());
    EXPECT_EQ(timeline.begin()->first, 0);
    EXPECT_EQ(timeline.begin()->second, "1,001");
    EXPECT_EQ(timeline.rbegin()->first, 30);  // 0.5 s at 60 frames a second
    EXPECT_EQ(timeline.rbegin()->second, "1,234");
    EXPECT_EQ(timeline.size(), 31u);  // a change every frame
    int previous = 1001;
    for (const auto& [frame, text] : timeline) {
        if (frame == 0) continue;
        const int now = TextMeshEx::TrimToNumber(text);
        // The start call leaves 233 units for 30 frames, 7.77 a frame on average, so each step is
        // 7 or 8.
        EXPECT_GE(now - previous, 7) << frame;
        EXPECT_LE(now - previous, 8) << frame;
        previous = now;
    }
}

TEST_F(TextMeshExTest, CountsDownOneUnitAtATime) {
    label->SetText("10");
    // 3 units over 18 frames is one every 6; the first is taken at once, so the goal appears at
    // frame 12, not 18.
    const std::map<int, std::string> expected = {{0, "9"}, {6, "8"}, {12, "7"}};
    EXPECT_EQ(Timeline(7, 0.3f, 30), expected);
}

TEST_F(TextMeshExTest, EqualGoalLeavesTheLabelAndNoDigitsCountFromZero) {
    label->SetText("5 coins");
    // An equal goal must not rewrite the text, or the word after the number would be lost.
    EXPECT_TRUE(Timeline(5, 1.0f, 5).empty());
    EXPECT_EQ(label->text(), "5 coins");

    label->SetText("none");
    const std::map<int, std::string> expected = {{0, "1"}, {1, "2"}, {2, "3"}};
    EXPECT_EQ(Timeline(3, 3.0f / 60.0f, 5), expected);
}

TEST_F(TextMeshExTest, ZeroOrUnreadableDurationShowsTheGoalAtOnce) {
    // NaN fails each ordered comparison, so a check such as duration <= 0 alone wouldn't catch it.
    for (float duration : {0.0f, -1.0f, std::nanf("")}) {
        label->SetText("0");
        counter->IncreaseNumberWithAnimation(label, 1500000, duration);
        EXPECT_EQ(label->text(), "1,500,000") << duration;
    }
}

TEST_F(TextMeshExTest, CountsRunOnTheInstanceThatWokeLast) {
    auto later = rt::GameObject::Create("Popup")->AddComponent<TextMeshEx>();
    ASSERT_TRUE(TextMeshEx::instance == later);
    label->SetText("0");
    counter->IncreaseNumberWithAnimation(label, 100, 1.0f);
    EXPECT_TRUE(counter->routine.valid());
    EXPECT_FALSE(counter->routine.done());
    later->gameObject().SetActive(false);  // the routine belongs to the instance
    EXPECT_TRUE(counter->routine.done());
    const std::string shown = label->text();
    Frames(5);
    EXPECT_EQ(label->text(), shown);
}

TEST_F(TextMeshExTest, ADestroyedLabelEndsTheCount) {
    label->SetText("0");
    counter->IncreaseNumberWithAnimation(label, 100, 1.0f);
    rt::Destroy(label->gameObjectRef());
    // The full count needs 60 frames, so a routine that is done after 3 ended because the label is
    // gone.
    Frames(3);
    EXPECT_TRUE(counter->routine.done());
}

}  // namespace
