// Progress records: their exact stored texts, lazy loading, and what a foreign stored text does.
#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "data/ContextHolder.h"
#include "data/Records.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"

using namespace plk_test;

namespace {

// Checks how progress records travel between a context holder and the store. A holder takes its
// record from the text under its key on the first record() call or on LoadContext, hands out that
// same object afterwards, and writes it back on SaveContext. The cases cover the exact texts, JSON
// that fits only in part or not at all, holders without a key, and the pool that saves and loads
// the live holders together. The comparisons are on whole texts, so member order and spacing count
// as well as values.
constexpr const char* kNewLevel =
    R"({"locked":true,"isClear":false,"isGainReward":false,"starCount":0,"bestScore":0,"tryCount":0,"goodTryCount":0,"continueClickCount":0,"continueImpCount":0})";
// Five of the isFirst flags and notice start as true while isFirstPlay starts as false, and the
// two time members start as the text NONE rather than empty.
constexpr const char* kNewUser =
    R"({"isFirstPlay":false,"isOpendReview":false,"isOpendSpecialOffer":false,"isOpendHolidayPack":false,"isOpendWeekendSale":false,"isUnlockLightningItem":false,"isUnlockRainbowItem":false,"isFirstFireBooster":true,"isFirstBeamBooster":true,"isFirstCoinPoor":true,"isFirstUseCoin":true,"isFirstBuyIAP":true,"isBuyHolidayPack":false,"notice":true,"dontShowAdsFree":false,"showAdsFreeCount":0,"specialOfferImpressionTime":"NONE","weekendSaleStartTime":"NONE","showDataSyncPopupAfterRate":false,"showDataSyncPopupAfterFirstPurchase":false,"showDataSyncPopupAfterSecondPurchase":false})";

class Records : public DataTest {};

TEST_F(Records, NewRecordsHaveTheirExactTexts) {
    EXPECT_EQ(Data::RecordJson<Data::LevelRecord>::Write({}), kNewLevel);
    EXPECT_EQ(Data::RecordJson<Data::PackageRecord>::Write({}), R"({"isClear":false,"locked":true})");
    EXPECT_EQ(Data::RecordJson<Data::UserDataRecord>::Write({}), kNewUser);
}

TEST_F(Records, UnstoredLevelReadsLockedAndSavesItsChange) {
    Data::Level level;
    level.key = "packages.E1.levels.0";
    // Nothing is stored under the key, so the load answers false and the holder falls back to the
    // default record, which is locked.
    EXPECT_FALSE(level.LoadContext());
    EXPECT_EQ(level.record(), Data::LevelRecord{});
    // record() returns a reference into the holder, so this changes the held record; the store
    // sees it only after SaveContext.
    level.record().locked = false;
    level.SaveContext();
    EXPECT_EQ(rt::Store::GetString("packages.E1.levels.0"),
              R"({"locked":false,"isClear":false,"isGainReward":false,"starCount":0,"bestScore":0,"tryCount":0,"goodTryCount":0,"continueClickCount":0,"continueImpCount":0})");
    EXPECT_EQ(rt::Store::PendingChanges(), 1u);  // saved to the store's memory, not flushed by the holder
}

TEST_F(Records, MissingMembersKeepDefaultsAndUnknownOnesAreDroppedOnSave) {
    // Members the record does not know, here extra and nested, do not make the load fail. They
    // vanish on save because the text is written anew from the record instead of being patched.
    rt::Store::SetString("k", R"({"extra":5,"locked":false,"isClear":true,"starCount":3,"nested":{"a":[1]}})");
    Data::Level level;
    level.key = "k";
    EXPECT_TRUE(level.LoadContext());
    EXPECT_FALSE(level.record().locked);
    EXPECT_TRUE(level.record().isClear);
    EXPECT_EQ(level.record().starCount, 3);
    EXPECT_EQ(level.record().bestScore, 0);
    level.SaveContext();
    EXPECT_EQ(rt::Store::GetString("k"),
              R"({"locked":false,"isClear":true,"isGainReward":false,"starCount":3,"bestScore":0,"tryCount":0,"goodTryCount":0,"continueClickCount":0,"continueImpCount":0})");

    rt::Store::SetString("p", R"({"isClear":true})");
    Data::Package package;
    package.key = "p";
    // No LoadContext is called here: record() loads the stored text by itself on first use. The
    // member missing from that text keeps its default, so locked stays true.
    EXPECT_TRUE(package.record().isClear);
    EXPECT_TRUE(package.record().locked);
}

TEST_F(Records, UserRecordReadsItsDefaultsAndStrings) {
    Data::UserData user;
    user.key = "userdata";
    // This read happens while the store is empty and leaves a default record in the holder. Text
    // stored later is therefore seen only after the explicit LoadContext below.
    EXPECT_EQ(user.record(), Data::UserDataRecord{});
    EXPECT_TRUE(user.record().isFirstFireBooster);
    EXPECT_EQ(user.record().specialOfferImpressionTime, "NONE");
    rt::Store::SetString("userdata", R"({"specialOfferImpressionTime":"2024/01/02 03:04:05","weekendSaleStartTime":null,"showAdsFreeCount":2})");
    EXPECT_TRUE(user.LoadContext());
    EXPECT_EQ(user.record().specialOfferImpressionTime, "2024/01/02 03:04:05");
    // A null for a text member becomes the empty text, not the default NONE, and does not count as
    // a wrong type: LoadContext still answered true.
    EXPECT_EQ(user.record().weekendSaleStartTime, "");
    EXPECT_EQ(user.record().showAdsFreeCount, 2);
    EXPECT_TRUE(user.record().notice);
}

TEST_F(Records, TheSameObjectIsHandedOutUntilReloaded) {
    Data::Level level;
    level.key = "k";
    Data::LevelRecord& first = level.record();
    first.bestScore = 77;
    // Compares addresses, not values: a second call must not build a new record, or changes made
    // through an earlier reference would be lost.
    EXPECT_EQ(&level.record(), &first);
    EXPECT_EQ(level.record().bestScore, 77);
    // A reload takes the stored text again; a reference held from before stays usable.
    level.LoadContext();
    // The reload refills the same object, so the old reference sees the new value. Nothing is
    // stored under the key, hence the unsaved 77 gives way to the default 0.
    EXPECT_EQ(first.bestScore, 0);
}

TEST_F(Records, SaveBeforeAnyReadWritesNothing) {
    rt::Store::SetString("k", R"({"locked":false})");
    Data::Level level;
    level.key = "k";
    // The holder has no record yet, so there is nothing to save. Writing a default record here
    // would turn the stored locked:false into locked:true and wipe the player's progress.
    level.SaveContext();
    EXPECT_EQ(rt::Store::GetString("k"), R"({"locked":false})");
    EXPECT_FALSE(level.HasRecord());
}

TEST_F(Records, HolderWithoutKeyWarnsAndNeverWrites) {
    rt::LogCapture log;
    Data::Level level;
    // A missing key answers true, unlike a key with nothing stored, which answers false. Only the
    // log line tells that no text was looked up.
    EXPECT_TRUE(level.LoadContext());
    EXPECT_TRUE(level.record().locked);
    EXPECT_TRUE(log.Contains("ContextHolder key is null for Type : Data.Level+Record"));
    // An empty key is handled like an absent one: the record can be changed in memory, but saving
    // warns and leaves the store without a single key.
    level.key = "";
    level.record().locked = false;
    level.SaveContext();
    EXPECT_EQ(rt::Store::KeyCount(), 0u);
    EXPECT_TRUE(log.Contains("ContextHolder key is null for Type : Data.Level+Record, record not saved"));
}

// Stored texts that SaveContext never writes: no exception, a warning, what fits is kept,
// LoadContext answers false and the stored text stays as it was.
struct ForeignText {
    // Used as the suffix of the test's name, so it has to be unique and made of characters
    // GoogleTest accepts there, such as letters and digits.
    const char* name;
    const char* text;
    const char* warning;  // "" for no log line
    bool loadResult;
    // What the holder has after the load, and also what a later SaveContext writes in place of the
    // foreign text.
    Data::LevelRecord expected;
};

// Starts from a default record and lets f change it, so a case names only the members that differ.
Data::LevelRecord With(std::function<void(Data::LevelRecord&)> f) {
    Data::LevelRecord r;
    f(r);
    return r;
}

// The list is a local static, so it is built on first call and does not depend on the order in
// which the program's global objects are initialised.
const std::vector<ForeignText>& ForeignTexts() {
    static const char* kNotObject = "ContextHolder record under \"k\" is not a JSON object for Type : Data.Level+Record, using the default record";
    static const std::vector<ForeignText> cases = {
        {"Empty", "", "", false, {}},
        {"CutShort", R"({"locked":false,"starCount":)", kNotObject, false, {}},
        {"NotJson", "locked=false", kNotObject, false, {}},
        {"Array", "[1,2]", kNotObject, false, {}},
        {"Number", "5", kNotObject, false, {}},
        {"String", "\"x\"", kNotObject, false, {}},
        {"Null", "null", kNotObject, false, {}},
        {"WrongTypesKeepWhatFits", R"({"locked":"no","isClear":true,"starCount":2.5,"bestScore":900,"tryCount":4294967296})",
         "ContextHolder record under \"k\" has members of the wrong type for Type : Data.Level+Record : locked, starCount, tryCount, keeping their defaults",
         false, With([](auto& r) {
             // Only isClear and bestScore fit. locked is a text, 2.5 is no integer, and 4294967296
             // is 2 to the power of 32, too large for a 32-bit number, so these three keep their
             // defaults while the others are still taken.
             r.isClear = true;
             r.bestScore = 900;
         })},
        {"BoolGivenAsNumber", R"({"isGainReward":1})",
         "ContextHolder record under \"k\" has members of the wrong type for Type : Data.Level+Record : isGainReward, keeping their defaults",
         false, {}},
        {"NegativeNumbersFit", R"({"bestScore":-5})", "", true, With([](auto& r) { r.bestScore = -5; })},
    };
    return cases;
}

class RecordText : public DataTest, public ::testing::WithParamInterface<ForeignText> {};

TEST_P(RecordText, IsReadSafely) {
    const ForeignText& c = GetParam();
    rt::Store::SetString("k", c.text);
    rt::LogCapture log;
    Data::Level level;
    level.key = "k";
    bool result = true;
    EXPECT_NO_THROW(result = level.LoadContext());
    EXPECT_EQ(result, c.loadResult);
    EXPECT_EQ(level.record(), c.expected);
    if (*c.warning) {
        // The whole list is compared, so one bad text must give exactly one line even when several
        // members are wrong.
        EXPECT_EQ(log.texts(), std::vector<std::string>{c.warning});
        EXPECT_EQ(log.lines().at(0).level, rt::LogLevel::Warning);
    } else {
        EXPECT_TRUE(log.texts().empty());
    }
    // Loading alone must not repair the stored text; it is still the foreign one until somebody
    // saves.
    EXPECT_EQ(rt::Store::GetString("k"), c.text);
    level.SaveContext();
    // An explicit save does replace it with the complete record. For BoolGivenAsNumber the stored
    // 1 is gone afterwards and isGainReward is written as false.
    EXPECT_EQ(rt::Store::GetString("k"), Data::RecordJson<Data::LevelRecord>::Write(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordText, ::testing::ValuesIn(ForeignTexts()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Records, PoolListsLiveHoldersInConstructionOrder) {
    // The pool is shared by the whole process, so it is emptied first; otherwise holders made
    // elsewhere could show up in the list.
    ContextPool::Reset();
    auto a = std::make_unique<Data::Level>();
    auto b = std::make_unique<Data::Package>();
    auto c = std::make_unique<Data::UserData>();
    EXPECT_EQ(ContextPool::list(), (std::vector<ContextHolderBase*>{a.get(), b.get(), c.get()}));
    b.reset();
    EXPECT_EQ(ContextPool::list(), (std::vector<ContextHolderBase*>{a.get(), c.get()}));
    // Reset only makes the pool forget its holders and destroys none: a and c are still owned by
    // their pointers here.
    ContextPool::Reset();
    EXPECT_TRUE(ContextPool::list().empty());
    a.reset();  // a holder of an earlier generation leaves quietly
    EXPECT_EQ(ContextPool::Count(), 0u);
}

TEST_F(Records, PoolSavesAndLoadsEveryHolder) {
    ContextPool::Reset();
    Data::Level a, b;
    a.key = "a";
    b.key = "b";
    a.record().starCount = 2;
    b.record().starCount = 3;
    rt::LogCapture log;
    ContextPoolAdapter::SaveAllContext();
    EXPECT_EQ(log.texts(), std::vector<std::string>{"SaveAllContext"});
    // This change is not saved. Getting 2 back below shows that LoadAllContext really replaces
    // records already held with the stored ones.
    a.record().starCount = 0;
    ContextPoolAdapter::LoadAllContext();
    EXPECT_EQ(a.record().starCount, 2);
    EXPECT_TRUE(log.Contains("LoadAllContext"));
}

TEST_F(Records, PoolStaysConsistentThroughManyShortLivedHolders) {
    ContextPool::Reset();
    Data::Level keep;
    // Each temporary joins the pool and leaves it at the end of its loop turn. After 1000 turns
    // the pool must hold only the two survivors, still in construction order.
    for (int i = 0; i < 1000; ++i) {
        Data::Level temporary;
    }
    Data::Package last;
    EXPECT_EQ(ContextPool::list(), (std::vector<ContextHolderBase*>{&keep, &last}));
}

}  // namespace
