// The map overlay's tests: the level map's data tree and stored progress, a user record under a
// key of its own, a wallet of the items the offers read, a frozen calendar, the overlay under
// the overlay root with recording stand-ins for every popup it opens, and a helper that closes
// the queued popups one by one and says which opened, in order, with what.
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LevelMapFixture.h"
#include "core/Profile.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/time/Time.h"
#include "screens/LevelQuest.h"
#include "screens/MapFeatures.h"
#include "screens/SettingOverlayHandler.h"
#include "services/AdManager.h"
#include "services/LogEventManager.h"
#include "ui/GlimUIItem.h"
#include "wallet/Wallet.h"

namespace plk::test {

// Drives the map overlay through its entry, click and countdown rules against a frozen clock, then
// checks icons, labels, stored states and popups. A test first fills the data, record and wallet,
// then calls BuildOverlay and Enter, since the rules run on entry and read what is there by then.
// CloseAll afterwards plays the user who closes the queued popups. Time moves in two steps:
// Calendar::Advance changes the date, and Frames lets a running countdown notice it. Several table
// tests call TearDown and SetUp inside their loop to give a case fresh state, while the weekend
// sale steps deliberately share one overlay and record.
class SettingOverlayTest : public LevelMapTest {
protected:
    using TimePoint = rt::Calendar::TimePoint;

    void SetUp() override {
        // The wallet and the services are process state: each test starts them afresh.
        rt::Resets::Reset();
        // The base fixture comes before the calendar and the feature resets, so the fixed time and
        // the empty hooks are the last word before the test body runs.
        LevelMapTest::SetUp();
        LevelQuest::Reset();
        MapFeatures::Reset();
        // A Wednesday, 10:00 local (UTC + 2).
        SetLocalNow(std::chrono::sys_days{std::chrono::year{2025} / 10 / 1} + std::chrono::hours(10));
    }
    // Undoes SetUp in reverse: the system clock returns and the feature hooks go first, since
    // hooks installed by a test may capture that test's locals by reference, and those are gone by
    // now.
    void TearDown() override {
        rt::Calendar::UseSystem();
        LevelQuest::Reset();
        MapFeatures::Reset();
        LevelMapTest::TearDown();
        rt::Resets::Reset();
    }

    // Takes wall-clock time and converts it: the calendar is fixed in UTC with an offset, so 10:00
    // local is stored as 08:00 with two hours on top.
    static void SetLocalNow(TimePoint local) {
        constexpr std::chrono::seconds kOffset{2 * 3600};
        rt::Calendar::SetFixed(local - kOffset, kOffset);
    }
    // Builds a wall-clock time with no zone of its own. Pass it to SetLocalNow or return it from
    // an end-date hook, both of which work in local time.
    static TimePoint Local(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
        using namespace std::chrono;
        return sys_days{year{y} / m / d} + hours(h) + minutes(min) + seconds(s);
    }

    // Five packages, progress open up to level number `open` (counted from 0), the current
    // level `current`, and a user record stored under its own key.
    void MakeData(int open = 0, int current = 0) {
        // The tree must exist before root->userdata and the packages are used below. Five packages
        // of 20 levels mean that `current` has to stay under 100.
        MakeTree(5);
        StoreProgress(open);
        auto root = DataContainer::Data();
        root->userdata->key = "test.userdata";
        // Splits the running level number into package and position: 30 gives package 1 and level
        // 10, while 14 stays in package 0 at level 14.
        root->currentPackage = Package(current / 20);
        root->currentLevel = Level(current / 20, current % 20);
    }
    // The live record, by reference: tests set fields here before Enter to describe what the
    // player did earlier.
    static Data::UserDataRecord& Record() { return DataContainer::Data()->userdata->record(); }
    // Parses the record back out of the store, so an expectation on it proves that the overlay
    // saved the change and did not merely alter the live record.
    static Data::UserDataRecord StoredRecord() {
        Data::UserDataRecord r;
        Data::RecordJson<Data::UserDataRecord>::Read(rt::Store::GetString("test.userdata", ""), r);
        return r;
    }

    void MakeWalletWith(int32_t coins, int32_t specialOffer = 0, int32_t rookie = 0, int32_t expert = 0) {
        wallet = MakeWallet({{"coin", coins},
                             {"specialoffer1", specialOffer},
                             {"rookiepack_purchased", rookie},
                             {"expertpack_purchased", expert}});
    }
    // Writes the three bundle states straight into the store. As the bundle table below shows, 0
    // is not yet offered, 1 is offered with its icon showing, and 2 lets the walk pass on to the
    // next pack.
    static void SetBundles(int rookie, int expert, int master) {
        rt::Store::SetInt("ROOKIE_PACK_POPUP", rookie);
        rt::Store::SetInt("EXPERT_PACK_POPUP", expert);
        rt::Store::SetInt("MASTER_PACK_POPUP", master);
    }

    // The overlay, the stand-ins and the scene manager (the overlay is not yet shown).
    // Saturday 4 October 2025, 10:00: the special offer open for another day, the sale's window
    // begun and its popup already shown.
    void OnASaturdayWithTheOfferAndTheSaleOpen() {
    // With this date the offer's stored end is exactly 24 hours away. Both isOpend flags are set,
    // so an entry shows the two icons but queues no popup for them.
    SetLocalNow(Local(2025, 10, 4, 10));  // a Saturday
    MakeData(17, 0);
    MakeWalletWith(500);
    Record().isOpendSpecialOffer = true;
    Record().specialOfferImpressionTime = "2025/10/05 10:00:00";
    Record().isOpendWeekendSale = true;
    Record().weekendSaleStartTime = "2025/10/04 00:00:00";
    }
    void BuildOverlay() {
        overlay = SettingOverlayHandler::Build(overlayRoot)->GetComponent<SettingOverlayHandler>();
        for (const char* name :
             {"SpecialOfferPopup", "HolidayPackPopup", "BundlePackPopup", "WeekendSalePopup", "WeekendQuestPopup",
              "WeekendQuestAlertPopup", "ChallengeAlertPopup", "StorePopup", "FreeCoinsPopup", "SettingPopup"})
            popups.emplace_back(name, AddRecordingPopup(name));
        // A screen, not a popup, so it goes under the game root; the challenge alert leads here
        // when it is closed with "play".
        challengeScene = BuildMember<RecordingScene>(gameRoot, "ChallengeScene", 1)->GetComponent<RecordingScene>();
        InitScenes();
    }
    // Shows the overlay and runs one frame. Tests also call this while the overlay is already up,
    // to make the entry rules run again on changed state.
    void Enter() {
        Scene::ShowOverlay("SettingOverlay");
        Frames(1);
    }
    rt::Ref<RecordingPopup> Popup(const std::string& name) const {
        for (const auto& [n, p] : popups)
            if (n == name) return p;
        return {};
    }

    // The defaulted comparison covers name and parameter, so one EXPECT_EQ on a list checks which
    // popups opened, their order and what they were given.
    struct Opened {
        std::string name;
        rt::Value param;
        bool operator==(const Opened&) const = default;
    };
    // Closes every popup that opens, in turn, with `result` (or the result `resultFor` gives
    // the popup's name), and lists them in the order they opened.
    std::vector<Opened> CloseAll(const std::function<rt::Value(const std::string&)>& resultFor = {}) {
        std::vector<Opened> out;
        // The bound of 20 ends the loop even if a close is refused or the rules keep opening
        // popups; the test then fails on the list instead of hanging.
        for (int guard = 0; guard < 20 && Scene::IsPopupOpen(); ++guard) {
            rt::Ref<rt::GameObject> top = Scene::CurrentPopup();
            auto rec = top ? top->GetComponent<RecordingPopup>() : rt::Ref<RecordingPopup>();
            if (!rec) break;
            out.push_back({top->name(), rec->params.empty() ? rt::Value() : rec->params.back()});
            Frames(2);
            rec->CloseWith(resultFor ? resultFor(top->name()) : rt::Value());
            // Frames between the close and the next check give the close's callback and the next
            // queued popup time to run; without them the loop could end too early.
            Frames(3);
        }
        return out;
    }
    static std::vector<std::string> Names(const std::vector<Opened>& opened) {
        std::vector<std::string> out;
        for (const auto& o : opened) out.push_back(o.name);
        return out;
    }

    // Reads the icon's own flag and not the one in the hierarchy, so the answer still holds while
    // the overlay itself is switched off.
    bool Shows(const rt::Ref<rt::GameObject>& icon) const { return icon && icon->activeSelf(); }
    std::string Text(const rt::Ref<rt::TextMesh>& t) const { return t ? t->text() : "<none>"; }
    // The bundle icon's pack, or "" when none shows.
    std::string BundleShown() const { return Shows(overlay->bundleIcon) ? overlay->bundleIcon->name() : ""; }

    rt::Ref<SettingOverlayHandler> overlay;
    rt::Ref<TillmoorContext> wallet;
    rt::Ref<RecordingScene> challengeScene;
    std::vector<std::pair<std::string, rt::Ref<RecordingPopup>>> popups;
};

}  // namespace plk::test

namespace {

using plk::test::SettingOverlayTest;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// --- special offer -------------------------------------------------------------------------

TEST_F(SettingOverlayTest, TheSpecialOfferStartsOnceFromLevelFifteenOrAfterTheFirstCoinShortage) {
    // The offer has two triggers: current level 15 or more, or firstCoinPoor already false, which
    // means the first shortage has happened. Level 14 with the flag still true meets neither.
    // Owning the item wins over both, as the last row shows with level 30.
    struct Case {
        bool firstCoinPoor;
        int current;  // levelNumber of the current level, from 0
        int owned;    // "specialoffer1"
        bool starts;
        bool iconShows;
    } cases[] = {
        {true, 14, 0, false, false},
        {true, 15, 0, true, true},
        {false, 0, 0, true, true},
        {false, 30, 1, false, false},  // owned before it started: marked, never offered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "poor " << c.firstCoinPoor << " level " << c.current << " owned "
                                        << c.owned);
        // Each case needs its own process state, so the fixture is taken down and set up by hand.
        // The calls stay balanced: the first TearDown answers the framework's SetUp, and the last
        // SetUp is answered by the framework's TearDown.
        TearDown();
        SetUp();
        MakeData(40, c.current);
        MakeWalletWith(500, c.owned);
        Record().isFirstCoinPoor = c.firstCoinPoor;
        BuildOverlay();
        // Started before Enter, because the alarm is registered during the entry itself.
        rt::LogCapture log;
        Enter();
        EXPECT_EQ(Shows(overlay->specialOffer), c.iconShows);
        // The flag means "dealt with", not "running": it is also stored when the item was owned
        // from the start, so the offer cannot begin later.
        EXPECT_EQ(StoredRecord().isOpendSpecialOffer, c.starts || c.owned > 0);
        auto opened = CloseAll();
        if (c.starts) {
            // Despite its name the field holds the end of the offer: now is 1 October 10:00, and
            // 72 hours later is 4 October 10:00.
            EXPECT_EQ(StoredRecord().specialOfferImpressionTime, "2025/10/04 10:00:00");
            EXPECT_TRUE(log.ContainsPart("RegisterSpecialOfferAlarm"));
            // Guards the index below. Only the first popup is checked, since other rules may queue
            // theirs behind it.
            ASSERT_FALSE(opened.empty());
            EXPECT_EQ(opened[0].name, "SpecialOfferPopup");
        } else {
            EXPECT_EQ(StoredRecord().specialOfferImpressionTime, "NONE");
            for (const auto& o : opened) EXPECT_NE(o.name, "SpecialOfferPopup");
        }
    }
}

TEST_F(SettingOverlayTest, TheSpecialOfferCountsDownInWholeHoursAndGoesAtZero) {
    MakeData(0, 0);
    MakeWalletWith(500);
    // A past coin shortage starts the offer on entry whatever the level, which makes this the
    // shortest way to a running 72-hour countdown.
    Record().isFirstCoinPoor = false;
    BuildOverlay();
    Enter();
    EXPECT_EQ(Text(overlay->specialOfferText), "72:00:00");
    CloseAll();
    // The calendar is frozen, so frames alone do not change the time left; the date moves first,
    // then 60 frames let the countdown tick and redraw.
    rt::Calendar::Advance(seconds(1));
    Frames(60);
    EXPECT_EQ(Text(overlay->specialOfferText), "71:59:59");
    EXPECT_TRUE(Shows(overlay->specialOffer));
    // The last second reads 00:00:00, then the icon goes and the column closes up.
    rt::Calendar::Advance(hours(72) - seconds(2));
    // 71:59:58 was added to the one second already spent, so 71:59:59 of the 72 hours are gone and
    // one second is left.
    Frames(60);
    EXPECT_EQ(Text(overlay->specialOfferText), "00:00:01");
    rt::Calendar::Advance(seconds(1));
    Frames(60);
    EXPECT_EQ(Text(overlay->specialOfferText), "00:00:00");
    EXPECT_TRUE(Shows(overlay->specialOffer));
    // One second past the end. The icon goes when the time left turns negative, not when it
    // reaches zero, which is why it was still expected above.
    rt::Calendar::Advance(seconds(1));
    Frames(60);
    EXPECT_FALSE(Shows(overlay->specialOffer));
}

TEST_F(SettingOverlayTest, CountdownTextsKeepWholeHoursAndNeverGoBelowZero) {
    // Days are not split off, so 150 hours print as three digits. Fractions are cut and not
    // rounded, so 999 ms is already zero, and negative spans are held at zero.
    struct Case {
        std::chrono::system_clock::duration left;
        const char* text;
    } cases[] = {
        {hours(51) + minutes(4) + seconds(5), "51:04:05"},
        {hours(72) - seconds(1), "71:59:59"},
        {hours(150), "150:00:00"},
        {std::chrono::milliseconds(999), "00:00:00"},
        {seconds(0), "00:00:00"},
        {-seconds(5), "00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(SettingOverlayHandler::CountdownText(c.left), c.text);
}

// --- dates that cannot be read -------------------------------------------------------------

TEST_F(SettingOverlayTest, UnreadableStoredDatesCountAsTheEarliestDate) {
    MakeData(40, 30);
    MakeWalletWith(500);
    // Marks the offer as started, so its end date is really read; being unreadable it counts as
    // long past, and the offer is over and not restarted.
    Record().isOpendSpecialOffer = true;
    Record().specialOfferImpressionTime = "31/31/2025 99:99";
    Record().isFirstBuyIAP = false;
    Record().weekendSaleStartTime = "not a date";
    // Set so that the move to a new weekend can be seen to clear it: expected false below,
    // together with the new start date.
    Record().isOpendWeekendSale = true;
    BuildOverlay();
    Enter();
    // The offer is over, so the rookie bundle's wait has passed; the sale window moves on to
    // the coming Saturday (not yet running on a Wednesday).
    EXPECT_FALSE(Shows(overlay->specialOffer));
    EXPECT_EQ(BundleShown(), "rookiepack");
    EXPECT_EQ(StoredRecord().weekendSaleStartTime, "2025/10/04 00:00:00");
    EXPECT_FALSE(StoredRecord().isOpendWeekendSale);
    EXPECT_FALSE(Shows(overlay->weekendSale));
    // The exact list also proves that neither the expired offer nor the sale, which does not run
    // yet, queued a popup.
    EXPECT_EQ(Names(CloseAll()), std::vector<std::string>{"BundlePackPopup"});
}

// --- bundles -------------------------------------------------------------------------------

TEST_F(SettingOverlayTest, BundleIconsFollowTheStoredStatesAndAvailability) {
    // The walk goes rookie, expert, master. State 2 passes on, state 1 shows the icon without a
    // popup, and state 0 offers the pack if it is available and becomes 1, or else ends the walk.
    // So the first row stops at the rookie although 100 coins would do for the expert, whose limit
    // lies between 299 and 300.
    struct Case {
        const char* name;
        int rookie, expert, master;
        bool firstBuyIAP;
        int coins, rookieBought, expertBought;
        const char* icon;   // "" for none
        const char* popup;  // the pack the popup is opened with, "" for none
        int rookieAfter, expertAfter, masterAfter;
    } cases[] = {
        {"rookie not yet available stops the walk", 0, 0, 0, true, 100, 1, 1, "", "", 0, 0, 0},
        {"rookie available: offered once", 0, 0, 0, false, 500, 0, 0, "rookiepack", "rookiepack", 1, 0, 0},
        {"rookie already bought", 0, 0, 0, false, 500, 1, 0, "", "", 0, 0, 0},
        {"rookie offered before: icon only", 1, 0, 0, true, 500, 0, 0, "rookiepack", "", 1, 0, 0},
        {"expert offered before", 2, 1, 0, true, 500, 1, 0, "expertpack", "", 2, 1, 0},
        {"expert when short of coins", 2, 0, 0, true, 299, 1, 0, "expertpack", "expertpack", 2, 1, 0},
        {"expert not with 300 coins", 2, 0, 0, true, 300, 1, 0, "", "", 2, 0, 0},
        {"master after the expert", 2, 2, 0, true, 100, 1, 1, "masterpack", "masterpack", 2, 2, 1},
        {"everything bought", 2, 2, 2, false, 100, 1, 1, "", "", 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        MakeData(40, 30);
        MakeWalletWith(c.coins, 0, c.rookieBought, c.expertBought);
        // The special offer ran out three days ago.
        Record().isOpendSpecialOffer = true;
        Record().specialOfferImpressionTime = "2025/09/28 10:00:00";
        // False stands for a first purchase already made; with the special offer over, that is
        // what makes the rookie pack available in the second row.
        Record().isFirstBuyIAP = c.firstBuyIAP;
        SetBundles(c.rookie, c.expert, c.master);
        BuildOverlay();
        Enter();
        // The icon object is renamed to the pack it stands for, so its name tells which bundle is
        // on offer.
        EXPECT_EQ(BundleShown(), c.icon);
        // Tests the first character, so rows with an empty icon name skip the sprite, which says
        // nothing while the icon is hidden.
        if (*c.icon) {
            EXPECT_EQ(overlay->bundlePack->spriteName(), std::string("icon_") + c.icon);
        }
        // Read before the popups are closed: the step from 0 to 1 is stored when the pack is
        // offered, not when its popup is dismissed.
        EXPECT_EQ(rt::Store::GetInt("ROOKIE_PACK_POPUP"), c.rookieAfter);
        EXPECT_EQ(rt::Store::GetInt("EXPERT_PACK_POPUP"), c.expertAfter);
        EXPECT_EQ(rt::Store::GetInt("MASTER_PACK_POPUP"), c.masterAfter);
        // Stays empty for rows without a popup, so the comparison also fails if some other rule
        // opens one.
        std::vector<Opened> expected;
        if (*c.popup) expected.push_back({"BundlePackPopup", rt::Value(std::string(c.popup))});
        EXPECT_EQ(CloseAll(), expected);
    }
}

TEST_F(SettingOverlayTest, NoBundleIconWhileTheSpecialOfferRuns) {
    MakeData(40, 30);
    MakeWalletWith(500);
    Record().isOpendSpecialOffer = true;
    // The offer ends tomorrow at 10:00, so 24 hours are still left on it.
    Record().specialOfferImpressionTime = "2025/10/02 10:00:00";
    // State 1 would show the rookie icon by itself, as the table above proves; its absence here is
    // therefore due to the running offer alone.
    SetBundles(1, 0, 0);
    BuildOverlay();
    Enter();
    EXPECT_TRUE(Shows(overlay->specialOffer));
    EXPECT_EQ(BundleShown(), "");
}

TEST_F(SettingOverlayTest, AnUnknownBundleStateShowsNoBundleAndTheRestStillSetsUp) {
    MakeData(40, 30);
    MakeWalletWith(1234);
    Record().isOpendSpecialOffer = true;
    Record().specialOfferImpressionTime = "2025/09/01 10:00:00";
    Record().isFirstBuyIAP = false;
    // 7 is not a state the walk knows. The expert's 1 would show an icon if the walk went on past
    // it, so the empty result proves that it stopped.
    SetBundles(7, 1, 0);
    // A Saturday: the weekend sale must still come up after the bad state.
    SetLocalNow(Local(2025, 10, 4, 9));
    BuildOverlay();
    rt::LogCapture log;
    Enter();
    EXPECT_TRUE(log.ContainsPart("unknown bundle state 7 under ROOKIE_PACK_POPUP"));
    EXPECT_EQ(BundleShown(), "");
    EXPECT_EQ(rt::Store::GetInt("ROOKIE_PACK_POPUP"), 7) << "a state nothing wrote is left as it is";
    EXPECT_TRUE(Shows(overlay->weekendSale));
    EXPECT_EQ(Text(overlay->coincount), "1,234");
    // The wallet label follows the wallet.
    Vornhale::Wallet::Gain("coin", 66, "test");
    // 1,234 and 66 make 1,300. No frame runs in between, so the label is updated by the wallet's
    // notification itself and not by polling.
    EXPECT_EQ(Text(overlay->coincount), "1,300");
    EXPECT_EQ(Names(CloseAll()), std::vector<std::string>{"WeekendSalePopup"});
}

// --- weekend sale --------------------------------------------------------------------------

TEST_F(SettingOverlayTest, TheWeekendSaleRunsFromSaturdayToMondayOncePerWeekendFromLevelEighteen) {
    // The window is half open: Saturday 00:00 belongs to it and Monday 00:00 does not. At that
    // exact moment the old start is still stored; a later entry on Monday moves it on to the 11th,
    // and that new weekend may show its popup again.
    struct Step {
        const char* name;
        int open;  // level number open, from 0 (the last unlocked level is open + 1 from 1)
        TimePoint now;
        const char* storedStart;
        bool icon;
        bool popup;
    } steps[] = {
        {"level 17: nothing", 16, Local(2025, 10, 1, 10), "NONE", false, false},
        {"level 18 on a Wednesday: the coming Saturday", 17, Local(2025, 10, 1, 10), "2025/10/04 00:00:00", false,
         false},
        {"Saturday: icon and popup", 17, Local(2025, 10, 4, 0), "2025/10/04 00:00:00", true, true},
        {"Sunday night: the icon, no second popup", 17, Local(2025, 10, 5, 23, 59, 59), "2025/10/04 00:00:00", true,
         false},
        {"Monday 00:00: the window has just ended", 17, Local(2025, 10, 6, 0), "2025/10/04 00:00:00", false, false},
        {"Monday later: the next weekend", 17, Local(2025, 10, 6, 10), "2025/10/11 00:00:00", false, false},
        {"next Saturday: its own popup", 17, Local(2025, 10, 11, 12), "2025/10/11 00:00:00", true, true},
    };
    MakeData(0, 0);
    MakeWalletWith(500);
    Record().isOpendSpecialOffer = true;  // long over, so that only the sale opens popups
    Record().specialOfferImpressionTime = "2025/01/01 00:00:00";
    BuildOverlay();
    // The order of the steps matters. They share one overlay and one record, and Sunday finds the
    // popup used up only because Saturday's step has shown it.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        StoreProgress(s.open);
        // StoreProgress only changes what is stored; packages and levels already in memory must
        // load it again, or the level 17 step's progress would still be seen at level 18.
        for (const auto& pk : *DataContainer::Data()->packages) {
            pk->LoadContext();
            for (const auto& lv : *pk->levels) lv->LoadContext();
        }
        SetLocalNow(s.now);
        Enter();
        EXPECT_EQ(StoredRecord().weekendSaleStartTime, s.storedStart);
        EXPECT_EQ(Shows(overlay->weekendSale), s.icon);
        const auto opened = Names(CloseAll());
        EXPECT_EQ(opened, s.popup ? std::vector<std::string>{"WeekendSalePopup"} : std::vector<std::string>{});
        // Takes the overlay down so that the next step's Enter is a real new entry at the new
        // date.
        Scene::CloseOverlay("SettingOverlay");
    }
}

TEST_F(SettingOverlayTest, TheWeekendSaleCountdownHidesItsIconWithoutRestacking) {
    MakeData(17, 0);
    MakeWalletWith(500);
    Record().isOpendSpecialOffer = true;
    Record().specialOfferImpressionTime = "2025/01/01 00:00:00";
    Record().weekendSaleStartTime = "2025/10/04 00:00:00";
    Record().isOpendWeekendSale = true;
    // Two seconds before the window closes on Monday at 00:00.
    SetLocalNow(Local(2025, 10, 5, 23, 59, 58));
    BuildOverlay();
    Enter();
    EXPECT_EQ(Text(overlay->weekendSaleTime), "00:00:02");
    // Taken while the icon is visible and stacked, for comparison after it has gone.
    const rt::Vec3 at = overlay->weekendSale->transform().localPosition();
    // The three ticks read one second, zero and then past the end; like the special offer's icon,
    // this one goes on the tick after zero.
    for (int i = 0; i < 3; ++i) {
        rt::Calendar::Advance(seconds(1));
        Frames(60);
    }
    EXPECT_FALSE(Shows(overlay->weekendSale));
    // The position must be unchanged to the last bit: the end of this countdown hides the icon and
    // leaves its place alone.
    EXPECT_EQ(overlay->weekendSale->transform().localPosition(), at);
}

// --- holiday pack --------------------------------------------------------------------------

TEST_F(SettingOverlayTest, TheHolidayPackComesOnlyAfterTheSpecialOfferAndWhileNotBought) {
    // icon and popup are separate expectations because they can differ: on 26 December the popup
    // still opens, while the icon, whose countdown ended at 00:00 that day, is hidden.
    struct Case {
        const char* name;
        TimePoint now;
        bool offerStarted;
        bool bought;
        bool icon;
        bool popup;
    } cases[] = {
        {"in the window", Local(2025, 12, 1, 10), true, false, true, true},
        {"bought this window", Local(2025, 12, 1, 10), true, true, false, false},
        {"before the special offer", Local(2025, 12, 1, 10), false, false, false, false},
        {"outside the window", Local(2025, 11, 20, 10), true, false, false, false},
        // The last day passes the holiday test, but its countdown to 00:00 is already over.
        {"on the last day", Local(2025, 12, 26, 10), true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        SetLocalNow(c.now);
        // Level 10 is below the 15 that starts the special offer, and progress 10 is below the
        // weekend sale's 18, so neither adds a popup to the list.
        MakeData(10, 10);
        MakeWalletWith(500);
        Record().isOpendSpecialOffer = c.offerStarted;
        Record().specialOfferImpressionTime = c.offerStarted ? "2025/01/01 00:00:00" : "NONE";
        Record().isBuyHolidayPack = c.bought;
        // With the three bundles finished, the bundle walk passes through without an icon or
        // popup.
        SetBundles(2, 2, 2);
        BuildOverlay();
        Enter();
        EXPECT_EQ(Shows(overlay->holidayPack), c.icon);
        const auto opened = Names(CloseAll());
        EXPECT_EQ(opened, c.popup ? std::vector<std::string>{"HolidayPackPopup"} : std::vector<std::string>{});
        // The flag follows the popup and not the icon: on the last day it is stored although no
        // icon shows.
        EXPECT_EQ(StoredRecord().isOpendHolidayPack, c.popup);
    }
}

// Both could apply on 1 December: the offer starts on this entry, and the date lies in the holiday
// window. Closing the offer's popup runs the rules again, and that second run must not let the
// holiday pack in.
TEST_F(SettingOverlayTest, TheSpecialOfferPopupsCloseNeverOffersTheHolidayPack) {
    SetLocalNow(Local(2025, 12, 1, 10));
    MakeData(10, 10);
    MakeWalletWith(500);
    Record().isFirstCoinPoor = false;
    BuildOverlay();
    Enter();
    // The offer starts now and its popup closes; the holiday pack waits for a later entry.
    EXPECT_EQ(Names(CloseAll()), std::vector<std::string>{"SpecialOfferPopup"});
    EXPECT_TRUE(Shows(overlay->specialOffer));
    EXPECT_FALSE(Shows(overlay->holidayPack));
    // The flag must stay clear, otherwise the later entry would take the holiday popup as already
    // shown.
    EXPECT_FALSE(StoredRecord().isOpendHolidayPack);
}

// --- restacking and sliding ----------------------------------------------------------------

TEST_F(SettingOverlayTest, VisibleIconsStackFromTheTopAndHiddenOnesKeepTheirPlace) {
    OnASaturdayWithTheOfferAndTheSaleOpen();
    BuildOverlay();
    // Taken before entry, since entering restacks the columns; a hidden icon must still be here
    // afterwards.
    const rt::Vec3 holidayAt = overlay->holidayPack->transform().localPosition();
    Enter();
    // Left: the special offer and the sale; right: the lucky spin alone.
    ASSERT_TRUE(Shows(overlay->specialOffer));
    ASSERT_TRUE(Shows(overlay->weekendSale));
    // The left column begins at -2.7 and goes down 3.3 per visible icon, so the sale directly
    // below stands at -6.0 and the hidden icons between them take no room.
    EXPECT_EQ(overlay->specialOffer->transform().localPosition(), (rt::Vec3{-4.12f, -2.7f, -1}));
    EXPECT_EQ(overlay->weekendSale->transform().localPosition(), (rt::Vec3{-4.12f, -6.0f, -1}));
    EXPECT_EQ(overlay->holidayPack->transform().localPosition(), holidayAt);
    EXPECT_EQ(overlay->luckySpin->transform().localPosition(), (rt::Vec3{4.12f, -2.7f, -1}));
    // The remembered place is the restacked one, -6.0, the same as the sale's icon has now.
    // Sliding back has to end there.
    EXPECT_EQ(overlay->orgLeftItemPos[3], (rt::Vec3{-4.12f, -6.0f, -1}));

    // Three visible on the left.
    overlay->bundleIcon->SetActive(true);
    // Switching an icon on does not move anything by itself. After this call the bundle takes -6.0
    // between the other two and pushes the sale down to -9.3.
    overlay->Restack();
    EXPECT_EQ(overlay->specialOffer->transform().localPosition().y, -2.7f);
    EXPECT_FLOAT_EQ(overlay->bundleIcon->transform().localPosition().y, -6.0f);
    EXPECT_FLOAT_EQ(overlay->weekendSale->transform().localPosition().y, -9.3f);
}

TEST_F(SettingOverlayTest, HiddenIconsSlideOutAndComeBackOnTheirOwn) {
    MakeData(0, 0);
    MakeWalletWith(500);
    // Starts the special offer, so that the left column has an icon to slide as well as the right.
    Record().isFirstCoinPoor = false;
    BuildOverlay();
    Enter();
    CloseAll();
    // The home places, read after the popups are closed because a close may run the rules and
    // restack.
    const rt::Vec3 offerAt = overlay->specialOffer->transform().localPosition();
    const rt::Vec3 spinAt = overlay->luckySpin->transform().localPosition();
    overlay->HideOverlay();
    EXPECT_TRUE(overlay->isHide);
    // Three frames are enough to see the direction: the left column leaves towards negative x, the
    // right one towards positive x.
    Frames(3);
    EXPECT_LT(overlay->specialOffer->transform().localPosition().x, offerAt.x);
    EXPECT_GT(overlay->luckySpin->transform().localPosition().x, spinAt.x);
    // A tenth of a second later they turn back, and half a second after that they are home.
    Frames(4);
    EXPECT_FALSE(overlay->isHide);
    Frames(32);
    // Exact equality, not a tolerance: the slide has to finish on the remembered place, or
    // repeated hiding would make the icons drift.
    EXPECT_EQ(overlay->specialOffer->transform().localPosition(), offerAt);
    EXPECT_EQ(overlay->luckySpin->transform().localPosition(), spinAt);
    // Hiding twice restarts nothing; showing while shown does nothing.
    overlay->ShowOverlay();
    EXPECT_FALSE(overlay->isHide);
}

TEST_F(SettingOverlayTest, HidingForGoodReachesTenUnitsOutInHalfASecond) {
    MakeData(0, 0);
    MakeWalletWith(500);
    BuildOverlay();
    Enter();
    const rt::Vec3 spinAt = overlay->luckySpin->transform().localPosition();
    // Hidden again every frame (a finger held on the map): the icons stay out.
    for (int i = 0; i < 40; ++i) {
        overlay->HideOverlay();
        Frames(1);
    }
    EXPECT_TRUE(overlay->isHide);
    // Ten units further out than home, and not more, although HideOverlay was called 40 times:
    // repeated calls do not add up.
    EXPECT_FLOAT_EQ(overlay->luckySpin->transform().localPosition().x, spinAt.x + 10);
}

// --- countdowns and the overlay's activity -------------------------------------------------

TEST_F(SettingOverlayTest, CountdownsRunOnlyWhileTheOverlayIsActive) {
    MakeData(0, 0);
    MakeWalletWith(500);
    Record().isFirstCoinPoor = false;
    BuildOverlay();
    Enter();
    CloseAll();
    rt::Calendar::Advance(seconds(1));
    Frames(60);
    EXPECT_EQ(Text(overlay->specialOfferText), "71:59:59");
    Scene::CloseOverlay("SettingOverlay");
    // The date moves on while the overlay is off, and the label must keep its old text through two
    // seconds' worth of frames.
    rt::Calendar::Advance(seconds(10));
    Frames(120);
    EXPECT_EQ(Text(overlay->specialOfferText), "71:59:59");
    // A rule run while the overlay is off shows the icon but starts no countdown.
    overlay->SetSpecialOffer(false, false);
    EXPECT_TRUE(Shows(overlay->specialOffer));
    rt::Calendar::Advance(seconds(10));
    Frames(120);
    EXPECT_EQ(Text(overlay->specialOfferText), "71:59:59");
    // Back on: the count goes on from now.
    Enter();
    // The text comes from the stored end and the present date, not from counted ticks: 1, 10 and
    // 10 seconds have passed, and 72:00:00 less 21 seconds is 71:59:39.
    EXPECT_EQ(Text(overlay->specialOfferText), "71:59:39");
}

TEST_F(SettingOverlayTest, LeavingStopsFollowingTheWallet) {
    MakeData(0, 0);
    MakeWalletWith(500);
    BuildOverlay();
    Enter();
    EXPECT_EQ(Text(overlay->coincount), "500");
    Scene::CloseOverlay("SettingOverlay");
    Vornhale::Wallet::Gain("coin", 100, "test");
    // The label keeps its old amount, which shows that leaving dropped the subscription; the next
    // entry reads the wallet afresh and shows 600.
    EXPECT_EQ(Text(overlay->coincount), "500");
    Enter();
    EXPECT_EQ(Text(overlay->coincount), "600");
    // Entering twice subscribes once.
    Enter();
    rt::LogCapture log;
    Vornhale::Wallet::Use("coin", 600, "test");
    EXPECT_EQ(Text(overlay->coincount), "0");
}

// --- buttons and their popups --------------------------------------------------------------

TEST_F(SettingOverlayTest, IconsOpenTheirPopupsAndTheCloseRunsTheRulesAgain) {
    OnASaturdayWithTheOfferAndTheSaleOpen();
    BuildOverlay();
    Enter();
    // Both popups count as shown already, so the entry queues nothing and the lists below hold
    // just what the clicks open.
    ASSERT_TRUE(CloseAll().empty());

    overlay->OnClickSpecialOffer();
    EXPECT_EQ(Names(CloseAll()), std::vector<std::string>{"SpecialOfferPopup"});
    EXPECT_TRUE(Shows(overlay->specialOffer)) << "the close puts the running offer's icon back";
    rt::Calendar::Advance(seconds(1));
    Frames(60);
    // The offer ends 24 hours after the start of this test, and one second has passed. A tick at
    // all shows that the close started the countdown again.
    EXPECT_EQ(Text(overlay->specialOfferText), "23:59:59") << "and its countdown";

    overlay->OnClickWeekendSale();
    EXPECT_EQ(Names(CloseAll()), std::vector<std::string>{"WeekendSalePopup"});
    EXPECT_TRUE(Shows(overlay->weekendSale));

    overlay->OnClickSetting();
    EXPECT_EQ(CloseAll(), (std::vector<Opened>{{"SettingPopup", rt::Value(std::string("Setting"))}}));

    // The click handler takes the pack from the name of the clicked icon's object, so renaming it
    // is enough to choose the pack without any stored bundle state.
    overlay->bundleIcon->SetName("expertpack");
    overlay->OnClickBundlePack(rt::Value(rt::Ref<rt::Component>(overlay->bundleIcon->GetComponent<GlimUIItem>())));
    EXPECT_EQ(CloseAll(), (std::vector<Opened>{{"BundlePackPopup", rt::Value(std::string("expertpack"))}}));
}

TEST_F(SettingOverlayTest, TheStoreOffersFreeCoinsOnlyWhenShortAndAVideoIsReady) {
    // Both conditions are needed: fewer than 150 coins and a video that is ready. 149 and 150
    // stand on either side of the limit, and the last row is short of coins but has no video.
    struct Case {
        int coins;
        bool video;
        bool freeCoins;
    } cases[] = {{149, true, true}, {150, true, false}, {100, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coins << " coins, video " << c.video);
        TearDown();
        SetUp();
        MakeData(0, 0);
        MakeWalletWith(c.coins);
        Record().isOpendSpecialOffer = true;
        Record().specialOfferImpressionTime = "2025/01/01 00:00:00";
        rt::Ref<API::Ads::AdManager> ads;
        if (c.video) {
            rt::GameObject::Create("LogEventManager")->AddComponent<API::LogEvent::LogEventManager>(true);
            API::Ads::AdManager::SceneSettings s;
            s.androidSetting.IsUseApplovin = true;
            s.androidSetting.SDK_KEY_APPLOVIN = "sdk-key";
            s.androidSetting.FULL_ID_APPLOVIN = "full-unit";
            s.androidSetting.REWARD_ID_APPLOVIN = "reward-unit";
            ads = rt::GameObject::Create("AdManager")->AddComponent<API::Ads::AdManager>(std::move(s));
            Frames(3);
            // Checked as a precondition, so that an ad that did not load is not mistaken for a
            // wrong decision by the overlay.
            ASSERT_TRUE(ads->IsRewardVideoAvailable());
        }
        BuildOverlay();
        Enter();
        // Clears whatever the entry queued, so that the next list starts with the store.
        CloseAll();
        overlay->OnClickStore();
        // The free coins popup follows the store's close, so CloseAll is needed to bring it out;
        // looking once at the open popup would show just the store.
        const auto opened = Names(CloseAll());
        EXPECT_EQ(opened, c.freeCoins ? (std::vector<std::string>{"StorePopup", "FreeCoinsPopup"})
                                      : std::vector<std::string>{"StorePopup"});
    }
}

// --- weekend quest and weekly challenge ----------------------------------------------------

TEST_F(SettingOverlayTest, TheWeekendQuestShowsItsGoalAndAnnouncesItselfOnce) {
    MakeData(0, 0);
    MakeWalletWith(500);
    Record().isOpendSpecialOffer = true;
    Record().specialOfferImpressionTime = "2025/01/01 00:00:00";
    // The hooks capture these by reference, so assigning to them later changes what the overlay is
    // told on its next entry, without installing the hooks again.
    bool isNew = true, reward = false, allRewarded = false;
    int32_t stage = 1;
    LevelQuest::Hooks quest;
    quest.isShowWeekendQuest = [] { return true; };
    quest.facts = [&] {
        LevelQuest::Facts f;
        f.running = true;
        f.hasReward = reward;
        // The quest number counts from 0 and picks the goal: stage 1 takes 10 out of 5, 10 and 20,
        // hence "3/10" below.
        f.questNumber = stage;
        f.collectCount = 3;
        f.quantities = {5, 10, 20};
        f.collectSprite = "bbl_blue";
        return f;
    };
    LevelQuest::Install(std::move(quest));
    MapFeatures::QuestHooks more;
    more.isNewWeekendQuest = [&] { return isNew; };
    // Clears the flag as soon as the overlay reports the announcement, so later entries do not
    // announce the quest again.
    more.shownNewWeekendQuest = [&] { isNew = false; };
    more.isGetWeekendQuestAllReward = [&] { return allRewarded; };
    more.getWeekendEndDate = [] { return Local(2025, 10, 6); };
    MapFeatures::InstallQuest(std::move(more));
    BuildOverlay();
    Enter();
    EXPECT_TRUE(Shows(overlay->weekendQuest));
    EXPECT_EQ(Text(overlay->weekendCollect), "3/10");
    EXPECT_EQ(overlay->collectIcon->spriteName(), "bbl_blue");
    // From Wednesday 10:00 to Monday 00:00 is four days and 14 hours, or 110 hours.
    EXPECT_EQ(Text(overlay->weekendQuestText), "110:00:00");
    // The quest popup gets 0 when the overlay opens it by itself and 1 when the icon is tapped, as
    // the end of this test shows.
    EXPECT_EQ(CloseAll(), (std::vector<Opened>{{"WeekendQuestPopup", rt::Value(int32_t{0})}}));
    EXPECT_FALSE(isNew);

    // A finished stage's reward: the alert, then the stage popup unless all are rewarded.
    reward = true;
    Enter();
    EXPECT_EQ(CloseAll(), (std::vector<Opened>{{"WeekendQuestAlertPopup", rt::Value(int32_t{0})},
                                               {"WeekendQuestPopup", rt::Value(int32_t{0})}}));
    allRewarded = true;
    Enter();
    EXPECT_EQ(Names(CloseAll()), std::vector<std::string>{"WeekendQuestAlertPopup"});

    // Every stage done: no icon, the alert only while a reward waits.
    stage = 3;
    // Stage 3 lies past the last of the three goals, 0 to 2, which is how a finished quest looks
    // to the overlay.
    Enter();
    EXPECT_FALSE(Shows(overlay->weekendQuest));
    EXPECT_EQ(Names(CloseAll()), std::vector<std::string>{"WeekendQuestAlertPopup"});

    // The icon opens every stage; its close starts the countdown again.
    stage = 1;
    reward = false;
    Enter();
    overlay->OnClickWeekendQuest();
    rt::Calendar::Advance(seconds(5));
    Frames(120);
    EXPECT_EQ(Text(overlay->weekendQuestText), "110:00:00") << "stopped while the popup is up";
    EXPECT_EQ(CloseAll(), (std::vector<Opened>{{"WeekendQuestPopup", rt::Value(int32_t{1})}}));
    // The close works out the time left anew, so the five seconds spent in the popup are taken off
    // at once: 110:00:00 becomes 109:59:55.
    EXPECT_EQ(Text(overlay->weekendQuestText), "109:59:55");
}

// No hooks are installed here, and SetUp has reset both features, so the overlay has to manage
// with their defaults. The lucky spin does not depend on them and still shows.
TEST_F(SettingOverlayTest, WithoutLiveOpsNeitherTheQuestNorTheChallengeShows) {
    MakeData(0, 0);
    MakeWalletWith(500);
    BuildOverlay();
    Enter();
    EXPECT_FALSE(Shows(overlay->weekendQuest));
    EXPECT_FALSE(Shows(overlay->challenge));
    EXPECT_TRUE(Shows(overlay->luckySpin));
    EXPECT_FALSE(Shows(overlay->connectButton));
}

TEST_F(SettingOverlayTest, ANewChallengeWeekAlertsAndItsPlayGoesToTheChallenge) {
    MakeData(0, 0);
    MakeWalletWith(500);
    Record().isOpendSpecialOffer = true;
    Record().specialOfferImpressionTime = "2025/01/01 00:00:00";
    bool isNew = true;
    MapFeatures::ChallengeHooks week;
    week.isShowWeekdaysQuest = [] { return true; };
    week.showFlag = [] { return true; };
    week.isNewWeekdaysQuest = [&] { return isNew; };
    week.shownNewWeekdaysQuest = [&] { isNew = false; };
    week.getWeekdaysEndDate = [] { return Local(2025, 10, 1, 10, 0, 2); };
    MapFeatures::InstallChallenge(std::move(week));
    BuildOverlay();
    rt::LogCapture log;
    Enter();
    EXPECT_TRUE(log.Contains("TestChallengeTrue"));
    EXPECT_TRUE(Shows(overlay->challenge));
    EXPECT_EQ(Text(overlay->challengeTime), "00:00:02");
    // Closing with 1 is the alert's "play" answer; closing with an empty value, as CloseAll does
    // by default, would not ask for the challenge.
    const auto opened = CloseAll([](const std::string&) { return rt::Value(int32_t{1}); });
    EXPECT_EQ(opened, (std::vector<Opened>{{"ChallengeAlertPopup", rt::Value(int32_t{1})}}));
    // The scene change takes some frames after the close before the challenge screen is entered.
    Frames(10);
    // Exactly one entry, checked with ASSERT because the next line indexes into the list.
    ASSERT_EQ(challengeScene->params.size(), 1u);
    EXPECT_EQ(challengeScene->params[0], rt::Value(false));
}

TEST_F(SettingOverlayTest, TheChallengeCountdownEndsWithZerosAndTheIconGoes) {
    MakeData(0, 0);
    MakeWalletWith(500);
    MapFeatures::ChallengeHooks week;
    week.isShowWeekdaysQuest = [] { return true; };
    week.showFlag = [] { return true; };
    // One second is left, so the first tick reads zero and the following one hides the icon; the
    // third shows that nothing changes after that.
    week.getWeekdaysEndDate = [] { return Local(2025, 10, 1, 10, 0, 1); };
    MapFeatures::InstallChallenge(std::move(week));
    BuildOverlay();
    Enter();
    CloseAll();
    for (int i = 0; i < 3; ++i) {
        rt::Calendar::Advance(seconds(1));
        Frames(60);
    }
    // The label keeps its last text even though its icon is hidden, and does not run below zero.
    EXPECT_EQ(Text(overlay->challengeTime), "00:00:00");
    EXPECT_FALSE(Shows(overlay->challenge));
}

// --- the developer label -------------------------------------------------------------------

TEST_F(SettingOverlayTest, TheDataSetLabelShowsOnlyWithTheCheat) {
    MakeData(0, 0);
    MakeWalletWith(500);
    // The postfix is process-wide, so the test puts it back to empty at its end.
    DataContainer::SetPostfix("pavokB");
    BuildOverlay();
    Enter();
    EXPECT_FALSE(overlay->dataSet->gameObject().activeSelf());
    // The cheat is one bit added to the default user level, so the rest of the level stays as it
    // was.
    Vornhale::Profile::SetUserLv(Vornhale::Profile::DEFAULT_USER_LV | Vornhale::Profile::ENABLE_CHEAT);
    // Whether the label shows is decided on entry, so raising the level needs another one to take
    // effect.
    Enter();
    EXPECT_TRUE(overlay->dataSet->gameObject().activeSelf());
    EXPECT_EQ(Text(overlay->dataSet), "DataSet : pavokB");
    DataContainer::SetPostfix("");
}

TEST_F(SettingOverlayTest, TheDataSetLabelSwitchesTheSetAndTheMapRereadsIt) {
    MakeData(0, 0);
    MakeWalletWith(500);
    DataContainer::SetPostfix("pavokA");
    Vornhale::Profile::SetUserLv(Vornhale::Profile::DEFAULT_USER_LV | Vornhale::Profile::ENABLE_CHEAT);
    map = LevelSceneHandler::Build(gameRoot)->GetComponent<LevelSceneHandler>();
    AddRecordingPopup("DailyPopup");
    BuildOverlay();
    // Enter is not called in this test: the map brings its overlay up itself when its scene opens.
    Scene::ChangeTo("LevelScene");
    Frames(30);
    ASSERT_TRUE(Scene::FindOverlayMember("SettingOverlay")->activeSelf()) << "the map shows its overlay";
    EXPECT_EQ(Text(overlay->dataSet), "DataSet : pavokA");
    // Holding the old root keeps it alive, so a new root cannot share its address and the
    // comparison below is sound.
    auto before = DataContainer::Data();

    overlay->OnClickDataSet();
    auto after = DataContainer::Data();
    ASSERT_NE(after, before);
    EXPECT_EQ(Text(overlay->dataSet), "DataSet : pavokB");
    ASSERT_TRUE(after->packages && !after->packages->empty());
    // Compares identity and not content, which proves that the map dropped the old set's page and
    // took the one from the new root.
    EXPECT_EQ(map->mapItems.at(0).map, after->packages->front()) << "the map shows the new set's pages";

    // A cloud sync seen since: the map reads its data again; the same flag changes nothing.
    map->mapItems.clear();
    rt::Store::SetInt("DATA_SYNC_FIREBASE", 1);
    // The argument is the flag seen earlier. 1 equals the stored 1, so nothing happens; 0 below
    // differs from it and sets off the reread.
    overlay->CheckCloudSync(1);
    EXPECT_TRUE(map->mapItems.empty());
    overlay->CheckCloudSync(0);
    EXPECT_FALSE(map->mapItems.empty());
    DataContainer::SetPostfix("");
}

}  // namespace
