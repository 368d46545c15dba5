// The start-up director in whole test processes: its start-up sequence and first screen, the
// first-frame steps, the migrations for stored install versions, the one-time data-set reset,
// the holiday reset, the wallet hook with the package conversion, and the pause handler.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <string>
#include <vector>

#include "core/DateText.h"
#include "data/Records.h"
#include "services/AdManager.h"
#include "core/StaticClass.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "support/StartupTestKit.h"

namespace {

using namespace std::chrono;
using namespace startup_test;
using Vornhale::Wallet;

// What the play scene logs on entry. Each argument carries its type, so a changed argument type
// fails the comparison too, and "[frame 0]" pins the entry inside the scene load.
constexpr const char* kPlayEnter = "PlayScene placeholder : OnEnterScene isEdit=False(Bool), addMoveCount=0(Int32) [frame 0]";

// The keys of the records the director reads, for a stored data set: found by loading that set
// the way the director does, then forgetting the tree again.
struct Keys {
    std::string firstPackage, firstLevel, userdata;
    // The digits are array positions, so these are the levels at 16, 17 and 18 of the package at
    // position 2, the ones the level migration deals with.
    std::string third16, third17, third18;
};

class DirectorTest : public StartupTest {
protected:
    // To be called before Start(), and before storing records under the keys it returns. It leaves
    // "DataSet" in the store on purpose: the start that follows then loads the same set, and the
    // keys fit.
    Keys KeysOf(const std::string& set) {
        rt::Store::SetString("DataSet", set);
        // No director is running yet to join the loaded set with the master set, so the merge is
        // hooked up by hand; the keys would otherwise not be those of the merged tree.
        DataSetLoader::OnMergeLevels.Add(
            [](const std::shared_ptr<Data::Root>& s, const std::shared_ptr<Data::Root>& m) { DataSetLoader::MergeLevels(s, m); });
        EXPECT_TRUE(DataSetLoader::Load());
        Keys k;
        k.firstPackage = Package(0)->key.value_or("");
        k.firstLevel = LevelOf(0, 0)->key.value_or("");
        k.userdata = DataContainer::Data()->userdata->key.value_or("");
        k.third16 = LevelOf(2, 16)->key.value_or("");
        k.third17 = LevelOf(2, 17)->key.value_or("");
        k.third18 = LevelOf(2, 18)->key.value_or("");
        // From here on everything the load left in memory is undone, so that the start under test
        // loads its own tree. The hook goes too, or the levels would be merged by this handler as
        // well during that start.
        DataContainer::SetData(nullptr);
        DataContainer::SetPostfix("");
        DataSetLoader::OnMergeLevels.Clear();
        ContextPool::Reset();
        return k;
    }

    static void StoreLevel(const std::string& key, Data::LevelRecord r) {
        rt::Store::SetString(key, Data::RecordJson<Data::LevelRecord>::Write(r));
    }
    static Data::LevelRecord StoredLevel(const std::string& key) {
        // Reads what the store holds, not the live record, so a test can tell whether a change was
        // really written. The same goes for the two readers below.
        Data::LevelRecord r;
        Data::RecordJson<Data::LevelRecord>::Read(rt::Store::GetString(key, ""), r);
        return r;
    }
    static Data::PackageRecord StoredPackage(const std::string& key) {
        Data::PackageRecord r;
        Data::RecordJson<Data::PackageRecord>::Read(rt::Store::GetString(key, ""), r);
        return r;
    }
    static Data::UserDataRecord StoredUser(const std::string& key) {
        Data::UserDataRecord r;
        Data::RecordJson<Data::UserDataRecord>::Read(rt::Store::GetString(key, ""), r);
        return r;
    }
    // An install that has run before (not a first run) with this install version.
    static void Installed(const std::string& version) {
        // Both versions are set alike, so the stored data does not look like an install in the
        // middle of an update.
        rt::Store::SetString("InstallVersion", version);
        rt::Store::SetString("CurrentVersion", version);
        // A stored last-played time is what marks the install as used before. The date lies eleven
        // days before the time these tests start at, March 12, 2025, 10:00 UTC.
        rt::Store::SetString("lastPlayed", Vornhale::DateText::Format(Utc(2025, 3, 1)));
    }
};

// --- start-up sequence and first screen --------------------------------------------------------

TEST_F(DirectorTest, AFreshInstallEntersThePlaySceneWithTheFirstLevelInsideTheStartUp) {
    // Capturing begins before Start(), because the lines checked below are logged during the scene
    // load itself.
    rt::LogCapture log;
    Start();

    // Everything below happened inside the scene load, before frame 1.
    EXPECT_EQ(rt::Time::frameCount(), 0);
    const std::vector<std::string> order = {
        "Is he oldUser ? False / Already Reset DataSet ? False / dataset =  /",
        "Reset He's dataset X",
        "New transition name - Delay",
        "scene:None",
        "=============== [ PlayScene ] ===============",
        "PlayScene placeholder : DoDataExchange [frame 0]",
        kPlayEnter,
    };
    // Each search begins behind the previous hit, so the lines have to come in this order, while
    // other lines may stand between them.
    int at = 0;
    for (const auto& line : order) {
        int found = log.IndexOf(line, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << line;
        at = found + 1;
    }
    EXPECT_FALSE(log.ContainsPart("LevelScene placeholder"));
    // This is the first screen of the process, so there is no earlier scene to leave.
    EXPECT_FALSE(log.ContainsPart("OnWillLeaveScene"));

    auto root = DataContainer::Data();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->currentPackage, Package(0));
    EXPECT_EQ(root->currentLevel, LevelOf(0, 0));
    // Level numbers start at 0 and run on across packages, so the second package begins at the
    // size of the first.
    EXPECT_EQ(LevelOf(1, 0)->levelNumber, static_cast<int32_t>(Package(0)->levels->size()));
    EXPECT_EQ(Package(1)->index, 1);

    EXPECT_EQ(Scene::TransitionName(), "Delay");
    EXPECT_FLOAT_EQ(Scene::SceneChangeTime(), 0.6f);
    EXPECT_TRUE(Scene::EnableAndroidEscapeEvent());
    EXPECT_EQ(rt::Time::targetFrameRate(), 60);
    EXPECT_FALSE(rt::Input::multiTouchEnabled());
    ASSERT_TRUE(Director::textMeshEx);
    EXPECT_EQ(Director::textMeshEx->gameObject().name(), "Director");
    EXPECT_TRUE(Vornhale::Context::VHPlatform);

    // The scene enters fully on a later frame; the first-run time waits for the first frame.
    EXPECT_FALSE(rt::Store::HasKey("first_run_time"));
    // OnDidEnterScene arrives on frame 1; the second frame leaves room for what follows it.
    Frames(2);
    EXPECT_TRUE(log.Contains("PlayScene placeholder : OnDidEnterScene [frame 1]"));
    EXPECT_TRUE(Scene::HasEnteredFirstScene());
    EXPECT_FALSE(VHSoundHelper::IsPlaying("background_sound"));  // the play screen starts its own
}

TEST_F(DirectorTest, APlayerWhoClearedTheFirstLevelStartsOnTheMapWithMusic) {
    Keys k = KeysOf("pavokA");
    Installed("1.0");
    // The cleared first level is what sends the start to the map; without it the play scene would
    // open, as on a fresh install.
    StoreLevel(k.firstLevel, {.locked = false, .isClear = true, .starCount = 2});
    rt::LogCapture log;
    Start();
    EXPECT_TRUE(log.Contains("LevelScene placeholder : OnEnterScene [False(Bool), False(Bool)] [frame 0]"));
    EXPECT_FALSE(log.ContainsPart("PlayScene placeholder"));
    Frames(1);  // the music fades in from the next tween step
    EXPECT_TRUE(VHSoundHelper::IsPlaying("background_sound"));
    // On the map no level has been picked yet, whereas the start into the play scene sets the
    // first one.
    EXPECT_FALSE(DataContainer::Data()->currentLevel);
}

TEST_F(DirectorTest, MusicSwitchedOffIsNotStartedOnTheMap) {
    Keys k = KeysOf("pavokB");
    Installed("1.0");
    // The setting is read from the store at start-up, so it has to be in place before Start().
    rt::Store::SetInt("Sound.enableBGM", 0);
    StoreLevel(k.firstLevel, {.locked = false, .isClear = true});
    Start();
    Frames(1);
    EXPECT_EQ(Scene::CurrentScene()->name(), "LevelScene");
    EXPECT_FALSE(VHSoundHelper::IsPlaying("background_sound"));
}

TEST_F(DirectorTest, ALoadedLoadingSceneIsUnloadedBeforeTheFirstScreen) {
    rt::SceneManager::Register("Loading", [] { rt::GameObject::Create("LoadingArt"); });
    ASSERT_TRUE(rt::SceneManager::LoadSceneNow("Loading"));
    rt::LogCapture log;
    StartOptions options;
    // The start scene is loaded next to "Loading" instead of replacing it, so it falls to the
    // director to unload it.
    options.additive = true;
    Start(options);
    EXPECT_TRUE(log.Contains("scene:Loading"));
    rt::Scene* loading = rt::SceneManager::GetSceneByName("Loading");
    // Either outcome will do: the scene is no longer known, or it is known but not loaded.
    EXPECT_TRUE(!loading || !loading->isLoaded());
    EXPECT_EQ(Scene::CurrentScene()->name(), "PlayScene");
}

TEST_F(DirectorTest, WithoutADataSetTheStartUpEndsWithoutAScreen) {
    rt::Resources::SetRoots({std::string(PLK_TEST_SOURCE_DIR) + "/resources"});  // no data sets here
    rt::LogCapture log;
    Start();
    Frames(3);
    EXPECT_TRUE(log.Contains("Director : no level data; the start-up stops here."));
    // A copy of the log is searched from the stop line on. Only what comes after that line
    // matters, since earlier steps may mention the root for good reasons.
    const auto texts = log.texts();
    const auto stop = std::find(texts.begin(), texts.end(), "Director : no level data; the start-up stops here.");
    EXPECT_TRUE(std::none_of(stop, texts.end(), [](const std::string& t) { return t.find("Data.Root") != std::string::npos; }))
        << "nothing reads the missing tree after the stop";
    EXPECT_FALSE(Scene::CurrentScene());
}

// --- first frame -------------------------------------------------------------------------------

TEST_F(DirectorTest, TheFirstFrameCapsVoicesRecordsTheFirstRunAndUnlocksTheFirstPackage) {
    Keys k = KeysOf("pavokC");
    // clearCount is static, so any value other than 0 shows when the reset happens: still 7 after
    // the scene load, 0 after the first frame.
    Director::clearCount = 7;
    Start();
    EXPECT_EQ(Director::clearCount, 7);  // not before the first frame
    Frames(1);
    EXPECT_EQ(Director::clearCount, 0);

    EXPECT_FALSE(VHSound::Instance().warnOnSkip);
    // The most voices each clip may play at once. A clip that cannot be found fails the ASSERT
    // below, before its entry is read.
    const std::pair<const char*, int> caps[] = {
        {"bubble_pop1", 5},    {"bubble_fall", 3},    {"54_common fill", 3}, {"clear_bubbles1", 2},
        {"clear_bubbles6", 2}, {"common_getcoin", 5}, {"reward_get", 1},     {"bubble_magic", 8},
    };
    for (auto [clip, voices] : caps) {
        auto* info = VHSound::Instance().FindClipInfoByName(clip);
        ASSERT_TRUE(info) << clip;
        EXPECT_EQ(info->maxCnt, voices) << clip;
    }

    // A first run writes the time (and saves it at once) and starts no day event.
    auto stored = Vornhale::DateText::Parse(rt::Store::GetString("first_run_time", ""));
    ASSERT_TRUE(stored);
    // The stored time is the start time of the test's calendar, parsed back from the text form.
    EXPECT_EQ(*stored, Utc(2025, 3, 12, 10));

    EXPECT_TRUE(DataContainer::Data()->userdata->record().isFirstPlay);
    EXPECT_FALSE(Package(0)->record().locked);
    EXPECT_FALSE(LevelOf(0, 0)->record().locked);
    // Opening the first package opens its first level and no other.
    EXPECT_TRUE(LevelOf(0, 1)->record().locked);

    // The records are read from the store after the process has ended, which shows that the
    // unlocks were written and not just held in memory.
    Restart();
    EXPECT_FALSE(StoredPackage(k.firstPackage).locked);
    EXPECT_FALSE(StoredLevel(k.firstLevel).locked);
    EXPECT_TRUE(StoredUser(k.userdata).isFirstPlay);
    EXPECT_TRUE(rt::Store::HasKey("first_run_time"));
}

TEST_F(DirectorTest, AnUnlockedFirstPackageLeavesBothRecordsAsTheyAre) {
    Keys k = KeysOf("pavokA");
    Installed("1.0");
    rt::Store::SetString(k.firstPackage, R"({"isClear":false,"locked":false})");
    StoreLevel(k.firstLevel, {.locked = true, .tryCount = 4});  // only a package unlock opens it
    // The text is compared as a whole, so even rewriting the record with equal values in another
    // form would be noticed.
    const std::string levelText = rt::Store::GetString(k.firstLevel);
    Start();
    Frames(1);
    EXPECT_EQ(rt::Store::GetString(k.firstLevel), levelText);
    EXPECT_TRUE(LevelOf(0, 0)->record().locked);
}

struct DayCase {
    const char* name;
    // Subtracted from the start time to get the stored first run; a negative value puts the first
    // run in the future.
    std::chrono::system_clock::duration sinceFirstRun;
    bool sendsDayEvent;
};

TEST_F(DirectorTest, TheDayEventFollowsWholeDaysSinceTheFirstRun) {
    // Days are counted whole and rounded down: 5 days and 23 hours count as day 5, 23 hours and 59
    // minutes as day 0. Days 1, 2, 3, 5 and 7 send an event, days 4, 6 and 8 do not, and neither
    // does a first run in the future.
    const DayCase cases[] = {
        {"1 day", hours(24), true},
        {"2 days", hours(48) + minutes(5), true},
        {"3 days", hours(72), true},
        {"4 days", hours(96), false},
        {"5 days", hours(120) + hours(23), true},
        {"6 days", hours(144), false},
        {"7 days 23 hours", hours(7 * 24 + 23), true},
        {"8 days", hours(192), false},
        {"under a day", hours(23) + minutes(59), false},
        {"in the future", -hours(24 * 3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Installed("1.0");
        rt::Store::SetString("first_run_time", Vornhale::DateText::Format(Utc(2025, 3, 12, 10) - c.sinceFirstRun));
        // The services are finished and ready before the start, so the event is not held back and
        // one frame is enough to see it.
        Vornhale::Platform::ServicesCheckFinished = true;
        Vornhale::Platform::ServicesReady = true;
        rt::LogCapture log;
        Start();
        Frames(1);
        EXPECT_EQ(log.ContainsPart(" event sent"), c.sendsDayEvent);
        // The order matters: the emptied store is saved first, and only then does the process end.
        // A crash without the save would bring the saved keys back into the next case.
        rt::Store::DeleteAll();
        rt::Store::Save();
        Crash();
    }
}

TEST_F(DirectorTest, TheDayEventWaitsForTheServicesCheckAndIsDroppedWhenTheyAreNotReady) {
    Installed("1.0");
    rt::Store::SetString("first_run_time", Vornhale::DateText::Format(Utc(2025, 3, 5, 10)));
    rt::LogCapture log;
    Start();
    // Several frames pass without the check being finished, so the event must be waiting and not
    // merely late by a frame.
    Frames(5);
    EXPECT_FALSE(log.ContainsPart("event sent"));
    // Ready is set before finished, so that both are true once the director sees the check as
    // finished.
    Vornhale::Platform::ServicesReady = true;
    Vornhale::Platform::ServicesCheckFinished = true;
    Frames(1);
    // March 5 to March 12, both at 10:00, is exactly seven days.
    EXPECT_TRUE(log.Contains("Director : day 7 event sent"));

    // The second half repeats the set-up in a new process, since the first one has already sent
    // its event.
    Crash();
    Installed("1.0");
    rt::Store::SetString("first_run_time", Vornhale::DateText::Format(Utc(2025, 3, 5, 10)));
    rt::LogCapture dropped;
    Start();
    Vornhale::Platform::ServicesCheckFinished = true;  // finished, but not ready
    Frames(3);
    EXPECT_FALSE(dropped.ContainsPart("event sent"));
}

TEST_F(DirectorTest, AnUnreadableFirstRunTimeIsLoggedAndTheFirstPackageStillOpens) {
    Keys k = KeysOf("pavokB");
    Installed("1.0");
    rt::Store::SetString("first_run_time", "last tuesday");
    rt::LogCapture log;
    Start();
    Frames(1);
    EXPECT_TRUE(log.ContainsPart("unreadable first_run_time"));
    // The text is left as it was and not replaced by the current time, so the install does not
    // pass for a new one.
    EXPECT_EQ(rt::Store::GetString("first_run_time"), "last tuesday");
    EXPECT_TRUE(DataContainer::Data()->userdata->record().isFirstPlay);
    EXPECT_FALSE(Package(0)->record().locked);
    EXPECT_FALSE(LevelOf(0, 0)->record().locked);
    Restart();
    EXPECT_FALSE(StoredPackage(k.firstPackage).locked);
}

TEST_F(DirectorTest, AnEmptyFirstRunTimeSkipsOnlyTheDayCheck) {
    Installed("1.0");
    // A key that is present but empty differs from a missing key, which would mark a first run,
    // and from unreadable text, which is logged.
    rt::Store::SetString("first_run_time", "");
    Vornhale::Platform::ServicesCheckFinished = Vornhale::Platform::ServicesReady = true;
    rt::LogCapture log;
    Start();
    Frames(1);
    EXPECT_FALSE(log.ContainsPart("first_run_time"));
    EXPECT_FALSE(log.ContainsPart("event sent"));
    EXPECT_FALSE(Package(0)->record().locked);
}

// --- the one-time data-set reset ---------------------------------------------------------------

TEST_F(DirectorTest, AnUpdatedInstallHasItsDataSetDrawnAgainOnce) {
    Installed("0.9.4");  // the bundle says 1.0
    rt::Store::SetString("DataSet", "pavokA");
    {
        rt::LogCapture log;
        Start();
        EXPECT_TRUE(log.Contains("Is he oldUser ? True / Already Reset DataSet ? False / dataset = pavokA /"));
        EXPECT_TRUE(log.Contains("Reset He's dataset O"));
        EXPECT_FALSE(log.Contains("Reset He's dataset X"));
    }
    const std::string drawn = rt::Store::GetString("DataSet");
    // The draw may land on "pavokA" again, so the test asks only for a valid name and not for a
    // different one.
    EXPECT_TRUE(DataSetLoader::IsDataSetName(drawn)) << drawn;
    EXPECT_EQ(DataContainer::GetPostfix(), drawn);
    EXPECT_EQ(rt::Store::GetInt("isResetDataSet1"), 1);

    // The reset is saved at once: a crash right after it keeps it.
    Crash();
    EXPECT_EQ(rt::Store::GetInt("isResetDataSet1"), 1);
    // Stored by hand between the starts, so that a second draw could be noticed. The install
    // version is still the old one, which leaves the isResetDataSet1 mark as the only thing that
    // prevents it.
    rt::Store::SetString("DataSet", "pavokC");
    {
        rt::LogCapture log;
        Start();
        EXPECT_TRUE(log.Contains("Is he oldUser ? True / Already Reset DataSet ? True / dataset = pavokC /"));
        EXPECT_TRUE(log.Contains("Reset He's dataset X"));
    }
    EXPECT_EQ(rt::Store::GetString("DataSet"), "pavokC");
    EXPECT_EQ(DataContainer::GetPostfix(), "pavokC");
}

TEST_F(DirectorTest, AnInstallOfThisVersionKeepsItsDataSet) {
    Installed("1.0");
    rt::Store::SetString("DataSet", "pavokB");
    rt::LogCapture log;
    Start();
    EXPECT_TRUE(log.Contains("Is he oldUser ? False / Already Reset DataSet ? False / dataset = pavokB /"));
    EXPECT_TRUE(log.Contains("Reset He's dataset X"));
    EXPECT_EQ(rt::Store::GetString("DataSet"), "pavokB");
    // Without a reset no mark is written, so the install stays open to a reset after a later
    // update.
    EXPECT_FALSE(rt::Store::HasKey("isResetDataSet1"));
}

// --- coin and level migrations -----------------------------------------------------------------

struct CoinCase {
    const char* installVersion;
    const char* storedWallet;  // empty: a new wallet with the catalogue's 50 coins
    bool alreadyMigrated;
    int32_t coinsAfter;
    // Whether the migration is marked as done, which is separate from whether the balance changed:
    // a wallet with 0 coins gains nothing and is still marked.
    bool keySet;
};

// Install versions with a score up to 10007 get ten times their coins, by gaining nine times the
// balance: 7 coins gain 63 and become 70. "1.0.8" scores 10008 and is left out, "0.9.12" scores
// 912 and qualifies, and text that is no version scores -1 and qualifies too. A gain that would
// pass the limit stops at 2147483646, because 2147483647 is the mark for infinite coins.
TEST_F(DirectorTest, CoinMigrationForStoredInstallVersions) {
    const int32_t kInfinite = Vornhale::InventoryItem::INFINITE_COUNT;
    const CoinCase cases[] = {
        {"1.0", "", false, 500, true},  // a fresh install's version scores -1 and qualifies
        {"1.0.7", R"(["coin", 50])", false, 500, true},
        {"1.0.8", R"(["coin", 50])", false, 50, false},
        {"0.9.12", R"(["coin", 50])", false, 500, true},
        {"1.0.1", R"(["coin", 7])", false, 70, true},
        {"2.10.3", R"(["coin", 50])", false, 50, false},
        {"unknown", R"(["coin", 50])", false, 500, true},
        {"1.0.7", R"(["coin", 0])", false, 0, true},
        {"1.0.7", R"(["coin", 50])", true, 50, true},
        // Nine times these no longer fit an int32: the balance stops at the largest finite count.
        {"1.0.7", R"(["coin", 300000000])", false, 2147483646, true},
        {"1.0.7", R"(["coin", 2147483646])", false, 2147483646, true},
        // Infinite coins are not multiplied, and the migration is not marked done.
        {"1.0.7", R"(["coin", 2147483647])", false, kInfinite, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.installVersion) + " " + c.storedWallet);
        Installed(c.installVersion);
        rt::Store::SetString("DataSet", "pavokA");
        // An empty text leaves the key out of the store altogether, which is what makes the wallet
        // a new one.
        if (*c.storedWallet) rt::Store::SetString("wallet_inventory", c.storedWallet);
        if (c.alreadyMigrated) rt::Store::SetInt("CoinDataMigration", 1);
        Start();
        EXPECT_EQ(Wallet::GetItemCount("coin"), c.coinsAfter);
        EXPECT_EQ(rt::Store::GetInt("CoinDataMigration", 0), c.keySet ? 1 : 0);

        // Saved at once, and a second start adds nothing.
        Crash();
        // The second start reads only what was saved. Had the coins been saved without the mark,
        // 500 would turn into 5000 here; had the mark been saved without the coins, they would be
        // lost.
        Start();
        EXPECT_EQ(Wallet::GetItemCount("coin"), c.coinsAfter);
        rt::Store::DeleteAll();
        rt::Store::Save();
        Crash();
    }
}

TEST_F(DirectorTest, WithoutAWalletTheCoinMigrationWaitsForALaterStart) {
    Installed("1.0.5");
    rt::Store::SetString("wallet_inventory", R"(["coin", 40])");
    rt::LogCapture log;
    StartOptions noWallet;
    noWallet.withWallet = false;
    Start(noWallet);
    EXPECT_TRUE(log.Contains("Director.DataMigration : no wallet loaded, coin migration postponed."));
    // The missing mark is what lets a later start try again.
    EXPECT_FALSE(rt::Store::HasKey("CoinDataMigration"));
    EXPECT_EQ(rt::Store::GetString("wallet_inventory"), R"(["coin", 40])");

    Restart();
    Start();
    // The postponed migration now runs on the untouched 40 coins and makes 400.
    EXPECT_EQ(Wallet::GetItemCount("coin"), 400);
    EXPECT_EQ(rt::Store::GetInt("CoinDataMigration"), 1);
}

// A wallet without its catalogue holds no coin; "multiplying" it would mark the migration done
// with nothing gained, and its save would wipe the stored wallet.
TEST_F(DirectorTest, AWalletWhoseCatalogueDidNotLoadIsNeitherMigratedNorSaved) {
    Installed("1.0.5");
    rt::Store::SetString("wallet_inventory", R"(["coin", 40])");
    rt::LogCapture log;
    StartOptions broken;
    broken.withWallet = false;
    // The holder exists but names a catalogue that cannot be found, so there is a wallet, just not
    // one that could be saved.
    broken.extra = [] { TillmoorContext::CreateHolder()->catalogueResource = "NoSuchCatalogue"; };
    Start(broken);
    EXPECT_TRUE(log.Contains("Director.DataMigration : the wallet cannot be saved, coin migration postponed."));
    // An orderly end instead of a crash: the saves made on the way out also have to leave the
    // stored wallet alone.
    Restart();
    EXPECT_FALSE(rt::Store::HasKey("CoinDataMigration"));
    EXPECT_EQ(rt::Store::GetString("wallet_inventory"), R"(["coin", 40])");

    Start();
    EXPECT_EQ(Wallet::GetItemCount("coin"), 400);
}

struct LevelMigrationCase {
    const char* installVersion;
    // Whether the level at position 18 is unlocked. Only a player who got that far has the two
    // levels before it cleared for them.
    bool gateUnlocked;
    bool migrates;
};

// Versions "1.0.1" and "1.0.2" qualify, "1.0.3" no longer does. "1.0.10" scores 10010 and is out,
// though as plain text it would sort before "1.0.2". "1.0" scores -1 and is out as well, unlike in
// the coin migration, where an unreadable version qualifies.
TEST_F(DirectorTest, LevelMigrationOfOldVersionsClearsTheTwoLevelsBeforeLevelNineteen) {
    const LevelMigrationCase cases[] = {
        {"1.0.1", true, true},  {"1.0.2", true, true},   {"1.0.3", true, false},
        {"1.0.1", false, false}, {"1.0.10", true, false}, {"1.0", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.installVersion) + (c.gateUnlocked ? " unlocked" : " locked"));
        Keys k = KeysOf("pavokA");
        Installed(c.installVersion);
        rt::Store::SetInt("isResetDataSet1", 1);  // keep the set the keys were read from
        StoreLevel(k.third18, {.locked = !c.gateUnlocked});
        // The level at 17 is already cleared with one star and 12 points, so a migration that
        // overwrote existing results would show.
        StoreLevel(k.third17, {.locked = false, .isClear = true, .starCount = 1, .bestScore = 12});
        Start();
        auto l16 = LevelOf(2, 16), l17 = LevelOf(2, 17);
        const auto& r16 = l16->record();
        if (c.migrates) {
            EXPECT_FALSE(r16.locked);
            EXPECT_TRUE(r16.isClear);
            EXPECT_EQ(r16.starCount, 3);
            ASSERT_TRUE(l16->boardCondition->starScore);
            // The best score is the third star's threshold, the lowest score that goes with the
            // three stars given.
            EXPECT_EQ(r16.bestScore, (*l16->boardCondition->starScore)[2]);
        } else {
            EXPECT_TRUE(r16.locked);
            EXPECT_FALSE(r16.isClear);
        }
        // An already cleared level keeps its own result.
        EXPECT_EQ(l17->record().starCount, 1);
        // Checked for every case, because the result must stay the same whether or not the
        // migration ran.
        EXPECT_EQ(l17->record().bestScore, 12);
        // The step changes the records in memory only.
        EXPECT_FALSE(rt::Store::HasKey(k.third16));
        rt::Store::DeleteAll();
        rt::Store::Save();
        Crash();
    }
}

// --- holiday reset -----------------------------------------------------------------------------

struct HolidayCase {
    // The season of the last reset: the year, followed by "c" during Christmas, "v" during
    // Valentine, or nothing outside both windows.
    const char* stored;  // nullptr: no key
    TimePoint today;
    const char* expected;
    bool clearsFlags;
};

// The stored season is compared with today's, and any difference clears the two holiday pack flags
// and stores the new one. The end of a window counts as a change too: "2025v" on March 1 becomes
// "2025". An equal season leaves the flags alone, so a pack opened or bought during a holiday is
// remembered until it ends. No stored season counts as a difference.
TEST_F(DirectorTest, HolidayResetOncePerSeason) {
    const HolidayCase cases[] = {
        {"2024c", Utc(2025, 1, 20, 9), "2025v", true},
        {"2025v", Utc(2025, 1, 20, 9), "2025v", false},
        {"2025v", Utc(2025, 3, 1, 9), "2025", true},
        {"2025", Utc(2025, 6, 1, 9), "2025", false},
        {"2025", Utc(2025, 11, 25, 0), "2025c", true},
        {"2025c", Utc(2026, 1, 2, 9), "2026", true},
        {nullptr, Utc(2025, 6, 1, 9), "2025", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "(none)") + " -> " + c.expected);
        Keys k = KeysOf("pavokB");
        Installed("1.0");
        if (c.stored) rt::Store::SetString("HOLLYDAY_EVENT", c.stored);
        // A second key that the reset removes in every case, even when the season has not changed.
        rt::Store::SetString("HOLLYDAY_YEAR", "2019");
        Data::UserDataRecord user;
        // Both flags start out set, so clearing them can be seen.
        user.isOpendHolidayPack = user.isBuyHolidayPack = true;
        rt::Store::SetString(k.userdata, Data::RecordJson<Data::UserDataRecord>::Write(user));
        // The date has to be fixed before Start(), since the reset is part of the start-up.
        rt::Calendar::SetFixed(c.today);
        Start();
        EXPECT_EQ(rt::Store::GetString("HOLLYDAY_EVENT"), c.expected);
        EXPECT_FALSE(rt::Store::HasKey("HOLLYDAY_YEAR"));
        Crash();  // what the reset saved
        EXPECT_EQ(rt::Store::GetString("HOLLYDAY_EVENT"), c.expected);
        auto after = StoredUser(k.userdata);
        EXPECT_EQ(after.isOpendHolidayPack, !c.clearsFlags);
        EXPECT_EQ(after.isBuyHolidayPack, !c.clearsFlags);
        rt::Store::DeleteAll();
        rt::Store::Save();
        Crash();
    }
}

TEST_F(DirectorTest, TheWindowsOpenAndCloseWithTheDateDuringARun) {
    Start();
    rt::Calendar::SetFixed(Utc(2025, 12, 26, 23));
    EXPECT_TRUE(Director::IsChristmas());
    // From 23:00 on the last day to midnight: the window closes within the running process, so the
    // answer cannot have been kept from the start.
    rt::Calendar::Advance(hours(1));
    EXPECT_FALSE(Director::IsChristmas());
    // Called by hand because the date changed after the start-up had already done its own reset.
    Director::ResetHoliday();
    EXPECT_EQ(rt::Store::GetString("HOLLYDAY_EVENT"), "2025");
}

// --- the wallet hook and package items ---------------------------------------------------------

class DirectorWalletTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        Installed("1.0");
        // Version "1.0" would qualify for the coin migration. Marking it as done keeps the balance
        // at the catalogue's 50 coins, the base of the sums in the tests below.
        rt::Store::SetInt("CoinDataMigration", 1);
        rt::Store::SetString("DataSet", "pavokC");
        Start();
        Frames(1);  // the hook is on from the first frame
    }
    static std::shared_ptr<Vornhale::InventoryItem> W(const char* id) { return Wallet::Get(id); }
};

// Each unit is turned into 100 coins and 1 fire, so two units raise coins from 50 to 250 and fire
// from 3 to 5. The conversion runs from the wallet hook, inside Gain, so the result is there when
// Gain returns.
TEST_F(DirectorWalletTest, AGainedPackageItemTurnsIntoItsRewardsAndTheWalletIsSaved) {
    rt::LogCapture log;
    Wallet::Gain("gift_pkg", 2, "test");
    EXPECT_EQ(Wallet::GetItemCount("gift_pkg"), 0);
    EXPECT_EQ(Wallet::GetItemCount("coin"), 50 + 200);
    EXPECT_EQ(Wallet::GetItemCount("fire"), 3 + 2);
    EXPECT_EQ(log.Count("shopItem: gift"), 2);
    EXPECT_NE(StoredWallet().find(R"("coin", 250)"), std::string::npos) << StoredWallet();
    EXPECT_NE(StoredWallet().find(R"("gift_pkg", 0)"), std::string::npos) << StoredWallet();
    // Nothing is left waiting to be written: the conversion has saved the store as well as handed
    // the wallet to it.
    EXPECT_EQ(rt::Store::PendingChanges(), 0u);
}

TEST_F(DirectorWalletTest, APackageWithoutAShopItemEndsAndKeepsItsUnits) {
    rt::LogCapture log;
    Wallet::Gain("lost_pkg", 2, "test");
    EXPECT_EQ(Wallet::GetItemCount("lost_pkg"), 2);
    EXPECT_EQ(Wallet::GetItemCount("coin"), 50);
    // Logged once for two units: the conversion stops at the first unit it cannot turn into
    // anything. The units stay in the wallet, since using them up would leave the player with
    // nothing.
    EXPECT_EQ(log.Count("shopItem: lost"), 1);
    EXPECT_TRUE(log.ContainsPart("no shop item lost"));
}

TEST_F(DirectorWalletTest, AnInfinitePackageItemEndsWithoutGains) {
    rt::LogCapture log;
    // The count of an infinite item cannot be worked down to zero unit by unit, so the handler has
    // to notice it up front. It is called directly here, with a gain of 1.
    Director::HandlePackageItem(W("forever_pkg"), 1);
    EXPECT_TRUE(W("forever_pkg")->IsInfinite());
    EXPECT_EQ(Wallet::GetItemCount("coin"), 50);
    EXPECT_TRUE(log.ContainsPart("forever_pkg is infinite"));
}

TEST_F(DirectorWalletTest, APackageItemWithNoUnitsOnlySavesTheWallet) {
    // Writing the count directly passes by Wallet::Gain and Wallet::Use, so nothing has saved it.
    // Finding it in the stored wallet afterwards proves that the handler did.
    W("fire")->count = 9;  // a change nobody saved yet
    Director::HandlePackageItem(W("gift_pkg"), 0);
    EXPECT_EQ(Wallet::GetItemCount("coin"), 50);
    EXPECT_NE(StoredWallet().find(R"("fire", 9)"), std::string::npos) << StoredWallet();

    // A new value, so that the save from the step above cannot be mistaken for one made here.
    W("fire")->count = 11;
    Director::HandlePackageItem(W("fire"), 0);  // not a package item: nothing, not even a save
    EXPECT_EQ(StoredWallet().find(R"("fire", 11)"), std::string::npos) << StoredWallet();
}

// The coin-poor flag needs a spend that leaves fewer than 100 coins. The gain first lifts the
// balance to 150, since at 50 the first spend would already clear it and the limit itself could
// not be tried.
TEST_F(DirectorWalletTest, SpendingCoinsBelowAHundredClearsTheFirstCoinPoorFlag) {
    auto& user = DataContainer::Data()->userdata->record();
    ASSERT_TRUE(user.isFirstCoinPoor);
    Wallet::Gain("coin", 100);  // 150
    EXPECT_TRUE(user.isFirstCoinPoor);
    Wallet::Use("coin", 50);  // 100: not below
    EXPECT_TRUE(user.isFirstCoinPoor);
    EXPECT_FALSE(user.isFirstUseCoin);  // any spend of coins clears this one
    Wallet::Use("coin", 1);  // 99
    EXPECT_FALSE(user.isFirstCoinPoor);
    // The key is taken before the restart, because the loaded tree goes away with the process.
    const std::string key = DataContainer::Data()->userdata->key.value_or("");
    Restart();
    auto stored = StoredUser(key);
    EXPECT_FALSE(stored.isFirstCoinPoor);
    EXPECT_FALSE(stored.isFirstUseCoin);
}

TEST_F(DirectorWalletTest, SpendingOtherItemsLeavesTheCoinFlags) {
    // This takes fire from 3 to 0, so even an item running out does not touch the coin flags.
    Wallet::Use("fire", 3);
    // A gain ends at 60 coins, below the limit of 100, yet it is no spend and so does not count.
    Wallet::Gain("coin", 10);
    const auto& user = DataContainer::Data()->userdata->record();
    EXPECT_TRUE(user.isFirstUseCoin);
    EXPECT_TRUE(user.isFirstCoinPoor);
}

// --- pause and interstitials -------------------------------------------------------------------

TEST_F(DirectorTest, EveryPauseRegistersTheRemindersAgain) {
    int registered = 0;
    MarrowdaleAlarm::SetImplementation([&] { ++registered; });
    Start();
    Frames(1);
    rt::Engine::Pause(true);
    rt::Engine::Pause(false);
    // One registration after a pause and a resume: neither the start nor the resume registers
    // anything.
    EXPECT_EQ(registered, 1);
    rt::Engine::Pause(true);
    EXPECT_EQ(registered, 2);
}

TEST_F(DirectorTest, APauseAlsoSavesTheWallet) {
    Installed("1.0");
    // Keeps the coin migration and its save out of the way, so the pause is the only thing that
    // can have written the wallet.
    rt::Store::SetInt("CoinDataMigration", 1);
    Start();
    Frames(1);
    Wallet::Get("fire")->count = 8;  // changed, not saved
    rt::Engine::Pause(true);
    // A crash keeps only what was saved, so the count of 8 must have been written by the pause
    // itself.
    Crash();
    EXPECT_NE(StoredWallet().find(R"("fire", 8)"), std::string::npos) << StoredWallet();
}

TEST_F(DirectorTest, AnAnalyticsLogWaitsForTheServicesCheck) {
    Start();
    auto director = SingletonComponent<Director>::Instance();
    ASSERT_TRUE(director);
    rt::LogCapture log;
    director->SendAnalyticsLog("level_start 1");
    Frames(3);
    // The services check has not finished, so the text is held and not yet sent.
    EXPECT_FALSE(log.ContainsPart("level_start 1"));
    Vornhale::Platform::ServicesCheckFinished = Vornhale::Platform::ServicesReady = true;
    Frames(1);
    EXPECT_EQ(log.Count("Director : analytics log sent : level_start 1"), 1);
    Frames(3);
    // Further frames do not send it again: one call gives one log line.
    EXPECT_EQ(log.Count("Director : analytics log sent : level_start 1"), 1);
}

TEST_F(DirectorTest, WithoutTheReminderRegistryAPauseOnlyLogs) {
    Start();
    rt::LogCapture log;
    rt::Engine::Pause(true);
    EXPECT_EQ(log.Count("MarrowdaleAlarm.RegisterAlarm : no reminder registry in this build, nothing registered."), 1);
}

// Counts how often the offer is opened, in the same way for every test that attaches it. The
// static count outlives the instance and has to be zeroed before a start.
class AdsFreeRecorder : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(AdsFreeRecorder, rt::Component, "Test.AdsFreeRecorder")
public:
    // The handler table needs both interfaces: the popup calls come through IPopupWnd, while
    // DoDataExchange belongs to IHandlerBase.
    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<AdsFreeRecorder>(h);
        IPopupWnd::Bind<AdsFreeRecorder>(h);
    }
    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value&) override { ++shown; }
    void OnLeavePopup() override {}
    static inline int shown = 0;
};

TEST_F(DirectorTest, TheAdsFreePopupComesAfterTheSecondAndFifthInterstitial) {
    StartOptions options;
    options.extra = [] {
        rt::GameObject::Create("AdManager")->AddComponent<API::Ads::AdManager>(API::Ads::AdManager::SceneSettings{});
        // Built as a member of "PopupWnd" under the name the director opens, so the offer ends up
        // in this class.
        BuildMember<AdsFreeRecorder>(rt::GameObject::Find("PopupWnd"), "AdsFreePopup", 0);
    };
    AdsFreeRecorder::shown = 0;
    Start(options);
    Frames(2);

    auto director = SingletonComponent<Director>::Instance();
    ASSERT_TRUE(director);
    std::vector<int> shownAfter;
    for (int i = 1; i <= 6; ++i) {
        // Called directly, without the advertising service, so this checks the director's counting
        // alone.
        director->OnCloseInterstitial();
        // Read with no frame in between: the popup is entered within the call itself.
        shownAfter.push_back(AdsFreeRecorder::shown);
        // An open popup is closed and given three frames to go, so that the next offer can open.
        if (Scene::IsPopupOpen("AdsFreePopup")) {
            Scene::ClosePopup("AdsFreePopup");
            Frames(3);
        }
    }
    // Offers come at the second and fifth close, and the sixth adds none.
    EXPECT_EQ(shownAfter, (std::vector<int>{0, 1, 1, 1, 2, 2}));
    EXPECT_EQ(Director::closedInterstitialCount(), 6);

    // A player who removed the adverts is not counted.
    rt::Store::SetInt(StaticClass::REMOVE_ADS, 1);
    director->OnCloseInterstitial();
    EXPECT_EQ(Director::closedInterstitialCount(), 6);
}

}  // namespace
