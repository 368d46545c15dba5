// Choosing, loading and merging the data sets.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <stdexcept>

#include "DataTestSupport.h"
#include "AdvertisingId.h"
#include "data/DataContainer.h"
#include "data/DataSetLoader.h"
#include "data/JsonFileSystem.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"

using namespace plk_test;

namespace {

// The rows sit on both edges of each range: 0 to 9, 10 to 19 and 20 to 29 for the three sets, and
// 30 for MASTER. A draw is taken modulo 30 and ends at 29, so it doesn't reach MASTER.
TEST(DataSetDraw, IndexPicksTheFirstSetWhoseRatioIsAbove) {
    const std::vector<std::pair<int, std::string>> table = {
        {0, "pavokA"},  {9, "pavokA"},  {10, "pavokB"}, {15, "pavokB"},
        {19, "pavokB"}, {20, "pavokC"}, {29, "pavokC"}, {30, "MASTER"},
    };
    for (const auto& [index, name] : table) EXPECT_EQ(DataSetLoader::SetNameForIndex(index), name) << index;
}

// Names are matched exactly, case included: "pavoka" isn't in the cycle and gives MASTER. MASTER
// leads to itself, so toggling doesn't get out of it.
TEST(DataSetDraw, ToggleCyclesThroughTheSetsAndFallsBackToMaster) {
    const std::vector<std::pair<std::string, std::string>> table = {
        {"pavokA", "pavokB"}, {"pavokB", "pavokC"}, {"pavokC", "pavokA"},
        {"MASTER", "MASTER"}, {"", "MASTER"},       {"pavoka", "MASTER"},
    };
    for (const auto& [from, to] : table) EXPECT_EQ(DataSetLoader::NextSetName(from), to) << from;
}

// Four small sets whose levels carry their set's tag in their keys; the master has one more
// package than the sets and its second package one more level.
class Loader : public DataTest {
protected:
    // The base SetUp has to come first. It creates the folder WriteSet writes into and clears
    // OnMergeLevels, which would drop the handler added below if it ran later.
    void SetUp() override {
        DataTest::SetUp();
        auto master = MakeTree("M", 3, 3);
        (*master->packages)[1]->levels->push_back(MakeLevel("M.1.3", 3, 2));
        // One event, in the master only, so that a test can tell whose quests the merged tree
        // carries.
        master->weekendQuests.emplace();
        master->weekendQuests->push_back(std::make_shared<Data::WeekendQuests>());
        WriteSet("MASTER", *master);
        // The tag is the set's own name, so a key such as pavokB.0.0 shows which file a level came
        // from and where it stood there.
        for (const char* set : {"pavokA", "pavokB", "pavokC"}) WriteSet(set, *MakeTree(set, 2, 3));
        mergeCalls_ = 0;
        // Loading only announces the two trees; the merge itself is done by a subscriber. This one
        // counts the call and then runs the real merge. It captures the fixture, so it must be
        // gone before the fixture is, which the base TearDown sees to.
        DataSetLoader::OnMergeLevels.Add([this](const auto& set, const auto& master) {
            ++mergeCalls_;
            DataSetLoader::MergeLevels(set, master);
        });
    }

    // Reads through DataContainer::Data(), so it sees what the game would see, and needs a loaded
    // tree. An index out of range throws, and a level without a key gives "?".
    static std::string KeyAt(size_t p, size_t l) {
        return DataContainer::Data()->packages->at(p)->levels->at(l)->key.value_or("?");
    }

    int mergeCalls_ = 0;
};

// Index 15 lies in the range 10 to 19, hence pavokB. The drawn name is stored for later starts,
// and the postfix ends on the set although the master is loaded after it.
TEST_F(Loader, NoStoredSetDrawsFromTheAdvertisingId) {
    SetAdvertisingId("aaaaaa!");  // ASCII bytes sum to 615; 615 mod 30 = 15
    ASSERT_EQ(DataSetLoader::UniqueIndex(), 15);
    EXPECT_TRUE(DataSetLoader::Load());
    EXPECT_EQ(rt::Store::GetString("DataSet"), "pavokB");
    EXPECT_EQ(DataContainer::GetPostfix(), "pavokB");
    EXPECT_EQ(KeyAt(0, 0), "pavokB.0.0");
}

TEST_F(Loader, DrawTableFromTheAdvertisingId) {
    // Byte sums of the id as 7-bit ASCII, every other character counting as 63, modulo 30.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"a", "pavokA"},                                      // 97 -> 7
        {"aaaaaa!", "pavokB"},                                // 615 -> 15
        {"\xC3\xA9\xC3\xA9" "a", "pavokB"},                   // "\u00e9\u00e9a": 63 + 63 + 97 = 223 -> 13
        {"aaa", "pavokC"},                                    // 291 -> 21
        {"38400000-8cf0-11bd-b23e-10b96e4ef00d", "pavokC"},  // 2338 -> 28
    };
    for (const auto& [id, set] : table) {
        // The round before stored its own set, and Load would keep that name without looking at
        // the new id.
        rt::Store::DeleteKey("DataSet");
        SetAdvertisingId(id);
        ASSERT_TRUE(DataSetLoader::Load()) << id;
        EXPECT_EQ(rt::Store::GetString("DataSet"), set) << id;
        EXPECT_EQ(DataContainer::GetPostfix(), set) << id;
        EXPECT_EQ(KeyAt(0, 0), set + ".0.0") << id;
    }
}

// This id would draw pavokB, so ending on pavokC shows that the stored name was used and no draw
// took its place.
TEST_F(Loader, AStoredSetIsKeptWithoutADraw) {
    SetAdvertisingId("aaaaaa!");
    rt::Store::SetString("DataSet", "pavokC");
    EXPECT_TRUE(DataSetLoader::Load());
    EXPECT_EQ(rt::Store::GetString("DataSet"), "pavokC");
    EXPECT_EQ(DataContainer::GetPostfix(), "pavokC");
    EXPECT_EQ(KeyAt(1, 2), "pavokC.1.2");
}

// Only the three set names are accepted from the store, with exact case. Even MASTER, a real data
// set, leads to a new draw, and the result overwrites what was stored.
TEST_F(Loader, AStoredNameOutsideTheThreeIsDrawnAgain) {
    for (const char* stored : {"MASTER", "pavokD", "PAVOKA"}) {
        SetAdvertisingId("aaaaaa!");
        rt::Store::SetString("DataSet", stored);
        EXPECT_TRUE(DataSetLoader::Load());
        EXPECT_EQ(rt::Store::GetString("DataSet"), "pavokB") << stored;
    }
}

// The set is loaded first, then the master, and the postfix goes back to the set at the end. The
// exact count of five also shows that this path logs nothing else.
TEST_F(Loader, LoadLogsItsStepsInOrder) {
    rt::Store::SetString("DataSet", "pavokA");
    rt::LogCapture log;
    ASSERT_TRUE(DataSetLoader::Load());
    const auto lines = log.texts();
    ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "DataContainer.SetPostfix : pavokA");
    // The number differs between runs, so only its characters are checked; the class lets exponent
    // forms such as 1.2E-05 through.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(Data\.Root\.pavokA Binary Loading done - [0-9.E+-]+)"))) << lines[1];
    EXPECT_EQ(lines[2], "DataContainer.SetPostfix : MASTER");
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"(Data\.Root\.MASTER Binary Loading done - [0-9.E+-]+)"))) << lines[3];
    EXPECT_EQ(lines[4], "DataContainer.SetPostfix : pavokA");
    // The sets are smaller than the master, so the merge has nothing to leave out and nothing to
    // report above Info.
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, rt::LogLevel::Info);
}

TEST_F(Loader, MergePlacesSetLevelsAtTheirPositionsWithTheirOwnKeys) {
    // The name is passed in directly, so this test needs neither a stored choice nor an
    // advertising id.
    ASSERT_TRUE(DataSetLoader::LoadInternal("pavokB"));
    EXPECT_EQ(mergeCalls_, 1);
    auto tree = DataContainer::Data();
    ASSERT_EQ(tree->packages->size(), 3u);  // the master's extent
    for (size_t p = 0; p < 2; ++p) {
        // The set has 2 packages of 3 levels, so 6 of the merged tree's 10 levels are its own. The
        // other 4 stay the master's: the fourth level of package 1 and the three of package 2.
        for (size_t l = 0; l < 3; ++l) EXPECT_EQ(KeyAt(p, l), "pavokB." + std::to_string(p) + "." + std::to_string(l));
    }
    EXPECT_EQ(KeyAt(1, 3), "M.1.3");  // beyond the set's levels: the master's own
    EXPECT_EQ(KeyAt(2, 0), "M.2.0");
    EXPECT_EQ(tree->packages->at(0)->key, std::optional<std::string>("M.0"));  // packages stay the master's
    EXPECT_EQ(tree->userdata->key, std::optional<std::string>("M.user"));
    EXPECT_EQ(tree->weekendQuests->size(), 1u);
    // The records of merged levels are the set's.
    rt::Store::SetString("pavokB.0.1", R"({"starCount":3})");
    EXPECT_EQ(tree->packages->at(0)->levels->at(1)->record().starCount, 3);
}

// Clearing removes the fixture's merging handler. The load still succeeds and the postfix still
// names the set, but the levels are the master's.
TEST_F(Loader, WithoutASubscriberTheMasterIsLoadedUnmerged) {
    DataSetLoader::OnMergeLevels.Clear();
    ASSERT_TRUE(DataSetLoader::LoadInternal("pavokA"));
    EXPECT_EQ(DataContainer::GetPostfix(), "pavokA");
    EXPECT_EQ(KeyAt(0, 0), "M.0.0");
}

TEST_F(Loader, AThrowingMergeHandlerStopsTheLoadAndKeepsWhatTheContainerHeld) {
    ASSERT_TRUE(DataSetLoader::LoadInternal("pavokA"));
    const auto before = DataContainer::Data();
    // Added after the fixture's handler, so it throws once the real merge has already run. The
    // load must still be undone as a whole.
    DataSetLoader::OnMergeLevels.Add([](const auto&, const auto&) { throw std::runtime_error("bad tree"); });
    rt::LogCapture log;
    EXPECT_FALSE(DataSetLoader::LoadInternal("pavokB"));
    EXPECT_TRUE(log.Contains("Exception in an event handler: bad tree"));
    EXPECT_TRUE(log.Contains("DataSetLoader.LoadInternal : merging pavokB failed"));
    EXPECT_EQ(DataContainer::GetPostfix(), "pavokA");
    // Compares the pointers: the container must hold the very same tree as before, not an equal
    // one loaded again.
    EXPECT_EQ(DataContainer::Data(), before);
    // One call for the successful load and one for the failing load.
    EXPECT_EQ(mergeCalls_, 2);  // the handler before the failing one still ran
}

TEST_F(Loader, ToggleCyclesWithoutStoringTheChoice) {
    rt::Store::SetString("DataSet", "pavokA");
    ASSERT_TRUE(DataSetLoader::Load());
    int reloads = 0;
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"pavokB", "pavokB.0.0"}, {"pavokC", "pavokC.0.0"}, {"pavokA", "pavokA.0.0"}};
    // Each step starts from the current postfix, not from the stored name. From pavokA three
    // toggles pass B and C and come back to A, with one callback per toggle.
    for (const auto& [postfix, key] : steps) {
        EXPECT_TRUE(DataSetLoader::Toggle([&] { ++reloads; }));
        EXPECT_EQ(DataContainer::GetPostfix(), postfix);
        EXPECT_EQ(KeyAt(0, 0), key);
    }
    EXPECT_EQ(reloads, 3);
    EXPECT_EQ(rt::Store::GetString("DataSet"), "pavokA");

    // Sets the postfix by hand, since toggling among the three sets doesn't lead to MASTER. A null
    // callback is accepted.
    DataContainer::SetPostfix("MASTER");
    EXPECT_TRUE(DataSetLoader::Toggle(nullptr));
    EXPECT_EQ(DataContainer::GetPostfix(), "MASTER");
    EXPECT_EQ(KeyAt(0, 0), "M.0.0");  // the master merged with itself
    EXPECT_EQ(rt::Store::GetString("DataSet"), "pavokA");
}

TEST_F(Loader, SetLargerThanTheMasterIsCutToTheMastersExtent) {
    auto big = MakeTree("big", 5, 6);
    // Replaces the small pavokA file from SetUp with 5 packages of 6 levels. The master stays at 3
    // packages with 3, 4 and 3 levels.
    WriteSet("pavokA", *big);
    rt::LogCapture log;
    ASSERT_TRUE(DataSetLoader::LoadInternal("pavokA"));
    EXPECT_TRUE(log.Contains("DataSetLoader.MergeLevels : the set has 5 packages, the master 3; the rest is left out"));
    EXPECT_TRUE(log.Contains("DataSetLoader.MergeLevels : package 0 of the set has 6 levels, the master 3; the rest is left out"));
    EXPECT_TRUE(log.Contains("DataSetLoader.MergeLevels : package 1 of the set has 6 levels, the master 4; the rest is left out"));
    auto tree = DataContainer::Data();
    ASSERT_EQ(tree->packages->size(), 3u);
    EXPECT_EQ(tree->packages->at(0)->levels->size(), 3u);
    EXPECT_EQ(tree->packages->at(1)->levels->size(), 4u);
    // The set now has a level at this position, so it takes the place of the master's extra M.1.3.
    EXPECT_EQ(KeyAt(1, 3), "big.1.3");
    EXPECT_EQ(KeyAt(2, 2), "big.2.2");
}

// A missing or undecodable resource: one error naming it, no merge, nothing half done, and the
// container keeps what it held.
struct BrokenSet {
    // Becomes the last part of the test's name, so it may only hold characters GoogleTest allows
    // there.
    const char* name;
    const char* resource;         // the resource to break
    std::vector<uint8_t> bytes;   // its new bytes; empty: remove it
    // The start of the one expected error; the logged line may go on after it.
    const char* error;
};

// Loader is already a GoogleTest fixture, so the parameter is added through WithParamInterface.
// TestWithParam would bring in a second Test base.
class LoaderFailure : public Loader, public ::testing::WithParamInterface<BrokenSet> {};

TEST_P(LoaderFailure, StopsCleanly) {
    const BrokenSet& c = GetParam();
    if (c.bytes.empty()) {
        std::filesystem::remove(dir_ / "res" / c.resource);
    } else {
        WriteResource(c.resource, c.bytes);
    }
    // A tree, postfix and stored name that all differ from each other, so a leftover of the failed
    // load can't pass for the earlier state. In the master cases the set has already been read
    // when the load fails, and it must be dropped too.
    auto before = MakeTree("before", 1, 1);
    DataContainer::SetData(before);
    DataContainer::SetPostfix("pavokC");
    rt::Store::SetString("DataSet", "pavokB");

    rt::LogCapture log;
    EXPECT_FALSE(DataSetLoader::Load());
    EXPECT_EQ(mergeCalls_, 0);
    EXPECT_EQ(DataContainer::Data(), before);
    EXPECT_EQ(DataContainer::GetPostfix(), "pavokC");
    // The kept tree's holders are listed again, not the dropped trees'.
    EXPECT_EQ(ContextPool::list(), (std::vector<ContextHolderBase*>{before->userdata.get(), before->packages->at(0).get(),
                                                                   before->packages->at(0)->levels->at(0).get()}));
    std::vector<std::string> errors;
    for (const auto& line : log.lines()) {
        if (line.level == rt::LogLevel::Error) errors.push_back(line.text);
    }
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.texts());
    EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
}

// The undecodable cases are tiny protobuf fragments. 0x12 is 2 << 3 | 2, field 2 with a length,
// and 0x7F then claims 127 bytes where none follow. 0x08 is 1 << 3 | 0, field 1 as a varint, where
// the reader expects another wire type.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderFailure,
    ::testing::Values(
        BrokenSet{"SetMissing", "Data.Root.pavokB.bin", {}, "DataContainer.LoadBinary : resource Data.Root.pavokB.bin not found"},
        BrokenSet{"MasterMissing", "Data.Root.MASTER.bin", {}, "DataContainer.LoadBinary : resource Data.Root.MASTER.bin not found"},
        BrokenSet{"SetUndecodable", "Data.Root.pavokB.bin", {0x12, 0x7F},
                  "DataContainer.LoadBinary : resource Data.Root.pavokB.bin cannot be decoded : Data.Root field 2: length past the end"},
        BrokenSet{"MasterUndecodable", "Data.Root.MASTER.bin", {0x08},
                  "DataContainer.LoadBinary : resource Data.Root.MASTER.bin cannot be decoded : Data.Root field 1: wrong wire type"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed load isn't remembered: the null comes from the absent file, and the next read tries
// again once the file is back. Nothing but Data() is called in between.
TEST_F(Loader, ReadingTheTreeRetriesAFailedLoad) {
    DataContainer::SetPostfix("pavokA");
    std::filesystem::rename(dir_ / "res" / "Data.Root.pavokA.bin", dir_ / "away.bin");
    EXPECT_EQ(DataContainer::Data(), nullptr);
    std::filesystem::rename(dir_ / "away.bin", dir_ / "res" / "Data.Root.pavokA.bin");
    ASSERT_NE(DataContainer::Data(), nullptr);
    EXPECT_EQ(KeyAt(0, 0), "pavokA.0.0");
}

// The binary loads install the default file system as the text loads do, so the records read
// through a freshly loaded tree find one.
TEST_F(Loader, BinaryLoadsInstallTheDefaultFileSystem) {
    // The last entry names a path that doesn't exist: the file system must be installed even when
    // the load itself fails.
    const std::function<void()> loads[] = {
        [] { DataContainer::LoadBinary(); },
        [this] { DataContainer::LoadBinaryFromFile((dir_ / "res" / "Data.Root.MASTER.bin").string()); },
        [] { DataContainer::LoadBinaryFromFile("/no/such/file.bin"); },
    };
    DataContainer::SetPostfix("MASTER");
    for (size_t i = 0; i < std::size(loads); ++i) {
        // Taken out before each load, or the first one would make the later rounds pass.
        JsonFileSystem::SetFileSystem(nullptr);
        ASSERT_FALSE(JsonFileSystem::HasVaileFileSystem());
        loads[i]();
        EXPECT_TRUE(JsonFileSystem::HasVaileFileSystem()) << i;
    }
    // One already installed stays.
    auto own = std::make_shared<FolderFileSystem>(dir_.string());
    JsonFileSystem::SetFileSystem(own);
    DataContainer::LoadBinary();
    // The same object, not just some file system: a load must not replace what the caller
    // installed.
    EXPECT_EQ(JsonFileSystem::Get(), own);
}

TEST_F(Loader, EveryTreeLoadEmptiesTheRecordPool) {
    DataContainer::SetPostfix("MASTER");
    DataContainer::Reload();
    // Root's user data, 3 packages, 3 + 4 + 3 levels.
    EXPECT_EQ(ContextPool::Count(), 1u + 3u + 10u);
    // A second load of the same tree. If the pool weren't emptied first, the count would be 28.
    DataContainer::Reload();
    EXPECT_EQ(ContextPool::Count(), 14u);
}

}  // namespace
