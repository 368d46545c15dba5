// The booster button's two looks, as a table of calls and what each part then shows.
#include <gtest/gtest.h>

#include <string>

#include "ScreensFixture.h"
#include "screens/Item.h"

namespace plk::test {
namespace {

class ItemTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        item = Item::Build(rt::GameObject::Create("row"), "fire", "icon_fire", {}, {}, "OnClickFire");
    }
    // A missing renderer counts as not shown, and so does one under an inactive parent.
    static bool On(const rt::Ref<rt::SpriteRenderer>& r) { return r && r->gameObject().activeInHierarchy(); }
    rt::Ref<Item> item;
};

TEST_F(ItemTest, TheNormalLookFollowsActiveUnlockUnlimitAndCount) {
    struct Case {
        const char* what;
        bool active, unlock, unlimit;
        int32_t count;
        float alpha;
        bool badge, plus, mark, lock;
        const char* number;
    };
    // Alpha follows active alone, and the lock follows unlock. A count above zero gives the badge,
    // zero or less the plus, and unlimit replaces both with its mark. In the last row active is
    // false but unlock true, so the button is dimmed yet has no lock.
    const Case cases[] = {
        {"locked with three", false, false, false, 3, 0.5f, true, false, false, true, "3"},
        {"unlocked, none owned", true, true, false, 0, 1.0f, false, true, false, false, nullptr},
        {"a negative count", true, true, false, -2, 1.0f, false, true, false, false, nullptr},
        {"unlimited with five", true, true, true, 5, 1.0f, false, false, true, false, nullptr},
        {"unlimited and locked", false, false, true, 0, 0.5f, false, false, true, false, nullptr},
        {"one owned, loaded", false, true, false, 1, 0.5f, true, false, false, false, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // From the opposite look each time, so that every part is set, not left over.
        item->SetItemActive(!c.active, !c.unlock, !c.unlimit, c.count > 0 ? 0 : 9);
        item->SetItemActive(c.active, c.unlock, c.unlimit, c.count);
        for (const auto& part : {item->item, item->itemBg, item->itemCountBg, item->itemPlus, item->itemUnlimit})
            EXPECT_EQ(part->color(), (rt::Color{1, 1, 1, c.alpha}));
        EXPECT_EQ(item->itemCount->color(), (rt::Color{1, 1, 1, c.alpha}));
        EXPECT_EQ(On(item->itemCountBg), c.badge);
        EXPECT_EQ(On(item->itemPlus), c.plus);
        EXPECT_EQ(On(item->itemUnlimit), c.mark);
        // The unlimited look does not touch the lock, so what stands there comes from the opposite
        // call before it. For "unlimited with five" that call had unlock false, and the row's lock
        // column says nothing about it.
        if (!c.unlimit) {
            EXPECT_EQ(item->itemLock->activeSelf(), c.lock);
        }
        // Rows without a number have their badge hidden, so the text behind it is not compared.
        if (c.number) {
            EXPECT_EQ(item->itemCount->text(), c.number);
        }
    }
}

// The second call passes unlock as false, which would show the lock in the normal look; it stays
// hidden because unlimit is true.
TEST_F(ItemTest, TheUnlimitedLookLeavesTheLockAsItWas) {
    item->SetItemActive(true, true, false, 0);
    item->SetItemActive(false, false, true, 0);
    EXPECT_FALSE(item->itemLock->activeSelf());
}

TEST_F(ItemTest, TheEarnedBoosterLookIsFullColourWithoutBadgePlusOrLock) {
    // A dimmed, locked button with two owned gives SetBooster something to undo: alpha, lock and
    // badge.
    item->SetItemActive(false, false, false, 2);
    item->SetBooster();
    EXPECT_EQ(item->item->color(), rt::Color::White());
    EXPECT_EQ(item->itemBg->color(), rt::Color::White());
    EXPECT_FALSE(item->itemLock->activeSelf());
    EXPECT_FALSE(On(item->itemPlus));
    EXPECT_FALSE(On(item->itemCountBg));
    // The badge is hidden but not recoloured, so it still has the 0.5 from SetItemActive above.
    EXPECT_EQ(item->itemCountBg->color().a, 0.5f) << "the badge keeps its colour";

    item->SetItemActive(true, true, true, 5);
    item->SetBooster();
    EXPECT_TRUE(On(item->itemUnlimit)) << "the unlimited mark stays";
}

}  // namespace
}  // namespace plk::test
