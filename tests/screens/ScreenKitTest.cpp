/*
 * Checks two helpers that turn numbers into something to show: text with thousands separators, and
 * a row of up to three digit sprites for a level number. The text cases need no scene, while the
 * digit cases run on the screens fixture because they build game objects and look up sprites.
 */
#include "screens/ScreenKit.h"

#include <array>

#include <gtest/gtest.h>

#include "ScreensFixture.h"

namespace {

TEST(ScreenKitFormat, GroupsEveryThreeDigits) {
    struct Case {
        int64_t n;
        const char* grouped;
        // Differs from grouped only for zero, which gives an empty text.
        const char* orEmpty;
    } cases[] = {
        {0, "0", ""},          {7, "7", "7"},           {999, "999", "999"},
        {1000, "1,000", "1,000"}, {1234, "1,234", "1,234"}, {12345, "12,345", "12,345"},
        {1234567, "1,234,567", "1,234,567"}, {-1500, "-1,500", "-1,500"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenKit::Grouped(c.n), c.grouped) << c.n;
        EXPECT_EQ(ScreenKit::GroupedOrEmpty(c.n), c.orEmpty) << c.n;
    }
}

class LevelDigitsTest : public plk::test::ScreensTest {};

TEST_F(LevelDigitsTest, ShowsOneTwoOrThreeDigitsCentred) {
    auto parent = rt::GameObject::Create("parent");
    ScreenKit::LevelDigits d = ScreenKit::MakeLevelDigits(parent, {});
    struct Case {
        // A single digit uses the middle slot and two digits use the first two. Both rows from 100
        // up expect 1, 0, 0, so 523 looks the same as 100.
        int32_t level;
        std::array<const char*, 3> sprites;  // nullptr: hidden
    } cases[] = {
        {1, {nullptr, "num_1", nullptr}},
        {9, {nullptr, "num_9", nullptr}},
        {10, {"num_1", "num_0", nullptr}},
        {47, {"num_4", "num_7", nullptr}},
        {99, {"num_9", "num_9", nullptr}},
        {100, {"num_1", "num_0", "num_0"}},
        {523, {"num_1", "num_0", "num_0"}},
    };
    for (const Case& c : cases) {
        ScreenKit::SetLevelImage(d, c.level);
        float sum = 0;
        int shown = 0;
        for (size_t i = 0; i < 3; ++i) {
            const bool on = d.digits[i]->gameObject().activeSelf();
            ASSERT_EQ(on, c.sprites[i] != nullptr) << c.level << " digit " << i;
            if (!on) continue;
            ++shown;
            sum += d.digits[i]->transform().localPosition().x;
            const rt::SpriteDefinition* def = d.digits[i]->CurrentSprite();
            ASSERT_NE(def, nullptr);
            EXPECT_EQ(def->name, c.sprites[i]) << c.level << " digit " << i;
        }
        // The shown digits must average to x = 0, so the slots have to move with the digit count.
        EXPECT_NEAR(sum / static_cast<float>(shown), 0.0f, 1e-5f) << c.level;
    }
}

}  // namespace
