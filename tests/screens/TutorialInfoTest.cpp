/*
 * Checks the table of tutorial steps and its lookup by shown level and step. One group of tests
 * goes through chosen keys and sample rows, another walks the whole table for duplicate keys and
 * for pictures missing from the atlas list, and the last looks at a step built outside the table.
 * No screen or engine is set up, since the tests read nothing but this data.
 */
#include "screens/TutorialInfo.h"

#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "util/SpriteNames.h"

namespace {

using Tutorial = TutorialInfo::Tutorial;

// Steps need not start at 0 or be consecutive from there: level 12 has a step 5 but no step 1. An
// arrowType of "null" is that very text, not a null pointer; a null type in a row means the lookup
// must return nullptr.
TEST(TutorialInfo, LooksStepsUpByShownLevelAndStep) {
    struct Case {
        int32_t num, step;
        const char* type;  // nullptr: no step
        const char* arrowType;
        const char* sprite;
    } cases[] = {
        {12, 5, "full", "null", "rainbowbubble-tutorial"},
        {12, 1, nullptr, nullptr, nullptr},
        {641, 0, "full", "null", "bubble-tutorial"},
        {1, 0, "small", "guide", ""},
        {4, 0, "small", "guide2", ""},
        {3, 0, "small", "switch", ""},
        {19, 5, "full", "lightning", "tutorial-lightning"},
        {19, 6, "small", "lightning", ""},
        {0, 0, nullptr, nullptr, nullptr},  // levelNumber 0 is shown as level 1
        {2, 0, nullptr, nullptr, nullptr},  // level 2 starts at step 1
        {642, 0, nullptr, nullptr, nullptr},
        {-1, 0, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const Tutorial* t = TutorialInfo::GetTutorial(c.num, c.step);
        if (!c.type) {
            EXPECT_EQ(t, nullptr) << c.num << "/" << c.step;
            continue;
        }
        ASSERT_NE(t, nullptr) << c.num << "/" << c.step;
        EXPECT_EQ(t->num, c.num);
        EXPECT_EQ(t->step, c.step);
        EXPECT_EQ(t->popupType, c.type) << c.num << "/" << c.step;
        EXPECT_EQ(t->arrowType, c.arrowType) << c.num << "/" << c.step;
        EXPECT_EQ(t->spriteName, c.sprite) << c.num << "/" << c.step;
    }
}

// Every row answers its own (num, step): no two rows share a key, so none is shadowed.
TEST(TutorialInfo, EveryStepIsReachable) {
    const auto& all = TutorialInfo::tutorials();
    // Adding or removing a row means changing this count.
    ASSERT_EQ(all.size(), 25u);
    std::set<std::pair<int32_t, int32_t>> keys;
    // Taken by reference because the address is compared below: a copy of the row would never
    // equal the pointer that GetTutorial returns.
    for (const Tutorial& t : all) {
        // insert reports false in second when the pair is already in the set, which names the
        // repeated key in the failure message.
        EXPECT_TRUE(keys.insert({t.num, t.step}).second) << t.num << "/" << t.step;
        EXPECT_EQ(TutorialInfo::GetTutorial(t.num, t.step), &t) << t.num << "/" << t.step;
    }
}

// The samples are chosen to differ: a masked step with an arrow, a finger step without background,
// and a card with title and picture. Line breaks are part of the message text, so rewrapping a
// message fails here.
TEST(TutorialInfo, StepsCarryEveryField) {
    const Tutorial* fire = TutorialInfo::GetTutorial(2, 1);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->popupType, "small");
    EXPECT_EQ(fire->spriteName, "");
    EXPECT_EQ(fire->title, "");
    EXPECT_EQ(fire->message, "If you dropped 20+ bubbles,\nyou can get the bomb!");
    EXPECT_EQ(fire->arrowType, "fire");
    EXPECT_EQ(fire->arrowDirection, ArrowDirection::Down);
    EXPECT_FALSE(fire->isFinger);
    EXPECT_EQ(fire->point, Point(0, 0));
    EXPECT_TRUE(fire->isMask);
    EXPECT_EQ(fire->maskSize, 2);
    EXPECT_TRUE(fire->isShowBg);
    EXPECT_FLOAT_EQ(fire->posY, 2.0f);

    const Tutorial* first = TutorialInfo::GetTutorial(1, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->message, "Tap to pop bubbles!");
    EXPECT_EQ(first->arrowDirection, ArrowDirection::None);
    EXPECT_TRUE(first->isFinger);
    EXPECT_FALSE(first->isMask);
    EXPECT_FALSE(first->isShowBg);
    EXPECT_FLOAT_EQ(first->posY, 5.5f);

    const Tutorial* cloud = TutorialInfo::GetTutorial(281, 0);
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->title, "Check It!");
    EXPECT_EQ(cloud->message, "Clouds can hold up other\nbubbles. Hit them to drop\neverything they're touching!");
    EXPECT_EQ(cloud->spriteName, "cloud-bubble-tutorial");
    EXPECT_EQ(cloud->arrowDirection, ArrowDirection::None);
    EXPECT_FALSE(cloud->isMask);
    EXPECT_EQ(cloud->maskSize, 1);
    EXPECT_TRUE(cloud->isShowBg);
    EXPECT_FLOAT_EQ(cloud->posY, 0.0f);

    // The paint card's own text: three lines.
    const Tutorial* paint = TutorialInfo::GetTutorial(641, 0);
    ASSERT_NE(paint, nullptr);
    size_t breaks = 0;
    for (char ch : paint->message) breaks += ch == '\n' ? 1 : 0;
    // Two breaks separate three lines; the wording itself is not compared.
    EXPECT_EQ(breaks, 2u);
}

// A card shows its picture from the tutorial atlas: every card names one the art has.
TEST(TutorialInfo, CardPicturesAreInTheTutorialAtlasList) {
    std::set<std::string_view> pictures(plk::SpriteNames::TUTORIAL_PICTURE.begin(),
                                        plk::SpriteNames::TUTORIAL_PICTURE.end());
    for (const Tutorial& t : TutorialInfo::tutorials()) {
        // Only cards are checked, because small steps may have no picture: level 1, step 0 has an
        // empty spriteName.
        if (t.popupType != "full") continue;
        EXPECT_TRUE(pictures.count(t.spriteName)) << t.num << "/" << t.step << " " << t.spriteName;
    }
}

// These defaults differ from what the sampled rows hold: arrowType is "none" where cards have
// "null", and posY is 400 where the samples have 0, 2 and 5.5. isFinger and isMask are not covered
// here.
TEST(TutorialInfo, AStepBuiltWithoutTheTableHoldsTheDefaults) {
    const Tutorial t;
    EXPECT_EQ(t.popupType, "full");
    EXPECT_EQ(t.spriteName, "level_1");
    EXPECT_EQ(t.arrowType, "none");
    EXPECT_EQ(t.arrowDirection, ArrowDirection::None);
    EXPECT_EQ(t.point, Point(1, 1));
    EXPECT_EQ(t.maskSize, 1);
    EXPECT_TRUE(t.isShowBg);
    EXPECT_FLOAT_EQ(t.posY, 400.0f);
}

}  // namespace
