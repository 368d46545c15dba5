// The tree's defaults, star counts and the package neighbours of the level map.
#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "data/Root.h"
#include "runtime/store/Store.h"

using namespace plk_test;

namespace {

// Checks what newly built tree objects hold, how stars are summed over packages, and how a package
// finds its neighbours. The trees come from MakeTree; Unlock and Stars then change the records
// that StarCount reads. PackageInfo receives only a package, so the neighbour test hands its tree
// to DataContainer before asking.
class Model : public DataTest {};

TEST_F(Model, NewObjectsHoldTheirDefaults) {
    Data::Root root;
    ASSERT_TRUE(root.userdata);
    EXPECT_FALSE(root.userdata->key.has_value());
    EXPECT_FALSE(root.packages.has_value());
    EXPECT_FALSE(root.weekendQuests.has_value());
    EXPECT_FALSE(root.currentPackage);
    EXPECT_FALSE(root.currentLevel);

    Data::Level level;
    ASSERT_TRUE(level.boardCondition);
    EXPECT_EQ(level.boardCondition->moveCount, 40);
    EXPECT_FALSE(level.boardCondition->color.has_value());
    EXPECT_FALSE(level.boardCondition->startColor.has_value());
    EXPECT_FALSE(level.boardCondition->starScore.has_value());
    EXPECT_FALSE(level.bubbles.has_value());
    EXPECT_FALSE(level.key.has_value());
    EXPECT_EQ(level.num + level.index + level.d + level.levelNumber, 0);

    Data::Package package;
    EXPECT_FALSE(package.levels.has_value());
    EXPECT_FALSE(package.name.has_value());
    EXPECT_EQ(package.levelCount, 0);

    // Two levels never share a board condition.
    Data::Level other;
    EXPECT_NE(level.boardCondition, other.boardCondition);
}

void Unlock(Data::Package& p, bool unlocked) {
    p.record().locked = !unlocked;
}

// Fills the star counts in level order from the first level; the list must not be longer than
// p.levels, because the index is not checked.
void Stars(Data::Package& p, std::initializer_list<int> stars) {
    size_t i = 0;
    for (int s : stars) (*p.levels)[i++]->record().starCount = s;
}

TEST_F(Model, StarCountStopsAtTheFirstLockedPackage) {
    auto root = MakeTree("t", 3, 3);
    auto& p = *root->packages;
    Stars(*p[0], {3, 2, 1});
    Stars(*p[1], {1, 1, 0});
    Stars(*p[2], {3, 3, 3});
    EXPECT_EQ(p[0]->StarCount(), 6);
    EXPECT_EQ(root->StarCount(), 0);  // every record starts locked
    Unlock(*p[0], true);
    Unlock(*p[2], true);
    // The third package is unlocked and holds 9 stars, yet they stay out: the sum ends at the
    // first lock instead of skipping it.
    EXPECT_EQ(root->StarCount(), 6);  // the second package is locked
    Unlock(*p[1], true);
    // With no lock left, the packages add 3+2+1 = 6, 1+1+0 = 2 and 3+3+3 = 9, so 17 in all.
    EXPECT_EQ(root->StarCount(), 6 + 2 + 9);
}

TEST_F(Model, StarCountReadsStoredRecords) {
    auto root = MakeTree("t", 1, 2);
    // No record has been read yet, so StarCount picks up these texts. Package t.0 is unlocked by
    // its text, level t.0.1 gives 3, and t.0.0 has nothing stored and gives 0.
    rt::Store::SetString("t.0", R"({"isClear":false,"locked":false})");
    rt::Store::SetString("t.0.1", R"({"starCount":3})");
    EXPECT_EQ(root->StarCount(), 3);
}

TEST_F(Model, PackageNeighboursFollowTheRunTimeIndex) {
    auto root = MakeTree("t", 3, 1);
    // Neighbours go by this index field, so each package gets its array position before the
    // lookups.
    for (int i = 0; i < 3; ++i) (*root->packages)[static_cast<size_t>(i)]->index = i;
    DataContainer::SetData(root);
    const auto& p = *root->packages;
    EXPECT_EQ(PackageInfo::NextPackage(p[0]), p[1]);
    EXPECT_EQ(PackageInfo::NextPackage(p[1]), p[2]);
    EXPECT_EQ(PackageInfo::NextPackage(p[2]), nullptr);
    EXPECT_EQ(PackageInfo::PrevPackage(p[0]), nullptr);
    EXPECT_EQ(PackageInfo::PrevPackage(p[2]), p[1]);
    EXPECT_EQ(PackageInfo::NextPackage(nullptr), nullptr);
    p[1]->index = -7;  // an index nobody set right never reads outside the array
    EXPECT_EQ(PackageInfo::PrevPackage(p[1]), nullptr);
}

}  // namespace
