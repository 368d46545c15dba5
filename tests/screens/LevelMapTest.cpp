// The level map on the fixed step: pages and buttons from stored progress, the scroll
// arithmetic, level selection through the ready popup to the play screen, the developer
// cheat, the back key, the counters and the daily calendar.
#include <chrono>
#include <array>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "LevelMapFixture.h"
#include "core/Profile.h"
#include "runtime/canvas/Image.h"
#include "runtime/kernel/Engine.h"
#include "runtime/input/ScriptedInput.h"
#include "runtime/time/Time.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

namespace plk::test {
namespace {

enum class Egg { Hidden, Locked, Open, Cleared };

// Reads the state from what the button shows, not from its record. A button switched off is Hidden
// whatever its sprite; sprite 0 means locked, 2 cleared, and any other sprite is taken as Open.
Egg StateOf(const LevelHandler& egg) {
    if (!egg.gameObject().activeSelf()) return Egg::Hidden;
    const auto& s = egg.eggImage->sprite();
    if (s == egg.eggSprites[0]) return Egg::Locked;
    if (s == egg.eggSprites[2]) return Egg::Cleared;
    return Egg::Open;
}

// Counts by sprite and ignores visibility, so a button with a hidden star row gives zero only if
// its stars were also set back from yellow.
int YellowStars(const LevelHandler& egg) {
    int n = 0;
    for (const auto& s : egg.star) n += s->sprite() == egg.yellowStar ? 1 : 0;
    return n;
}

// ---- pages and buttons from stored records ---------------------------------------------------

struct PagesCase {
    const char* name;
    int open;                  // every level before this number cleared, this one open
    int current;               // the current level's number
    int page;                  // the page scrolled to
    std::array<int, 3> pages;  // the pages shown by page objects 0, 1, 2
    std::array<float, 3> ys;   // where the three page objects stand
    // Falls by 1800 for each page: 18500 at page 0, 14900 at page 2 (18500 - 2 * 1800) and 2300 at
    // page 9.
    float contentY;
};

class LevelMapPagesTest : public LevelMapTest, public ::testing::WithParamInterface<PagesCase> {};

// Three page objects serve ten pages: page q is shown by object q % 3 and stands at 1800 * q +
// 1000. With page 2 in view the objects hold pages 1 to 3, so object 0 shows page 3 at 6400. At
// the ends the window stays inside the map: page 0 comes with 1 and 2, page 9 with 7 and 8.
TEST_P(LevelMapPagesTest, PagesAndButtonsFollowTheStoredRecords) {
    const PagesCase& c = GetParam();
    MakeTree(5);
    // Star counts differ between neighbouring levels, so a button filled from the wrong record is
    // noticed. Level 26 gets 1 + 26 % 3 = 3 stars.
    StoreProgress(c.open, [](int n) { return 1 + n % 3; });
    BuildMap();
    EnterMap();

    auto root = DataContainer::Data();
    ASSERT_TRUE(root->currentLevel);
    EXPECT_EQ(root->currentLevel->levelNumber, c.current);
    EXPECT_EQ(root->currentPackage->index, c.current / 20);
    EXPECT_EQ(map->currentMapIndex, c.page);
    EXPECT_FLOAT_EQ(ContentY(), c.contentY);
    for (int o = 0; o < 3; ++o) {
        EXPECT_EQ(PageShownBy(o), c.pages[static_cast<size_t>(o)]) << "object " << o;
        EXPECT_FLOAT_EQ(PageY(o), c.ys[static_cast<size_t>(o)]) << "object " << o;
        // Every button of a shown page tells its level's record.
        auto maps = map->maps[static_cast<size_t>(o)]->GetComponent<MapsHandler>();
        for (int i = 0; i < 10; ++i) {
            const LevelHandler& egg = *maps->eggs[static_cast<size_t>(i)];
            // Level numbers run on from zero through the packages, ten to a page, and the label
            // shows one more: button 4 of page 3 is level 34 and reads 35.
            const int n = 10 * c.pages[static_cast<size_t>(o)] + i;
            ASSERT_TRUE(egg.level);
            EXPECT_EQ(egg.level->levelNumber, n);
            EXPECT_EQ(egg.levelNum->text(), std::to_string(n + 1));
            const Egg want = n < c.open ? Egg::Cleared : n == c.open ? Egg::Open : Egg::Locked;
            EXPECT_EQ(StateOf(egg), want) << "level " << n;
            EXPECT_EQ(YellowStars(egg), n < c.open ? 1 + n % 3 : 0) << "level " << n;
            EXPECT_EQ(egg.starRow->activeSelf(), n < c.open) << "level " << n;
            // The mark follows the current level, not the open one. They part when everything is
            // cleared: open is 100, which no level has, so level 99 is both cleared and marked.
            EXPECT_EQ(egg.currentMark->activeSelf(), n == c.current) << "level " << n;
        }
    }
}

// The cases sit on the edges. The page is the current level / 10, so 29 is the last level of page
// 2 and 30 the first of page 3, though both belong to package 1; 19 ends a page and a package at
// once.
INSTANTIATE_TEST_SUITE_P(
    Progress, LevelMapPagesTest,
    ::testing::Values(PagesCase{"FreshInstall", 0, 0, 0, {0, 1, 2}, {1000, 2800, 4600}, 18500},
                      PagesCase{"MidPackage", 27, 27, 2, {3, 1, 2}, {6400, 2800, 4600}, 14900},
                      PagesCase{"LastLevelOfAPackage", 19, 19, 1, {0, 1, 2}, {1000, 2800, 4600}, 16700},
                      PagesCase{"TenthLevelOfPackage1", 29, 29, 2, {3, 1, 2}, {6400, 2800, 4600}, 14900},
                      PagesCase{"EleventhLevelOfPackage1", 30, 30, 3, {3, 4, 2}, {6400, 8200, 4600}, 13100},
                      PagesCase{"EverythingCleared", 100, 99, 9, {9, 7, 8}, {17200, 13600, 15400}, 2300}),
    [](const ::testing::TestParamInfo<PagesCase>& info) { return std::string(info.param.name); });

TEST_F(LevelMapTest, APackageBeyondTheMapStaysOnTheLastPageAndMissingLevelsShowNoButton) {
    // Seven packages, the third one short of five levels; the player is in the seventh.
    MakeTree(7, 20, {20, 20, 15});
    // Level 123 would lie on page 12, but the map ends at page 9, so the scroll stops there while
    // the current package is still index 6.
    StoreProgress(6 * 20 + 3);
    BuildMap();
    EnterMap();
    EXPECT_EQ(DataContainer::Data()->currentPackage->index, 6);
    EXPECT_EQ(map->currentMapIndex, 9);
    EXPECT_FLOAT_EQ(ContentY(), 2300);
    EXPECT_EQ(PageShownBy(0), 9);

    // Page 5 holds the short package's second half: five buttons, then none.
    map->SetMapPosition(5);
    // Page 5 covers levels 50 to 59. The third package has only 40 to 54 and the next one starts
    // at 60, so buttons 5 to 9 have no level. No frame is stepped first, so SetMapPosition must
    // have refilled the pages by the time it returns.
    auto maps = map->maps[5 % 3]->GetComponent<MapsHandler>();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(StateOf(*maps->eggs[static_cast<size_t>(i)]) == Egg::Hidden, i >= 5) << "button " << i;
    // A hidden button opens nothing.
    maps->eggs[7]->OnClick_Self();
    EXPECT_TRUE(ready->params.empty());
}

TEST_F(LevelMapTest, AClearedPackageOpensTheNextWhenThePagesAreBuilt) {
    MakeTree(5);
    StoreProgress(20);
    // An older save: the first package cleared but the second never opened.
    Data::PackageRecord locked;
    // Default-constructed records stand for locked ones. They replace the opened records that
    // StoreProgress(20) wrote, and must be in the store before the map is built and entered.
    rt::Store::SetString(PackageKey(1), Data::RecordJson<Data::PackageRecord>::Write(locked));
    Data::LevelRecord first;
    rt::Store::SetString(LevelKey(1, 0), Data::RecordJson<Data::LevelRecord>::Write(first));
    BuildMap();
    EnterMap();
    // These read the store again, so the opening must have been saved and not just applied to the
    // objects in memory.
    EXPECT_FALSE(StoredPackage(1).locked);
    EXPECT_FALSE(StoredLevel(1, 0).locked);
    EXPECT_EQ(DataContainer::Data()->currentLevel->levelNumber, 20);
}

// ---- scrolling -------------------------------------------------------------------------------

TEST_F(LevelMapTest, ScrollingThroughTheMapAlwaysShowsThePagesAroundTheView) {
    MakeTree(5);
    StoreProgress(0);
    BuildMap();
    EnterMap();
    const float top = map->scrollRectHeight;
    // Down the whole map and back, 450 units a frame, through the scroll view's own event.
    std::vector<float> ys;
    // A step of 450 is a quarter of a page, so no page can be jumped over in either direction.
    for (float y = 18500; y >= 2300; y -= 450) ys.push_back(y);
    for (float y = 2300; y <= 18500; y += 450) ys.push_back(y);
    for (float y : ys) {
        map->viewContent->SetAnchoredPosition({0, y});
        Frames(1);
        // The page in view is the distance scrolled from the top divided by the page height. With
        // a height of 19000, y 18500 gives 500 / 1800 = 0 and y 16700 gives 2300 / 1800 = 1.
        const int b = static_cast<int>(top - y);
        const int n = b / 1800;
        ASSERT_EQ(map->currentMapIndex, n) << "content y " << y;
        // The page in view and its neighbours stand where they belong, each with its levels.
        for (int q = std::max(0, n - 1); q <= std::min(9, n + 1); ++q) {
            ASSERT_EQ(PageShownBy(q % 3), q) << "content y " << y;
            ASSERT_FLOAT_EQ(PageY(q % 3), 1800.0f * q + 1000) << "content y " << y;
        }
    }
}

TEST_F(LevelMapTest, TheContentHeightKeepsThePageScrolledToThePageInView) {
    MakeTree(5);
    StoreProgress(0);
    BuildMap();
    EnterMap();
    // These bounds make the scroll arithmetic return the page that was asked for. Page p puts the
    // content at 18500 - 1800 * p, so the distance from the top is 1800 * p plus the height's
    // excess over 18500. That excess must be 0 to under 1800; at 20300 page 0 would already count
    // as page 1.
    EXPECT_GE(map->scrollRectHeight, 18500);
    EXPECT_LT(map->scrollRectHeight, 20300);
    for (int p = 0; p < 10; ++p) {
        map->SetMapPosition(p);
        // The index is set by hand so that the frame after it starts from p; if the scroll
        // handling worked out another page from the content position, it would overwrite it.
        map->currentMapIndex = p;
        Frames(1);
        EXPECT_EQ(map->currentMapIndex, p);
        // The page's middle lies inside the scroll view.
        const auto& page = map->mapsRect[static_cast<size_t>(p % 3)];
        const auto corners = page->GetWorldCorners();
        const auto view = map->scrollRect->viewRect().GetWorldCorners();
        // Corners 0 and 1 are the two ends of one upright side, so their mean height is the page's
        // middle.
        const float mid = (corners[0].y + corners[1].y) / 2;
        EXPECT_GT(mid, view[0].y) << p;
        EXPECT_LT(mid, view[1].y) << p;
    }
}

// ---- selection -------------------------------------------------------------------------------

TEST_F(LevelMapTest, ALockedLevelRefusesWithoutTheCheat) {
    MakeTree(5);
    StoreProgress(3);
    BuildMap();
    EnterMap();
    // Object 0 shows page 0, so its button 5 is level 5, two past the open level 3.
    auto locked = map->maps[0]->GetComponent<MapsHandler>()->eggs[5];
    ASSERT_EQ(StateOf(*locked), Egg::Locked);
    locked->OnClick_Self();
    Frames(5);
    EXPECT_TRUE(ready->params.empty());
    EXPECT_TRUE(StoredLevel(0, 5).locked);
    EXPECT_EQ(DataContainer::Data()->currentLevel->levelNumber, 3);
}

TEST_F(LevelMapTest, TheCheatClearsEverythingBeforeTheLevelAndOpensIt) {
    // Level 7 of the first package has no third star score.
    MakeTree(5, 20, {}, {7});
    StoreProgress(0);
    // The cheat flag is added to the default flags, not put in their place. The fixture's TearDown
    // sets the default again, since the profile outlives the test.
    Vornhale::Profile::SetUserLv(Vornhale::Profile::DEFAULT_USER_LV | Vornhale::Profile::ENABLE_CHEAT);
    BuildMap();
    EnterMap();
    map->SetMapPosition(4);
    // Page 4 is shown by object 1, and its first button is level 40, the first of package 2.
    // Packages 0 and 1 therefore lie wholly before it.
    auto target = map->maps[4 % 3]->GetComponent<MapsHandler>()->eggs[0];  // level 41
    ASSERT_EQ(target->level->levelNumber, 40);
    target->OnClick_Self();
    Frames(1);

    for (int p = 0; p < 2; ++p) {
        EXPECT_TRUE(StoredPackage(p).isClear) << p;
        EXPECT_FALSE(StoredPackage(p).locked) << p;
        for (int l = 0; l < 20; ++l) {
            const Data::LevelRecord r = StoredLevel(p, l);
            const int n = 20 * p + l;
            EXPECT_TRUE(r.isClear && !r.locked && r.isGainReward) << n;
            EXPECT_EQ(r.starCount, 3) << n;
            // The cheat records the third star score as the best score: level 39 gets 300 * 40 =
            // 12000. Level 7 has only two star scores, so its best score stays 0 although it still
            // gets three stars.
            EXPECT_EQ(r.bestScore, n == 7 ? 0 : 300 * (n + 1)) << n;
        }
    }
    // The chosen level and its package are opened but not cleared, and nothing after them changes:
    // level 41 and package 3 stay locked.
    EXPECT_FALSE(StoredPackage(2).locked);
    EXPECT_FALSE(StoredPackage(2).isClear);
    EXPECT_FALSE(StoredLevel(2, 0).locked);
    EXPECT_FALSE(StoredLevel(2, 0).isClear);
    EXPECT_TRUE(StoredLevel(2, 1).locked);
    EXPECT_TRUE(StoredPackage(3).locked);
    // And the level is selected.
    ASSERT_EQ(ready->params.size(), 1u);
    // Compares pointers: the popup receives the very level object of the data tree, not a copy.
    EXPECT_EQ(ready->params[0].asShared<Data::Level>(), Level(2, 0));
    EXPECT_EQ(DataContainer::Data()->currentLevel, Level(2, 0));
    EXPECT_EQ(DataContainer::Data()->currentPackage, Package(2));
}

TEST_F(LevelMapTest, PlayFromTheReadyPopupChangesToThePlayScreen) {
    MakeTree(5);
    StoreProgress(12);
    BuildMap();
    EnterMap();
    // Level 6 (cleared) is chosen although level 13 is current.
    auto egg = map->maps[0]->GetComponent<MapsHandler>()->eggs[5];
    egg->OnClick_Self();
    Frames(30);
    ASSERT_EQ(ready->params.size(), 1u);
    EXPECT_EQ(ready->params[0].asShared<Data::Level>(), Level(0, 5));
    // Choosing a level makes it current at once, before the popup has answered.
    EXPECT_EQ(DataContainer::Data()->currentLevel, Level(0, 5));
    ASSERT_TRUE(ready->CloseWith(rt::Dict{{"isPlay", true}, {"addMoveCount", int32_t{3}}}));
    Frames(30);
    EXPECT_EQ(Scene::CurrentScene().get(), &play->gameObject());
    ASSERT_EQ(play->params.size(), 1u);
    const rt::Value& param = play->params[0];
    ASSERT_TRUE(param.isDict());
    // With exactly two entries, isPlay cannot have been passed on; the play screen gets the extra
    // moves and an isEdit that the map adds itself.
    EXPECT_EQ(param.asDict().size(), 2u);
    EXPECT_EQ(param["isEdit"], rt::Value(false));
    EXPECT_EQ(param["addMoveCount"], rt::Value(int32_t{3}));
}

TEST_F(LevelMapTest, AReadyPopupClosedWithoutPlayChangesNothing) {
    MakeTree(5);
    StoreProgress(12);
    BuildMap();
    EnterMap();
    map->maps[0]->GetComponent<MapsHandler>()->eggs[2]->OnClick_Self();
    Frames(30);
    ASSERT_EQ(ready->params.size(), 1u);
    // The answer has no addMoveCount, so the map has to manage without it when isPlay is false.
    ASSERT_TRUE(ready->CloseWith(rt::Dict{{"isPlay", false}}));
    Frames(30);
    EXPECT_EQ(Scene::CurrentScene().get(), &map->gameObject());
    EXPECT_TRUE(play->params.empty());
}

TEST_F(LevelMapTest, ATapOnAnEggThroughTheCanvasOpensItsLevel) {
    MakeTree(5);
    StoreProgress(0);
    BuildMap();
    EnterMap();
    auto egg = map->maps[0]->GetComponent<MapsHandler>()->eggs[0];
    const auto c = egg->eggImage->rectTransform().GetWorldCorners();
    // Corners 0 and 2 lie diagonally opposite, so their mean is the middle of the picture.
    const rt::Vec3 mid{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, (c[0].z + c[2].z) / 2};
    const rt::Vec3 screen = map->cam->WorldToScreenPoint(mid);
    auto& in = rt::ScriptedInput::Get();
    const int f = rt::Time::frameCount();
    // Press and release are set for coming frames, two apart, so the frames stepped below see a
    // press, a hold and a release. Unlike the calls to OnClick_Self elsewhere, this takes the
    // whole way through camera, canvas and button.
    in.Press(f + 1, {screen.x, screen.y});
    in.Release(f + 3);
    Frames(10);
    ASSERT_EQ(ready->params.size(), 1u);
    EXPECT_EQ(ready->params[0].asShared<Data::Level>(), Level(0, 0));
}

// ---- the top bar, the back key and entering and leaving ----------------------------------

TEST_F(LevelMapTest, CountersShowCoinsAndStarsGrouped) {
    // The wallet calls below need this holder, so it comes before the map is built and reads the
    // coins.
    TillmoorContext::CreateHolder();
    MakeTree(5);
    StoreProgress(30, [](int) { return 3; });
    BuildMap();
    EnterMap();
    EXPECT_EQ(map->coinNumber->text(), std::to_string(Vornhale::Wallet::GetItemCount("coin")));
    // Levels 0 to 29 are cleared with three stars each, 30 * 3 = 90.
    EXPECT_EQ(map->starNumber->text(), "90");
    // Gaining the difference brings the wallet to 12345 whatever it started with. The label is
    // then refreshed by SetCoinCount, which groups the thousands.
    Vornhale::Wallet::Gain("coin", 12345 - Vornhale::Wallet::GetItemCount("coin"));
    map->SetCoinCount();
    EXPECT_EQ(map->coinNumber->text(), "12,345");
    Vornhale::Wallet::Use("coin", 12345);
    map->SetCoinCount();
    // An empty wallet must read "0", not an empty label.
    EXPECT_EQ(map->coinNumber->text(), "0");
}

TEST_F(LevelMapTest, SettingsAndStoreOpenTheirPopups) {
    MakeTree(5);
    StoreProgress(0);
    BuildMap();
    EnterMap();
    map->OnClickSetting();
    Frames(30);
    ASSERT_EQ(setting->params.size(), 1u);
    EXPECT_EQ(setting->params[0], rt::Value("Setting"));
    // The settings popup is closed and its frames run out before the store is opened, so the two
    // do not meet.
    ASSERT_TRUE(setting->CloseWith({}));
    Frames(30);
    map->OnClickStore();
    Frames(30);
    EXPECT_EQ(store->params.size(), 1u);
}

TEST_F(LevelMapTest, TheBackKeyAsksBeforeQuittingAndTheCurtainBlocksIt) {
    MakeTree(5);
    StoreProgress(0);
    BuildMap();
    EnterMap();
    // With the curtain up, the back key must not even open the question.
    map->levelCurtain->SetActive(true);
    map->OnEscape();
    Frames(30);
    EXPECT_TRUE(exitPopup->params.empty());

    map->levelCurtain->SetActive(false);
    map->OnEscape();
    Frames(30);
    ASSERT_EQ(exitPopup->params.size(), 1u);
    // Answer 0 keeps the game running and answer 1 quits. The 0 comes first because a quit once
    // requested would hide a wrong one.
    ASSERT_TRUE(exitPopup->CloseWith(int32_t{0}));
    Frames(30);
    EXPECT_FALSE(rt::Engine::quitRequested());

    map->OnEscape();
    Frames(30);
    ASSERT_TRUE(exitPopup->CloseWith(int32_t{1}));
    Frames(30);
    EXPECT_TRUE(rt::Engine::quitRequested());
}

TEST_F(LevelMapTest, EveryEntryEmptiesTheHistoryAndTheTestButtonNeedsTesterMode) {
    MakeTree(5);
    StoreProgress(0);
    BuildMap();
    EnterMap();
    EXPECT_FALSE(map->testAdsButton->activeSelf());
    Scene::ChangeTo("PlayScene");
    Frames(30);
    // Makes sure there is a history to empty; otherwise the zero after the second entry would
    // prove nothing.
    ASSERT_GT(Scene::History().Count(), 0);
    // The flag changes between two entries of the same map, so the button's visibility must be
    // worked out on each entry and not just when the map is built.
    Vornhale::Profile::SetUserLv(Vornhale::Profile::DEFAULT_USER_LV | Vornhale::Profile::AD_TEST);
    EnterMap();
    EXPECT_EQ(Scene::History().Count(), 0);
    EXPECT_TRUE(map->testAdsButton->activeSelf());
}

TEST_F(LevelMapTest, ReturningShowsRecordsChangedDuringPlay) {
    MakeTree(5);
    StoreProgress(0);
    BuildMap();
    EnterMap();
    Scene::ChangeTo("PlayScene");
    Frames(30);
    // The play screen clears the first level with two stars and opens the second.
    Level(0, 0)->record().isClear = true;
    // The records are changed on the shared level objects and not written to the store, so the map
    // must refill its buttons from those objects when it is entered again.
    Level(0, 0)->record().starCount = 2;
    Level(0, 1)->record().locked = false;
    EnterMap();
    auto eggs = map->maps[0]->GetComponent<MapsHandler>()->eggs;
    EXPECT_EQ(StateOf(*eggs[0]), Egg::Cleared);
    EXPECT_EQ(YellowStars(*eggs[0]), 2);
    EXPECT_EQ(StateOf(*eggs[1]), Egg::Open);
}

// ---- the daily calendar ----------------------------------------------------------------------

TEST_F(LevelMapTest, TheDailyCalendarIsDueOncePerDayAfterTheFifthLevel) {
    using namespace std::chrono;
    // Local noon of 2025/03/12 (UTC 10:00 with two hours ahead).
    rt::Calendar::SetFixed(sys_days{2025y / 3 / 12} + hours(10), hours(2));
    // The rule compares calendar dates, not hours passed. At noon, 00:01 of the same day is almost
    // twelve hours back and not due, while 23:59 of the day before is barely more than twelve and
    // due. "last month" has the same day number, so the month must count too. Open 5 means levels
    // 0 to 4 are cleared; with open 4 the fifth is not.
    struct Case {
        const char* name;
        int open;
        const char* reward;
        const char* time;  // nullptr: never stored
        bool due;
    } cases[] = {
        {"never opened", 5, nullptr, nullptr, true},
        {"NONE", 5, "0,0,0,0,0,0,0", "NONE", true},
        {"today early", 5, "1,0,0,0,0,0,0", "2025/03/12 00:01:00", false},
        {"today late", 5, "1,0,0,0,0,0,0", "2025/03/12 23:59:59", false},
        {"yesterday 23:59", 5, "1,0,0,0,0,0,0", "2025/03/11 23:59:00", true},
        {"last month", 5, "1,1,0,0,0,0,0", "2025/02/12 08:00:00", true},
        {"unreadable", 5, "1,0,0,0,0,0,0", "12.03.2025 garbage", true},
        {"all seven taken", 5, "1,1,1,1,1,1,1", "NONE", false},
        {"fifth level not cleared", 4, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the finished calendar that SetUp stored as well as the row before; the new tree
        // then starts without records read earlier.
        rt::Store::DeleteAll();
        MakeTree(5);
        StoreProgress(c.open);
        // A null leaves the key out altogether, which is a different start from a stored "NONE" or
        // a row of zeros.
        if (c.reward) rt::Store::SetString("REWARD", c.reward);
        if (c.time) rt::Store::SetString("REWARD_TIME", c.time);
        EXPECT_EQ(LevelSceneHandler::IsDailyRewardDue(), c.due);
    }
}

TEST_F(LevelMapTest, EnteringTheMapQueuesTheDueCalendar) {
    MakeTree(5);
    StoreProgress(5);
    // SetUp stored a finished calendar to keep it away from other tests; without the key it is due
    // again, as level 5 is open. This has to happen before the map is entered.
    rt::Store::DeleteKey("REWARD");
    BuildMap();
    EnterMap();
    EXPECT_EQ(daily->params.size(), 1u);
}

}  // namespace
}  // namespace plk::test
