/*
 * Tests the wallet from loading to saving, together with the catalogue holder, the shop items and
 * the paying-player flag built around it. A test usually puts text under the wallet_inventory key,
 * wakes a TillmoorContext holding a small catalogue, acts through the static Wallet facade, then
 * checks counts, change events, log lines and the stored text. Wallet, context, store flag and
 * profile are static state, so the fixture resets them before and after each test. Stored text has
 * to be in place before the holder wakes, because waking loads the wallet.
 */
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Profile.h"
#include "runtime/store/Resources.h"
#include "runtime/kernel/SceneManager.h"
#include "support/EngineFixture.h"
#include "wallet/Tillmoor.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

using Vornhale::InventoryItem;
using Vornhale::ShopItem;
using Vornhale::Wallet;

namespace {

// Equals 2147483647, the largest int32. A count of -1 is a second infinite form, so tests that
// compare raw counts must expect the right one of the two.
constexpr int32_t kInf = InventoryItem::INFINITE_COUNT;
constexpr const char* kRichKey = "com.vornhale.unknown.isRich";

std::shared_ptr<InventoryItem> Inv(std::string id, int32_t count, bool consumable, bool hidden = false) {
    auto i = std::make_shared<InventoryItem>();
    i->id = std::move(id);
    // Built from i->id because the parameter has just been moved from.
    i->name = i->id + " name";
    i->count = count;
    i->consumable = consumable;
    i->hidden = hidden;
    return i;
}

std::shared_ptr<ShopItem> Shop(std::string id, std::vector<ShopItem::Package> rewards) {
    auto s = std::make_shared<ShopItem>();
    s->id = std::move(id);
    s->rewards = std::move(rewards);
    return s;
}

// coin 100 and fire 2 (consumable), the non-consumable marker "adfree", the infinite "unlimited".
TillmoorCatalogue TestCatalogue() {
    TillmoorCatalogue c;
    // New items are built on each call, so a count changed in one test cannot reach the next.
    c.inventoryItems = {Inv("coin", 100, true), Inv("fire", 2, true), Inv("adfree", 0, false, true),
                        Inv("unlimited", -1, false)};
    c.shopItems = {Shop("coins500", {{"coin", 500}}), Shop("adfree", {{"adfree", 1}}),
                   Shop("forever", {{"unlimited", -1}})};
    return c;
}

struct Change {
    std::string id;
    int32_t delta;
    // Lets EXPECT_EQ compare whole vectors of events, order included.
    bool operator==(const Change&) const = default;
};

class WalletTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Resetting at both ends keeps a test independent of whatever ran before it and leaves
        // nothing behind for other suites.
        Reset();
    }
    void TearDown() override {
        Reset();
        EngineTest::TearDown();
    }
    static void Reset() {
        // Also drops the event handlers: the loops below call Reset and Wake repeatedly and still
        // expect one loading event per round. The handlers capture the fixture, so they must be
        // gone before it is destroyed.
        Wallet::Reset();
        Vornhale::Store::Tillmoor::Reset();
        Vornhale::Context::Tillmoor.reset();
        Vornhale::Profile::Reset();
    }
    // Wakes a holder of the test catalogue, recording every change event of its wallet.
    rt::Ref<TillmoorContext> Wake(TillmoorCatalogue c = TestCatalogue()) {
        // Handlers are added before the holder is created, because loading happens during creation
        // and its events would otherwise be missed.
        Wallet::itemChangedCallback.Add(
            [this](const Wallet::ItemPtr& item, int32_t delta) { changes.push_back({item->id, delta}); });
        Wallet::loadingDoneCallback.Add([this] { ++loadingDone; });
        return TillmoorContext::CreateHolder(std::move(c));
    }
    static std::vector<std::pair<std::string, int32_t>> Contents() {
        std::vector<std::pair<std::string, int32_t>> out;
        // Keeps the wallet's own order and raw counts, so both are part of what the tests compare.
        for (auto& i : Wallet::inventory()) out.emplace_back(i->id, i->count);
        return out;
    }
    std::vector<Change> changes;
    int loadingDone = 0;
};

using Items = std::vector<std::pair<std::string, int32_t>>;

}  // namespace

TEST_F(WalletTest, NewInstallStartsWithTheConsumablesAtTheirStartingCounts) {
    rt::LogCapture log;
    Wake();
    // A new install is told apart from a damaged wallet.
    EXPECT_TRUE(log.Contains("wallet_inventory not stored yet : a new wallet at the starting counts"));
    EXPECT_FALSE(log.ContainsPart("Error loading"));
    EXPECT_EQ(loadingDone, 1);
    // Starting counts are not reported as changes; stored counts are, as the next test shows.
    EXPECT_TRUE(changes.empty());
    // The catalogue's "adfree" and "unlimited" are absent because non-consumables do not enter a
    // new wallet by themselves.
    EXPECT_EQ(Contents(), (Items{{"coin", 100}, {"fire", 2}}));
    EXPECT_TRUE(Wallet::IsValid());
    ASSERT_TRUE(Wallet::Save());
    // The stored form is one flat array of alternating ids and counts.
    EXPECT_EQ(rt::Store::GetString("wallet_inventory"), R"(["coin", 100, "fire", 2])");
    EXPECT_EQ(rt::Store::PendingChanges(), 0u);  // flushed
}

TEST_F(WalletTest, StoredArraySetsCountsInOrderAndAddsCatalogueItems) {
    rt::Store::SetString("wallet_inventory", R"(["fire", 7, "coin", 150, "adfree", 1])");
    rt::LogCapture log;
    Wake();
    EXPECT_FALSE(log.ContainsPart("Error loading"));
    // Events follow the stored order and carry the stored count, not the difference: coin goes
    // from 100 to 150 and reports 150.
    EXPECT_EQ(changes, (std::vector<Change>{{"fire", 7}, {"coin", 150}, {"adfree", 1}}));
    // The wallet order differs from the event order: the starting items keep their catalogue
    // places, and "adfree" is appended when its stored pair is read.
    EXPECT_EQ(Contents(), (Items{{"coin", 150}, {"fire", 7}, {"adfree", 1}}));
    EXPECT_EQ(loadingDone, 1);
    Wallet::Save();
    EXPECT_EQ(rt::Store::GetString("wallet_inventory"), R"(["coin", 150, "fire", 7, "adfree", 1])");
}

TEST_F(WalletTest, UnknownIdIsWarnedAndDroppedAtTheNextSave) {
    rt::Store::SetString("wallet_inventory", R"(["coin", 30, "gem", 5])");
    rt::LogCapture log;
    Wake();
    EXPECT_TRUE(log.Contains("Wallet.Load ItemID Not Found : gem"));
    EXPECT_EQ(changes, (std::vector<Change>{{"coin", 30}}));
    Wallet::Save();
    // "fire" was not in the stored array, so it keeps its starting count of 2 and is written from
    // now on.
    EXPECT_EQ(rt::Store::GetString("wallet_inventory"), R"(["coin", 30, "fire", 2])");
}

TEST_F(WalletTest, MalformedStoredArrayKeepsThePairsThatDecode) {
    struct Case {
        const char* stored;
        Items expected;
    };
    // Pairs are read by position and a bad pair is skipped by itself. In [5, 1, "fire", 7] the
    // first pair fails, coin stays at 100 and fire still becomes 7. Text that is no array, or does
    // not parse, yields no pairs and leaves the starting counts.
    const Case cases[] = {
        {R"(["coin", 150, "fire"])", {{"coin", 150}, {"fire", 2}}},           // odd length
        {R"([5, 1, "fire", 7])", {{"coin", 100}, {"fire", 7}}},               // id not a string
        {R"(["coin", "lots", "fire", 9])", {{"coin", 100}, {"fire", 9}}},     // count not a number
        {R"(["coin", true, "fire", null])", {{"coin", 100}, {"fire", 2}}},    // neither is a number
        {R"(["coin", 99999999999, "fire", 4])", {{"coin", 100}, {"fire", 4}}},  // beyond int32
        {R"([["coin"], 3, {"a": 1}, 2, "fire", 3])", {{"coin", 100}, {"fire", 3}}},
        {R"({"coin": 5})", {{"coin", 100}, {"fire", 2}}},                      // not an array
        {R"(["coin", 5)", {{"coin", 100}, {"fire", 2}}},                       // not JSON
    };
    for (const Case& c : cases) {
        Reset();
        rt::Store::SetString("wallet_inventory", c.stored);
        rt::LogCapture log;
        Wake();
        // One message per load, even where two pairs are bad, as in the case with true and null.
        EXPECT_EQ(log.Count("Error loading wallet_inventory : the stored text is damaged"), 1) << c.stored;
        EXPECT_EQ(Contents(), c.expected) << c.stored;
        EXPECT_EQ(loadingDone, 1) << c.stored;
        // Both members gather over the rounds, so they are cleared before the next Wake.
        loadingDone = 0;
        changes.clear();
    }
}

TEST_F(WalletTest, HostileStoredTextNeitherCrashesNorEmptiesTheWallet) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The inputs include 100000 nested brackets, which could exhaust the stack of a recursive
    // reader, a number too large for a double, and bytes that are not valid UTF-8. The explicit
    // length 3 fixes how many bytes are taken.
    const std::string texts[] = {deep, std::string("[\"coin\", 1e400]"), std::string("\xff\xfe[", 3), ""};
    for (const std::string& t : texts) {
        Reset();
        rt::Store::SetString("wallet_inventory", t);
        Wake();
        EXPECT_EQ(Contents(), (Items{{"coin", 100}, {"fire", 2}}));
        changes.clear();
        loadingDone = 0;
    }
}

TEST_F(WalletTest, WholeNumberStoredAsFloatAndInfiniteFormsAreRead) {
    rt::Store::SetString("wallet_inventory", R"(["coin", 12.0, "fire", -1, "unlimited", 2147483647])");
    Wake();
    // 12.0 is accepted because it is a whole number. The two infinite forms are kept as stored, so
    // -1 is not rewritten to the largest int32.
    EXPECT_EQ(Contents(), (Items{{"coin", 12}, {"fire", -1}, {"unlimited", kInf}}));
    EXPECT_TRUE(Wallet::Get("fire")->IsInfinite());
}

TEST_F(WalletTest, UseReportsTheSpentAmountAndClampsAtZero) {
    Wake();
    // A negative gain takes coins away: 100 - 70 = 30.
    Wallet::Gain("coin", -70, "test");  // 30 left
    changes.clear();
    rt::LogCapture log;
    EXPECT_TRUE(Wallet::Use("coin", 50, "test"));  // an overspend succeeds, as callers expect
    EXPECT_EQ(Wallet::GetItemCount("coin"), 0);
    // The event carries the amount asked for, -50, although just 30 coins were there to take.
    EXPECT_EQ(changes, (std::vector<Change>{{"coin", -50}}));
    // At a count of 0 the use is refused and raises no event, unlike the overspend above, which
    // began with 30.
    EXPECT_FALSE(Wallet::Use("coin", 1, "test"));
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_FALSE(Wallet::Use("gem", 1, "test"));
    EXPECT_TRUE(log.Contains("Wallet Error : Use of non-existing item [gem]"));
}

TEST_F(WalletTest, GainLogsAddsAndCreatesMissingItems) {
    Wake();
    rt::LogCapture log;
    Wallet::Gain("coin", 5, "clear");
    Wallet::Gain("adfree", 1, "iap");
    EXPECT_TRUE(log.Contains("wallet.Gain : coin  count:5"));
    EXPECT_EQ(changes, (std::vector<Change>{{"coin", 5}, {"adfree", 1}}));
    EXPECT_EQ(Wallet::GetItemCount("coin"), 105);
    auto adfree = Wallet::Get("adfree");
    ASSERT_TRUE(adfree);
    EXPECT_EQ(adfree->count, 1);  // catalogue count 0, plus 1
    // The flags come from the catalogue entry, so an item gained for the first time behaves like
    // one loaded from the store.
    EXPECT_TRUE(adfree->hidden);
    EXPECT_FALSE(adfree->consumable);
    // An id the catalogue lacks still enters the wallet, with only its id.
    Wallet::Gain("mystery", 2, "quest");
    EXPECT_EQ(Wallet::GetItemCount("mystery"), 2);
}

TEST_F(WalletTest, GainSaturatesAFiniteCountBelowTheInfiniteMark) {
    Wake();
    // 100 + (MAX - 110) leaves the count 10 below the limit, so the next gain of 1000 has to be
    // cut off at the limit.
    Wallet::Gain("coin", InventoryItem::MAX_FINITE_COUNT - 100 - 10, "test");
    Wallet::Gain("coin", 1000, "test");
    EXPECT_EQ(Wallet::GetItemCount("coin"), InventoryItem::MAX_FINITE_COUNT);
    EXPECT_FALSE(Wallet::Get("coin")->IsInfinite());
    // Plain int32 addition would overflow here, and a sum that reached the largest int32 would
    // read as infinite.
    Wallet::Gain("coin", std::numeric_limits<int32_t>::max(), "test");
    EXPECT_EQ(Wallet::GetItemCount("coin"), InventoryItem::MAX_FINITE_COUNT);
    ShopItem big;
    big.id = "big";
    // The same item comes twice in one purchase: 2 + MAX is cut to MAX, and the second package
    // must leave it there.
    big.rewards = {{"fire", InventoryItem::MAX_FINITE_COUNT}, {"fire", InventoryItem::MAX_FINITE_COUNT}};
    Wallet::Gain(big, "iap");
    EXPECT_EQ(Wallet::GetItemCount("fire"), InventoryItem::MAX_FINITE_COUNT);
    // A negative gain stops at 0 instead of turning into the infinite form.
    Wallet::Gain("fire", std::numeric_limits<int32_t>::min(), "test");
    EXPECT_EQ(Wallet::GetItemCount("fire"), 0);
}

TEST_F(WalletTest, InfiniteItemKeepsItsCountThroughGainAndUse) {
    rt::Store::SetString("wallet_inventory", R"(["coin", 2147483647])");
    Wake();
    // Drops the event raised while the stored count was loaded.
    changes.clear();
    Wallet::Gain("coin", 10, "test");
    EXPECT_EQ(changes, (std::vector<Change>{{"coin", 10}}));  // reported all the same
    EXPECT_TRUE(Wallet::Use("coin", 5, "test"));
    EXPECT_EQ(changes.size(), 1u);  // no event for the spend
    // Adding 10 to the largest int32 would overflow and subtracting 5 would make the count finite,
    // so both calls leave it alone.
    EXPECT_EQ(Wallet::GetItemCount("coin"), kInf);
}

TEST_F(WalletTest, InfinitePackageSetsTheCountAndRefundRestoresTheCatalogueCount) {
    auto holder = Wake();
    auto forever = holder->GetShopItemByID("forever");
    ASSERT_TRUE(forever);
    EXPECT_TRUE(forever->IsInfinite());
    Wallet::Gain(*forever, "iap");
    // A package count of -1 is assigned, not added; added to the catalogue's own -1 it would give
    // -2.
    EXPECT_EQ(Wallet::GetItemCount("unlimited"), -1);
    EXPECT_TRUE(Wallet::Get("unlimited")->IsInfinite());
    Wallet::Refund(*forever);
    EXPECT_EQ(Wallet::GetItemCount("unlimited"), -1);  // the catalogue's own count, as stored

    auto coins = holder->GetShopItemByID("coins500");
    Wallet::Gain(*coins, "iap");
    EXPECT_EQ(Wallet::GetItemCount("coin"), 600);
    changes.clear();
    // The first refund takes 600 to 100 and the second stops at 0, yet both events report the full
    // -500.
    Wallet::Refund(*coins);
    Wallet::Refund(*coins);
    EXPECT_EQ(Wallet::GetItemCount("coin"), 0);
    EXPECT_EQ(changes, (std::vector<Change>{{"coin", -500}, {"coin", -500}}));
}

TEST_F(WalletTest, ItemByIdCopiesTheCatalogueEntryWithNegativeCountAsInfinite) {
    Wake();
    InventoryItem u("unlimited");
    // The constructor looks the id up in the current catalogue, so it needs the Wake above. Here
    // -1 becomes the largest int32, whereas an item in the wallet keeps -1.
    EXPECT_EQ(u.count, kInf);
    EXPECT_EQ(u.name, "unlimited name");
    InventoryItem unknown("gem");
    EXPECT_EQ(unknown.count, 0);
    EXPECT_FALSE(unknown.hidden);
    EXPECT_FALSE(unknown.consumable);
    InventoryItem def;
    // A default item is hidden, while one built from an unknown id is not.
    EXPECT_TRUE(def.hidden);
}

TEST_F(WalletTest, FacadeWithoutAWalletLogsAndAnswersNothing) {
    rt::LogCapture log;
    EXPECT_EQ(Wallet::GetItemCount("coin"), 0);
    EXPECT_FALSE(Wallet::Get("coin"));
    EXPECT_FALSE(Wallet::Use("coin", 1, "x"));
    EXPECT_FALSE(Wallet::Save());
    Wallet::Gain("coin", 1, "x");
    EXPECT_TRUE(Wallet::inventory().empty());
    EXPECT_FALSE(Wallet::hasNonConsumable());
    // One line for each of the seven facade calls above.
    EXPECT_EQ(log.Count("Wallet.current is null"), 7);
    EXPECT_FALSE(Wallet::IsValid());
    // The count is still seven: IsValid asks whether there is a wallet without logging, so callers
    // can use it as a check.
    EXPECT_EQ(log.Count("Wallet.current is null"), 7);
}

TEST_F(WalletTest, UnloadedWalletWarnsOnAccessAndRefusesToSave) {
    auto holder = Wake();
    // Built directly on the holder and not loaded, so it shows the starting counts and not the
    // stored ones.
    Vornhale::WalletInstance w(holder);
    rt::LogCapture log;
    EXPECT_EQ(w.GetItemCount("coin"), 100);
    EXPECT_TRUE(log.Contains("Accessing Unloaded Wallet"));
    // Saving now would write those starting counts over whatever the player had stored.
    EXPECT_FALSE(w.Save());
    EXPECT_TRUE(log.Contains("Can't Save non initialized Wallet"));
}

TEST_F(WalletTest, ReplacingTheCurrentWalletSavesTheLoadedOne) {
    auto holder = Wake();
    Wallet::Gain("coin", 11, "x");
    // With the key gone, the text checked below can come from nowhere but SetCurrent: 100 + 11 =
    // 111.
    rt::Store::DeleteKey("wallet_inventory");
    Wallet::SetCurrent(std::make_shared<Vornhale::WalletInstance>(holder));
    EXPECT_EQ(rt::Store::GetString("wallet_inventory"), R"(["coin", 111, "fire", 2])");
    EXPECT_FALSE(Wallet::IsValid());  // the new one is not loaded yet
}

TEST_F(WalletTest, HolderSavesOnPauseAndQuitButNotOnResume) {
    Wake();
    Wallet::Gain("coin", 1, "x");
    rt::Engine::Pause(false);
    // The missing key also shows that neither loading nor Gain writes to the store by itself.
    EXPECT_FALSE(rt::Store::HasKey("wallet_inventory"));
    rt::Engine::Pause(true);
    EXPECT_EQ(rt::Store::GetString("wallet_inventory"), R"(["coin", 101, "fire", 2])");
    Wallet::Gain("coin", 1, "x");
    rt::Engine::Quit();
    EXPECT_EQ(rt::Store::GetString("wallet_inventory"), R"(["coin", 102, "fire", 2])");
}

// Without its catalogue the wallet knows no id and would write "[]" over the player's wallet.
TEST_F(WalletTest, WalletOfACatalogueThatDidNotLoadIsNeverSaved) {
    // Differs from the starting counts, so an overwrite by either an empty or a new wallet would
    // show.
    const std::string stored = R"(["coin", 200, "fire", 9])";
    for (const char* resource : {"NoSuchCatalogue", "LogEventManagerSetting"}) {  // missing; no items
        SCOPED_TRACE(resource);
        Reset();
        rt::Store::SetString("wallet_inventory", stored);
        // Flushed so that pending changes start at 0 and the check at the end of the round counts
        // just what the holder does.
        ASSERT_TRUE(rt::Store::Save());
        rt::LogCapture log;
        auto go = rt::GameObject::Create("TillmoorContext");
        // The object stays inactive until catalogueResource is set, so the holder wakes with this
        // name and not with its default.
        go->SetActive(false);
        auto holder = go->AddComponent<TillmoorContext>();
        holder->catalogueResource = resource;
        go->SetActive(true);
        EXPECT_TRUE(holder->catalogueFailed);
        EXPECT_TRUE(log.ContainsPart("the wallet is not saved in this run"));
        // The level is checked apart from the text because ContainsPart looks at the words alone.
        bool errorLevel = false;
        for (const auto& l : log.lines())
            if (l.text.find("the wallet is not saved in this run") != std::string::npos)
                errorLevel = l.level == rt::LogLevel::Error;
        EXPECT_TRUE(errorLevel);
        EXPECT_FALSE(Wallet::Save());
        // Pause and quit both save a healthy wallet, so both are tried here and must leave the
        // stored text as it was.
        rt::Engine::Pause(true);
        rt::Engine::Quit();
        EXPECT_EQ(rt::Store::GetString("wallet_inventory"), stored);
        EXPECT_EQ(rt::Store::PendingChanges(), 0u);
        // Removes this round's holder so that it does not live on beside the next one.
        rt::DestroyImmediate(go);
    }
}

namespace {
// Spends at its own wake, as the start-up director's coin migration does.
class EarlySpender : public rt::Component {
    RT_COMPONENT(EarlySpender, rt::Component, "Test.EarlySpender")
public:
    // Static because the component is created inside the scene builder, where the test keeps no
    // pointer to it. The test clears it first.
    static inline bool sawWallet = false;

protected:
    void Awake() override { sawWallet = Wallet::IsValid(); }
};
}  // namespace

TEST_F(WalletTest, HolderWakesBeforeObjectsCreatedEarlierInTheSameSceneBuild) {
    EarlySpender::sawWallet = false;
    rt::SceneManager::Register("Boot", [] {
        // Created before the holder on purpose: if objects woke in creation order, the spender
        // would find no wallet.
        rt::GameObject::Create("Director")->AddComponent<EarlySpender>();
        TillmoorContext::CreateHolder(TestCatalogue());
    });
    rt::SceneManager::LoadSceneNow("Boot");
    EXPECT_TRUE(EarlySpender::sawWallet);
    EXPECT_TRUE(Vornhale::Context::Tillmoor);
}

TEST_F(WalletTest, EventHandlersCanBeRemovedByTheirId) {
    Wake();
    int calls = 0;
    int id = Wallet::itemChangedCallback.Add([&](const Wallet::ItemPtr&, int32_t) { ++calls; });
    // This gain is the one counted; the one after Remove must leave calls at 1.
    Wallet::Gain("coin", 1, "x");
    EXPECT_TRUE(Wallet::itemChangedCallback.Remove(id));
    Wallet::Gain("coin", 1, "x");
    EXPECT_EQ(calls, 1);
}

TEST_F(WalletTest, AFailingChangeHandlerNeitherStopsAPurchaseHalfWayNorSilencesOtherHandlers) {
    Wake();
    const auto bundle = Shop("bundle", {{"coin", 500}, {"fire", 3}});
    // Added beside the recording handler from Wake, which must still see both events.
    Wallet::itemChangedCallback.Add([](const Wallet::ItemPtr&, int32_t) { throw std::runtime_error("screen gone"); });
    rt::LogCapture log;
    changes.clear();
    Wallet::Gain(*bundle, "iap");
    EXPECT_EQ(Wallet::GetItemCount("coin"), 600);
    EXPECT_EQ(Wallet::GetItemCount("fire"), 5);
    EXPECT_EQ(changes, (std::vector<Change>{{"coin", 500}, {"fire", 3}}));
    // Two rewards raise two events, and each throw is caught and logged. Were the first to escape,
    // coin would be 600 and fire still 2, a purchase half delivered.
    EXPECT_EQ(log.Count("Exception in an event handler: screen gone"), 2);
}

TEST_F(WalletTest, IsRichTurnsOnWithANonConsumableItem) {
    Wake();
    EXPECT_FALSE(Vornhale::Store::Tillmoor::IsRich());
    Wallet::Gain("adfree", 1, "iap");
    // The same facade call gives a new answer once "adfree" is owned, and it also stores the flag
    // as "yes".
    EXPECT_TRUE(Vornhale::Store::Tillmoor::IsRich());
    EXPECT_EQ(rt::Store::GetString(kRichKey), "yes");
}

TEST_F(WalletTest, IsRichReadsTheStoredFlagOnceAndTheWhaleBit) {
    Wake();
    // Written before the first IsRich call, because that call reads the key and caches the answer.
    rt::Store::SetString(kRichKey, "yes");
    EXPECT_TRUE(Vornhale::Store::Tillmoor::IsRich());
    Vornhale::Store::Tillmoor::SetIsRich(false);
    EXPECT_EQ(rt::Store::GetString(kRichKey), "no");
    EXPECT_FALSE(Vornhale::Store::Tillmoor::IsRich());
    rt::Store::SetString(kRichKey, "yes");  // read once: the cached flag stands
    EXPECT_FALSE(Vornhale::Store::Tillmoor::IsRich());

    // The bit is added to the default level with OR, so the other bits keep their values. It
    // outweighs the cached false.
    Vornhale::Profile::SetUserLv(Vornhale::Profile::DEFAULT_USER_LV | Vornhale::Profile::IAP_WHALE);
    EXPECT_TRUE(Vornhale::Store::Tillmoor::IsRich());
    EXPECT_EQ(rt::Store::GetString(kRichKey), "yes");  // the flag word does not rewrite the flag
}

// --- shop items -----------------------------------------------------------------------------

TEST_F(WalletTest, ActionProductIdSplitsIntoButtonTargetAndMethod) {
    struct Case {
        const char* productId;
        const char* button;
        const char* target;
        const char* method;
        // How many of the three getters log the format error. Each one checks just the separators
        // it needs: the button needs "@", the method one ".", the target both. "Play@Director"
        // therefore still gives its button and logs 2.
        int errors;
    };
    const Case cases[] = {
        {"Play@Director.OnPlay", "Play", "Director", "OnPlay", 0},
        {"Play", "", "", "", 3},
        {"Play@Director", "Play", "", "", 2},
        {"Play.OnPlay", "", "", "OnPlay", 2},
        {"a@b.c.d", "a", "", "", 2},
    };
    for (const Case& c : cases) {
        ShopItem s;
        s.id = "act";
        s.type = Vornhale::ItemType::Action2Item;
        s.productId = c.productId;
        // Made new for each case, so the count covers these three calls alone.
        rt::LogCapture log;
        EXPECT_EQ(s.GetBuyButtonName(), c.button) << c.productId;
        EXPECT_EQ(s.GetActionTarget(), c.target) << c.productId;
        EXPECT_EQ(s.GetActionMethod(), c.method) << c.productId;
        EXPECT_EQ(log.Count("Action ShopItem \"act\" PriceID is mal formrmed \n Valid Format : "
                            "[ButtonName]@[ObjectName].[MessageName]"),
                  c.errors)
            << c.productId;
    }
    ShopItem cash;
    cash.productId = "Play@Director.OnPlay";
    // An item that is not of an action type answers "buy" to all three without splitting its
    // productId, even a well-formed one.
    EXPECT_EQ(cash.GetBuyButtonName(), "buy");
    EXPECT_EQ(cash.GetActionTarget(), "buy");
    EXPECT_EQ(cash.GetActionMethod(), "buy");
    EXPECT_EQ(cash.GetPriceType(), Vornhale::PriceType::Cash);
}

TEST_F(WalletTest, SellableFollowsTheFirstRewardsWalletItem) {
    // "adfree" and "unlimited" have to be stored, since a new wallet would hold neither and both
    // would look unowned.
    rt::Store::SetString("wallet_inventory", R"(["adfree", 1, "unlimited", -1])");
    Wake();
    struct Case {
        const char* firstReward;
        bool enabled;
        bool sellable;
    };
    // The wallet item decides: a non-consumable already owned or an infinite one blocks the sale,
    // and an id the wallet lacks does not. A disabled item is refused even though coin itself can
    // be bought again.
    const Case cases[] = {
        {"coin", true, true},       // consumable
        {"adfree", true, false},    // owned once already
        {"unlimited", true, false}, // infinite
        {"gem", true, true},        // not in the wallet
        {"coin", false, false},     // not offered
    };
    for (const Case& c : cases) {
        ShopItem s;
        s.id = "s";
        s.enabled = c.enabled;
        s.rewards = {{c.firstReward, 1}};
        EXPECT_EQ(s.IsSellable(), c.sellable) << c.firstReward << " " << c.enabled;
    }
    ShopItem empty;
    empty.id = "none";
    rt::LogCapture log;
    // With no first reward to look at, the answer is false and a log line names the item.
    EXPECT_FALSE(empty.IsInfinite());
    EXPECT_TRUE(log.Contains("ShopItem \"none\" rewards is not set"));
}

TEST_F(WalletTest, ServerPriceFallsBackToTheCataloguePrice) {
    ShopItem s;
    s.price = "0.99";
    EXPECT_EQ(s.GetServerPrice(), "0.99");
    s.SetServerPrice("1,200 KRW");
    EXPECT_EQ(s.GetServerPrice(), "1,200 KRW");
    // The server price is kept apart, so GetPrice still returns the catalogue's value.
    EXPECT_EQ(s.GetPrice(), "0.99");
}

TEST_F(WalletTest, MigrationFromBalanceFillsAnEmptyItemWithoutAnEvent) {
    // A stored 0 is needed because a new wallet would start coin at 100, and migration fills empty
    // items alone.
    rt::Store::SetString("wallet_inventory", R"(["coin", 0])");
    rt::Store::SetInt("wallet_balance", 321);
    Wake();
    changes.clear();
    Wallet::MigrationFromBalanceToInventory("coin");
    Wallet::MigrationFromBalanceToInventory("fire");  // not empty: untouched
    EXPECT_EQ(Wallet::GetItemCount("coin"), 321);
    // The balance of 321 is still not added to "fire", which starts at 2.
    EXPECT_EQ(Wallet::GetItemCount("fire"), 2);
    EXPECT_TRUE(changes.empty());
}

// --- the shipped catalogue ------------------------------------------------------------------

TEST_F(WalletTest, ShippedCatalogueHoldsEveryIdTheGameUses) {
    // The roots are put back straight after loading, ahead of the ASSERT lines, which would leave
    // the test early and keep the changed roots for later tests.
    auto saved = rt::Resources::Roots();
    rt::Resources::SetRoots({std::string(PLK_TEST_SOURCE_DIR) + "/resources"});
    rt::LogCapture log;
    TillmoorCatalogue c = TillmoorContext::LoadCatalogue(TillmoorContext::DEFAULT_CATALOGUE);
    rt::Resources::SetRoots(saved);
    EXPECT_TRUE(log.lines().empty());

    // Built directly from the catalogue and used here just to look up ids; no wallet is woken.
    TillmoorContext probe(c);
    for (const char* id : {"coin", "fire", "lightning", "rainbow", "beam"}) {
        auto i = probe.GetInventoryItemByID(id);
        ASSERT_TRUE(i) << id;
        EXPECT_TRUE(i->consumable) << id;
        EXPECT_GT(i->count, 0) << id;
    }
    for (const char* id : {"specialoffer1", "rookiepack_purchased", "expertpack_purchased", "weekendsale", "adfree"}) {
        auto i = probe.GetInventoryItemByID(id);
        ASSERT_TRUE(i) << id;
        EXPECT_FALSE(i->consumable) << id;
        EXPECT_TRUE(i->hidden) << id;
        // A purchase marker has to start at 0, or a new player would appear to own it.
        EXPECT_EQ(i->count, 0) << id;
    }
    for (const char* id : {"200coins", "500coins", "1000coins", "2400coins", "5000coins", "11000coins", "popbundle",
                           "greatbundle", "mightybundle", "superiorbundle", "legendarybundle", "rookiepack",
                           "expertpack", "masterpack"}) {
        auto s = probe.GetShopItemByID(id);
        ASSERT_TRUE(s) << id;
        EXPECT_FALSE(s->rewards.empty()) << id;
        EXPECT_FALSE(s->price.empty()) << id;
        EXPECT_FALSE(s->name.empty()) << id;
    }
    // Every reward names a catalogue item; every package item names a shop item.
    for (auto& s : c.shopItems)
        for (auto& r : s->rewards) EXPECT_TRUE(probe.GetInventoryItemByID(r.itemId)) << s->id << " " << r.itemId;
    int packages = 0;
    for (auto& i : c.inventoryItems) {
        const std::string& id = i->id;
        // The length test keeps size() - 4 from wrapping below zero and also leaves out an id that
        // is nothing but "_pkg". An id "x_pkg" must have a shop item "x".
        if (id.size() > 4 && id.compare(id.size() - 4, 4, "_pkg") == 0) {
            ++packages;
            EXPECT_TRUE(probe.GetShopItemByID(id.substr(0, id.size() - 4))) << id;
            EXPECT_TRUE(i->consumable) << id;  // a gift must not mark a paying player
        }
    }
    // Without this, a catalogue with no package items would pass the loop unchecked.
    EXPECT_GT(packages, 0);
    auto legendary = probe.GetShopItemByID("legendarybundle");
    int boosters = 0;
    for (auto& r : legendary->rewards)
        if (r.itemId != "coin") boosters += r.count;
    // Summed over the rewards other than coin, so the bundle's boosters can be split differently
    // as long as they total 96.
    EXPECT_EQ(boosters, 96);
}

TEST_F(WalletTest, CatalogueEntriesWithoutAnIdAreSkipped) {
    // The input mixes a good entry with an object lacking an id and a bare number, so the parser
    // must cope with entries that are not objects at all.
    auto j = nlohmann::ordered_json::parse(R"({
        "inventoryItems": [{"id": "coin", "count": 5, "consumable": true}, {"name": "no id"}, 7],
        "shopItems": [{"id": "x", "type": "Action2Item", "rewards": [{"itemId": "coin", "count": 1}, {"count": 2}]}]
    })");
    rt::LogCapture log;
    TillmoorCatalogue c = TillmoorContext::ParseCatalogue(j, "test");
    ASSERT_EQ(c.inventoryItems.size(), 1u);
    EXPECT_TRUE(c.inventoryItems[0]->hidden);  // the default
    ASSERT_EQ(c.shopItems.size(), 1u);
    EXPECT_TRUE(c.shopItems[0]->IsActionPrice());
    // The second reward has a count but no itemId, so it is dropped while its shop item stays.
    EXPECT_EQ(c.shopItems[0]->rewards.size(), 1u);
    // Positions in the message count from 0 over the source array, skipped entries included.
    EXPECT_EQ(log.Count("TillmoorContext : test inventoryItems[1] has no id; skipped"), 1);
    EXPECT_EQ(log.Count("TillmoorContext : test inventoryItems[2] has no id; skipped"), 1);
}
