// The director's answers that hold no state: level numbering and paths, version scores, the
// holiday windows on an injected calendar, and the merge of a data set into the master set.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <string>

#include "data/ContextHolder.h"
#include "data/Level.h"
#include "data/Package.h"
#include "data/Root.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"
#include "startup/Director.h"
#include "startup/DirectorServices.h"
#include "support/EngineFixture.h"
#include "support/StartupTestKit.h"

namespace {

using namespace std::chrono;
using startup_test::TimePoint;
using startup_test::Utc;

// A bare date as midnight UTC, the form in which the director's date answers are compared below.
TimePoint Date(int y, unsigned m, unsigned d) { return Utc(y, m, d); }

// --- level arithmetic --------------------------------------------------------------------------

struct LevelCase {
    int32_t level;
    int32_t episode;
    // The level's place within its episode, 1 to 20 for levels from 1 up; a level of 0 or below
    // comes back unchanged.
    int32_t relative;
    const char* path;
};

// Twenty levels make an episode, and the episode is (level - 1) / 20 + 1. Level 40 gives 39 / 20 +
// 1 = 2, level 41 gives 40 / 20 + 1 = 3. The relative level is the remainder by 20, with 20 in
// place of 0, so level 40 is the twentieth of episode 2 and not the zeroth of episode 3. The path
// pads the episode to three digits in both places but leaves the level unpadded.
TEST(DirectorLevels, EpisodeRelativeLevelAndPathTable) {
    const LevelCase cases[] = {
        {1, 1, 1, "000_NORMAL/001_episode1/1"},
        {19, 1, 19, "000_NORMAL/001_episode1/19"},
        {20, 1, 20, "000_NORMAL/001_episode1/20"},
        {21, 2, 1, "000_NORMAL/002_episode2/1"},
        {40, 2, 20, "000_NORMAL/002_episode2/20"},
        {41, 3, 1, "000_NORMAL/003_episode3/1"},
        {45, 3, 5, "000_NORMAL/003_episode3/5"},
        {60, 3, 20, "000_NORMAL/003_episode3/20"},
        {61, 4, 1, "000_NORMAL/004_episode4/1"},
        {1000, 50, 20, "000_NORMAL/050_episode50/20"},
        {1999, 100, 19, "000_NORMAL/100_episode100/19"},
        {2001, 101, 1, "000_NORMAL/101_episode101/1"},
        // Integer division truncates toward zero: level 0 is still episode 1, and only from
        // -19 on does the episode drop.
        {0, 1, 0, "000_NORMAL/001_episode1/0"},
        {-18, 1, -18, "000_NORMAL/001_episode1/-18"},
        {-19, 0, -19, "000_NORMAL/000_episode0/-19"},
        // A negative episode keeps three digits after its sign.
        {-39, -1, -39, "000_NORMAL/-001_episode-1/-39"},
        {-59, -2, -59, "000_NORMAL/-002_episode-2/-59"},
        {-2147483647 - 1, -107374181, -2147483647 - 1, "000_NORMAL/-107374181_episode-107374181/-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(Director::GetEpisodeNumber(c.level), c.episode);
        EXPECT_EQ(Director::GetRelativeLevel(c.level), c.relative);
        EXPECT_EQ(Director::GetLevelPathByLevel(c.level), c.path);
    }
}

TEST(DirectorLevels, ExtremeLevelNumbersDoNotOverflow) {
    const int32_t big = std::numeric_limits<int32_t>::max();
    const int32_t small = std::numeric_limits<int32_t>::min();
    // Here 2147483646 / 20 + 1 = 107374183, which needs no wider type because the subtraction
    // comes first.
    EXPECT_EQ(Director::GetEpisodeNumber(big), (big - 1) / 20 + 1);
    // Subtracting 1 from the smallest int32 would overflow, so the expected value is worked out in
    // 64 bits: -2147483649 / 20 truncates to -107374182, and adding 1 gives -107374181.
    EXPECT_EQ(Director::GetEpisodeNumber(small), static_cast<int32_t>((int64_t{small} - 1) / 20 + 1));
    // The remainder is 7, so the rule that turns 0 into 20 plays no part here.
    EXPECT_EQ(Director::GetRelativeLevel(big), big % 20);
    EXPECT_EQ(Director::GetRelativeLevel(small), small);
}

// --- version scores ----------------------------------------------------------------------------

struct VersionCase {
    const char* text;
    // -1 is also the answer for text that does not parse or does not fit.
    int32_t score;
};

// The score is first * 10000 + second * 100 + third, so "2.10.3" gives 20000 + 1000 + 3 = 21003.
// Signs are accepted on each part and simply enter the sum: "1.-1.0" gives 10000 - 100 = 9900. The
// sum has to stay inside int32 as well as each part: 214748 * 10000 + 36 * 100 + 47 is exactly
// 2147483647, and one more in the last part turns the answer into -1.
TEST(DirectorVersionScore, Table) {
    const VersionCase cases[] = {
        {"1.0.7", 10007},
        {"1.0.8", 10008},
        {"2.10.3.9", 21003},      // parts after the third are ignored
        {"1.0.7.x", 10007},
        {"1.0.7.", 10007},
        {"0.0.0", 0},
        {"1.99.99", 19999},
        {"1.0", -1},              // a fresh install's version: too few parts
        {"1.2", -1},
        {"1", -1},
        {"", -1},
        {"a.b.c", -1},
        {"1..7", -1},
        {"1.0.7a", -1},
        {"0x1.0.0", -1},
        {" 1. 0 .7 ", 10007},     // blanks around a part read as the platform's parser reads them
        {"\t1.0.7\n", 10007},
        {"+1.0.+7", 10007},
        {"+-1.0.0", -1},
        {"+.0.0", -1},
        {"-1.0.0", -10000},
        {"1.-1.0", 9900},
        // The largest score that fits, and the first that does not.
        {"214748.36.47", 2147483647},
        {"214748.36.48", -1},
        {"99999999.0.0", -1},
        {"-214749.0.0", -1},
        // A part that is no 32-bit integer.
        {"2147483648.0.0", -1},
        {"1.0.99999999999", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Director::GetVersionScore(c.text), c.score);
    }
}

// --- holidays ----------------------------------------------------------------------------------

class DirectorHolidays : public plk::test::EngineTest {};

struct DayCase {
    TimePoint utc;
    bool christmas;
    bool valentine;
};

// Christmas runs from November 25 through December 26, Valentine from January 15 through February
// 15, both end days in full. The cases sit a minute before an opening, at the opening midnight, in
// the last minute of the end day and at the midnight after it, so a comparison that is off by one
// day fails on one side.
TEST_F(DirectorHolidays, WindowsIncludeBothEndDays) {
    const DayCase cases[] = {
        {Utc(2024, 11, 24, 23, 59), false, false}, {Utc(2024, 11, 25), true, false},
        {Utc(2024, 12, 10, 12), true, false},      {Utc(2024, 12, 26, 23, 59), true, false},
        {Utc(2024, 12, 27), false, false},         {Utc(2025, 1, 1), false, false},
        {Utc(2025, 1, 14, 23, 59), false, false},  {Utc(2025, 1, 15), false, true},
        {Utc(2025, 2, 15, 23, 59), false, true},   {Utc(2025, 2, 16), false, false},
        {Utc(2024, 2, 29, 9), false, false},       {Utc(2025, 7, 1), false, false},
    };
    for (const auto& c : cases) {
        rt::Calendar::SetFixed(c.utc);
        // The trace shows the raw tick count of the case's time, which is enough to tell the cases
        // apart.
        SCOPED_TRACE(::testing::PrintToString(c.utc.time_since_epoch().count()));
        EXPECT_EQ(Director::IsChristmas(), c.christmas);
        EXPECT_EQ(Director::IsValentine(), c.valentine);
        // The general answer has to agree with the two particular ones, so a date outside both
        // windows is no holiday.
        EXPECT_EQ(Director::IsHoliday(), c.christmas || c.valentine);
    }
}

TEST_F(DirectorHolidays, TheWindowFollowsTheLocalDateNotUtc) {
    // 20:00 UTC on November 24 is already November 25 five hours east.
    rt::Calendar::SetFixed(Utc(2024, 11, 24, 20), hours(5));
    EXPECT_TRUE(Director::IsChristmas());
    // 03:00 UTC on November 25 is still November 24 five hours west.
    rt::Calendar::SetFixed(Utc(2024, 11, 25, 3), -hours(5));
    EXPECT_FALSE(Director::IsChristmas());
    // New Year's Eve in the west, already January 1 in UTC: the year is the local one.
    rt::Calendar::SetFixed(Utc(2025, 1, 1, 2), -hours(5));
    // Local time is December 31, 2024 at 21:00, hence the year 2024. The date comes back as plain
    // midnight and is not moved by the five-hour offset.
    EXPECT_EQ(Director::GetChristmasStartDate(), Date(2024, 11, 25));
    EXPECT_FALSE(Director::IsChristmas());
}

// An end date is the midnight at which the last day begins, not the moment the window closes.
// December 26 at 23:59 is still Christmas although it lies after GetChristmasEndDate(), so code
// that compares the current time with the end date directly would lose the last day.
TEST_F(DirectorHolidays, WindowDatesAreThisYearsAtMidnight) {
    rt::Calendar::SetFixed(Utc(2026, 6, 3, 15, 30));
    EXPECT_EQ(Director::GetChristmasStartDate(), Date(2026, 11, 25));
    EXPECT_EQ(Director::GetChristmasEndDate(), Date(2026, 12, 26));
    EXPECT_EQ(Director::GetValentineStartDate(), Date(2026, 1, 15));
    EXPECT_EQ(Director::GetValentineEndDate(), Date(2026, 2, 15));
}

// Outside both windows there is no start or end to give, and January 1, 1970 stands for "none". A
// caller has to check for it before showing or counting down to the date.
TEST_F(DirectorHolidays, HolidayStartAndEndAreTheOpenWindowsElseTheEpoch) {
    rt::Calendar::SetFixed(Utc(2024, 12, 1, 8));
    EXPECT_EQ(Director::GetHolidayStartDate(), Date(2024, 11, 25));
    EXPECT_EQ(Director::GetHolidayEndDate(), Date(2024, 12, 26));
    rt::Calendar::SetFixed(Utc(2025, 2, 1, 8));
    EXPECT_EQ(Director::GetHolidayStartDate(), Date(2025, 1, 15));
    EXPECT_EQ(Director::GetHolidayEndDate(), Date(2025, 2, 15));
    rt::Calendar::SetFixed(Utc(2025, 5, 1, 8));
    EXPECT_EQ(Director::GetHolidayStartDate(), Date(1970, 1, 1));
    EXPECT_EQ(Director::GetHolidayEndDate(), Date(1970, 1, 1));
}

// The answer is a midnight, so on a Saturday at 23:59 it lies almost a day in the past. A minute
// into Sunday it jumps six days ahead. The last two cases cross a year end, December 29 to January
// 4, and a leap day, February 26 to March 2.
TEST_F(DirectorHolidays, NextSaturdayIsTodayOnASaturdayElseTheComingOne) {
    // March 9, 2024 was a Saturday.
    const struct {
        TimePoint now;
        TimePoint saturday;
    } cases[] = {
        {Utc(2024, 3, 9, 23, 59), Date(2024, 3, 9)},  {Utc(2024, 3, 10, 0, 1), Date(2024, 3, 16)},
        {Utc(2024, 3, 11, 12), Date(2024, 3, 16)},    {Utc(2024, 3, 15, 18), Date(2024, 3, 16)},
        {Utc(2024, 12, 29, 9), Date(2025, 1, 4)},     {Utc(2024, 2, 26, 9), Date(2024, 3, 2)},
    };
    for (const auto& c : cases) {
        rt::Calendar::SetFixed(c.now);
        EXPECT_EQ(Director::GetNextSaturday(), c.saturday);
    }
}

// --- numbering, last level, merge --------------------------------------------------------------

class DirectorTree : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Trees of different tests reuse the same keys, such as "t.p0.l0", so the pool is emptied
        // before and after each test.
        ContextPool::Reset();
    }
    void TearDown() override {
        // The pool is emptied while the engine is still up, the reverse of the order in SetUp.
        ContextPool::Reset();
        EngineTest::TearDown();
    }
    // Builds one package per count, with keys made of tag and positions: Tree({2, 3}, "set") ends
    // with the level "set.p1.l2". The tag lets the merge tests see from a key which tree a level
    // came from.
    static std::shared_ptr<Data::Root> Tree(std::initializer_list<int> levelCounts, const std::string& tag = "t") {
        auto root = std::make_shared<Data::Root>();
        // The package list is optional and starts out missing, so it has to be created before
        // anything is added. A count of 0 likewise gives a package with an empty level list, which
        // is not the same as one without a list.
        root->packages.emplace();
        int p = 0;
        for (int count : levelCounts) {
            auto package = std::make_shared<Data::Package>();
            package->key = tag + ".p" + std::to_string(p);
            package->levels.emplace();
            for (int j = 0; j < count; ++j) {
                auto level = std::make_shared<Data::Level>();
                level->key = tag + ".p" + std::to_string(p) + ".l" + std::to_string(j);
                // num restarts at 0 in each package; levelNumber, which runs over the whole tree,
                // is left for InitLevelNumber to fill.
                level->num = j;
                package->levels->push_back(level);
            }
            root->packages->push_back(package);
            ++p;
        }
        return root;
    }
};

TEST_F(DirectorTree, InitLevelNumberCountsOverAllPackages) {
    auto root = Tree({20, 20, 5, 0, 3});
    (*root->packages)[1]->levelCount = 99;  // the stored count is not what numbering uses
    DirectorServices::InitLevelNumber(*root);
    const auto& p = *root->packages;
    for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i]->index, static_cast<int32_t>(i));
    EXPECT_EQ((*p[0]->levels)[0]->levelNumber, 0);
    EXPECT_EQ((*p[0]->levels)[19]->levelNumber, 19);
    EXPECT_EQ((*p[1]->levels)[0]->levelNumber, 20);
    EXPECT_EQ((*p[2]->levels)[4]->levelNumber, 44);
    // The packages before it hold 20 + 20 + 5 + 0 levels, so numbering goes on at 45: the empty
    // package takes an index but no level number.
    EXPECT_EQ((*p[4]->levels)[0]->levelNumber, 45);
    EXPECT_EQ((*p[4]->levels)[2]->levelNumber, 47);
}

TEST_F(DirectorTree, InitLevelNumberSkipsMissingPackagesAndLevelLists) {
    auto root = Tree({2, 2});
    // The inserted null moves the second package to position 2.
    root->packages->insert(root->packages->begin() + 1, nullptr);
    (*root->packages)[0]->levels.reset();
    DirectorServices::InitLevelNumber(*root);
    // A missing package still uses up its index, because the index is the position in the array.
    EXPECT_EQ((*root->packages)[2]->index, 2);
    // Neither the null nor the package without a level list adds to the count, so the remaining
    // package's two levels are numbered 0 and 1.
    EXPECT_EQ((*(*root->packages)[2]->levels)[1]->levelNumber, 1);
}

TEST_F(DirectorTree, LastLevelIsTheLastUnlockedOneOfTheLastUnlockedPackage) {
    auto root = Tree({20, 20, 20});
    // The last level number is read from levelNumber, so the tree has to be numbered first.
    DirectorServices::InitLevelNumber(*root);
    // Nothing unlocked: a default level and number 0.
    EXPECT_EQ(DirectorServices::GetLastLevelNumber(*root), 0);
    auto none = DirectorServices::GetLastLevel(*root);
    ASSERT_TRUE(none);
    // The fallback is a level object without a key, never a null pointer; the missing key is how
    // it can be told from a level of the tree.
    EXPECT_FALSE(none->key);

    auto unlock = [&](size_t p, size_t l) { (*(*root->packages)[p]->levels)[l]->record().locked = false; };
    (*root->packages)[0]->record().locked = false;
    for (size_t l = 0; l < 20; ++l) unlock(0, l);
    (*root->packages)[1]->record().locked = false;
    unlock(1, 0);
    unlock(1, 1);
    unlock(1, 5);  // a gap: the last unlocked in array order counts, not the first locked
    // The level at position 5 of the second package has levelNumber 20 + 5 = 25, and the answer
    // counts from 1, which makes 26. That also keeps 0 free to mean "none".
    EXPECT_EQ(DirectorServices::GetLastLevelNumber(*root), 26);
    EXPECT_EQ(DirectorServices::GetLastLevel(*root), (*(*root->packages)[1]->levels)[5]);

    // An unlocked package with no unlocked level answers 0, even with levels unlocked before it.
    (*root->packages)[2]->record().locked = false;
    EXPECT_EQ(DirectorServices::GetLastLevelNumber(*root), 0);
    EXPECT_FALSE(DirectorServices::GetLastLevel(*root)->key);

    // This root has no package list at all, unlike a tree whose list is empty.
    auto empty = std::make_shared<Data::Root>();
    EXPECT_EQ(DirectorServices::GetLastLevelNumber(*empty), 0);
}

// The merge goes by position and not by key: the keys of the two trees differ throughout, yet
// levels at the same place are replaced. The comparisons are between pointers, so the master has
// to hold the set's own level objects and not copies of them.
TEST_F(DirectorTree, MergePutsTheSetsLevelObjectsIntoTheMaster) {
    auto set = Tree({2, 3}, "set");
    auto master = Tree({4, 4, 4}, "master");
    auto untouched = (*(*master->packages)[0]->levels)[2];
    auto thirdPackage = (*master->packages)[2];
    DirectorServices::OnMergeLevels(set, master);
    for (size_t i = 0; i < 2; ++i)
        for (size_t j = 0; j < (*set->packages)[i]->levels->size(); ++j)
            EXPECT_EQ((*(*master->packages)[i]->levels)[j], (*(*set->packages)[i]->levels)[j]) << i << "/" << j;
    // The set's first package has only two levels, so the master's third keeps its place.
    EXPECT_EQ((*(*master->packages)[0]->levels)[2], untouched);
    EXPECT_EQ((*(*master->packages)[1]->levels)[3]->key, "master.p1.l3");
    EXPECT_EQ((*master->packages)[2], thirdPackage);
    EXPECT_EQ((*master->packages)[0]->key, "master.p0");  // the packages stay the master's
}

// Positions the master does not have are dropped: two levels of the set's first package and its
// whole third package. The master's lists do not grow, and the mismatch is logged.
TEST_F(DirectorTree, MergeOfASetLargerThanTheMasterStaysInsideTheMaster) {
    rt::LogCapture log;
    auto set = Tree({5, 2, 2}, "set");
    auto master = Tree({3, 2}, "master");
    DirectorServices::OnMergeLevels(set, master);
    ASSERT_EQ(master->packages->size(), 2u);
    ASSERT_EQ((*master->packages)[0]->levels->size(), 3u);
    EXPECT_EQ((*(*master->packages)[0]->levels)[2]->key, "set.p0.l2");
    EXPECT_EQ((*(*master->packages)[1]->levels)[1]->key, "set.p1.l1");
    EXPECT_TRUE(log.ContainsPart("OnMergeLevels"));
}

}  // namespace
