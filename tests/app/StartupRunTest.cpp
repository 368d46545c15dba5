// The real game binary started headless on an empty store file, as a new player's first start:
// the start-up's log lines in their order, the first screen's messages at their frames, and
// afterwards what the SQLite file holds. A second start on the same file is an ordinary start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameBinary.h"
#include "core/DateText.h"
#include "core/Profile.h"
#include "data/ContextHolder.h"
#include "data/DataContainer.h"
#include "data/DataSetLoader.h"
#include "data/Records.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"

namespace {

struct GameRun {
    int exitCode = -1;
    std::vector<std::string> lines;

    // Index of the first line at or after `from` equal to `text` (or starting with it), or -1.
    int Find(const std::string& text, int from, bool prefix = false) const {
        for (int i = from; i < static_cast<int>(lines.size()); ++i)
            if (prefix ? lines[i].rfind(text, 0) == 0 : lines[i] == text) return i;
        return -1;
    }
    std::string Dump() const {
        std::string out;
        for (const auto& l : lines) out += l + "\n";
        return out;
    }
};

GameRun RunGame(const std::string& args) {
    const app_test::BinaryRun run = app_test::RunGameBinary(args);
    GameRun r;
    r.exitCode = run.exitCode;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) r.lines.push_back(line);
    return r;
}

class StartupRun : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::SetStderr(false);
        dir_ = std::filesystem::temp_directory_path() /
               ("plk-startup-run-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        store_ = (dir_ / "store.db").string();
        rt::Resources::SetRoots({std::string(PLK_TEST_BINARY_DIR) + "/resources",
                                 std::string(PLK_TEST_SOURCE_DIR) + "/resources"});
    }
    void TearDown() override {
        DataContainer::SetData(nullptr);
        DataSetLoader::OnMergeLevels.Clear();
        ContextPool::Reset();
        rt::Store::Close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // A build-tree run finds the generated data sets and the shipped settings by itself. The
    // frames are counted from the game scene's first; the loading screen's come before them.
    std::string Args(int frames) const {
        return "--headless --debug-log --frames " + std::to_string(app_test::kLoadingFrames + frames) + " --store " +
               store_;
    }

    std::filesystem::path dir_;
    std::string store_;
};

// The coins of "coin" in the stored wallet text ["coin", 2000, "fire", 3, ...], or -1.
int64_t StoredCoins(const std::string& walletText) {
    auto j = nlohmann::json::parse(walletText, nullptr, false);
    if (!j.is_array()) return -1;
    for (size_t i = 0; i + 1 < j.size(); i += 2)
        if (j[i] == "coin" && j[i + 1].is_number_integer()) return j[i + 1].get<int64_t>();
    return -1;
}

int32_t CatalogueStartingCoins() {
    auto catalogue = rt::Resources::LoadJson("Catalogue");
    if (!catalogue) return -1;
    for (const auto& item : (*catalogue)["inventoryItems"])
        if (item["id"] == "coin") return item["count"].get<int32_t>();
    return -1;
}

TEST_F(StartupRun, AFirstStartRunsTheStartUpInOrderAndLeavesThePlayersStateInTheStore) {
    ASSERT_FALSE(std::filesystem::exists(store_));
    const auto before = std::chrono::system_clock::now();
    GameRun run = RunGame(Args(30));
    const auto after = std::chrono::system_clock::now();
    ASSERT_EQ(run.exitCode, 0) << run.Dump();

    // The start-up's lines in their order.
    int at = run.Find("Is he oldUser ? False / Already Reset DataSet ? False / dataset =  /", 0);
    ASSERT_GE(at, 0) << run.Dump();
    at = run.Find("Reset He's dataset X", at + 1);
    ASSERT_GE(at, 0) << run.Dump();

    // The data set: its postfix, its load, the master's, then the set's postfix again.
    int setLine = run.Find("DataContainer.SetPostfix : ", at + 1, true);
    ASSERT_GE(setLine, 0) << run.Dump();
    const std::string set = run.lines[setLine].substr(std::string("DataContainer.SetPostfix : ").size());
    EXPECT_TRUE(DataSetLoader::IsDataSetName(set)) << set;
    EXPECT_NE(set, "MASTER");
    at = run.Find("Data.Root." + set + " Binary Loading done - ", setLine + 1, true);
    ASSERT_GE(at, 0) << run.Dump();
    at = run.Find("DataContainer.SetPostfix : MASTER", at + 1);
    ASSERT_GE(at, 0) << run.Dump();
    at = run.Find("Data.Root.MASTER Binary Loading done - ", at + 1, true);
    ASSERT_GE(at, 0) << run.Dump();
    at = run.Find("DataContainer.SetPostfix : " + set, at + 1);
    ASSERT_GE(at, 0) << run.Dump();

    at = run.Find("New transition name - Delay", at + 1);
    ASSERT_GE(at, 0) << run.Dump();
    at = run.Find("=============== [ PlayScene ] ===============", at + 1);
    ASSERT_GE(at, 0) << run.Dump();
    // The first change enters the play screen with the director's parameters: the screen logs
    // an error for a missing key or a wrong kind (and no line below may be an error).
    EXPECT_EQ(run.Find("Error: PlaySceneHandler.", 0, true), -1) << run.Dump();
    EXPECT_EQ(run.Find("Error: PlaySceneHandler.LoadLevel : no current level", 0), -1) << run.Dump();
    EXPECT_EQ(run.Find("LevelScene placeholder : ", 0, true), -1) << run.Dump();
    // The clean stop: the pause reached the director.
    EXPECT_GE(run.Find("MarrowdaleAlarm.RegisterAlarm : ", at, true), 0) << run.Dump();
    for (const auto& line : run.lines) EXPECT_NE(line.rfind("Error: ", 0), 0u) << line;

    // What the file holds afterwards.
    ASSERT_TRUE(rt::Store::OpenFile(store_));
    auto firstRun = Vornhale::DateText::Parse(rt::Store::GetString("first_run_time", ""));
    ASSERT_TRUE(firstRun) << rt::Store::GetString("first_run_time", "");
    EXPECT_GE(*firstRun, std::chrono::floor<std::chrono::seconds>(before));
    EXPECT_LE(*firstRun, after);
    EXPECT_TRUE(rt::Store::HasKey("boottime"));
    // The first screen is in within a second of the loading screen's full wait.
    EXPECT_GT(rt::Store::GetFloat("boottime", -1), LoadingHandler::WAIT_SECONDS);
    EXPECT_LT(rt::Store::GetFloat("boottime", -1), LoadingHandler::WAIT_SECONDS + 1.0f);
    EXPECT_EQ(rt::Store::GetString("DataSet"), set);
    EXPECT_FALSE(rt::Store::HasKey("isResetDataSet1"));

    // The first package and its first level are unlocked in the stored records.
    DataSetLoader::OnMergeLevels.Add(
        [](const std::shared_ptr<Data::Root>& s, const std::shared_ptr<Data::Root>& m) { DataSetLoader::MergeLevels(s, m); });
    ASSERT_TRUE(DataSetLoader::Load());
    auto root = DataContainer::Data();
    ASSERT_TRUE(root && root->packages && !root->packages->empty());
    auto package = root->packages->front();
    auto level = package->levels->front();
    Data::PackageRecord p;
    ASSERT_TRUE(Data::RecordJson<Data::PackageRecord>::Read(rt::Store::GetString(*package->key, ""), p).ok)
        << *package->key;
    EXPECT_FALSE(p.locked);
    Data::LevelRecord l;
    ASSERT_TRUE(Data::RecordJson<Data::LevelRecord>::Read(rt::Store::GetString(*level->key, ""), l).ok) << *level->key;
    EXPECT_FALSE(l.locked);
    EXPECT_FALSE(l.isClear);
    Data::UserDataRecord u;
    ASSERT_TRUE(Data::RecordJson<Data::UserDataRecord>::Read(rt::Store::GetString(*root->userdata->key, ""), u).ok);
    EXPECT_TRUE(u.isFirstPlay);

    // A new install's version scores as unreadable, so its starting coins were multiplied once.
    const int32_t starting = CatalogueStartingCoins();
    ASSERT_GT(starting, 0);
    EXPECT_EQ(StoredCoins(rt::Store::GetString("wallet_inventory", "")), int64_t{starting} * 10);
    EXPECT_EQ(rt::Store::GetInt("CoinDataMigration"), 1);
    const std::string firstRunText = rt::Store::GetString("first_run_time");
    rt::Store::Close();

    // The next start is an ordinary one: same set, no second migration, first run kept.
    GameRun second = RunGame(Args(5));
    ASSERT_EQ(second.exitCode, 0) << second.Dump();
    EXPECT_GE(second.Find("Is he oldUser ? False / Already Reset DataSet ? False / dataset = " + set + " /", 0), 0)
        << second.Dump();
    ASSERT_TRUE(rt::Store::OpenFile(store_));
    EXPECT_EQ(StoredCoins(rt::Store::GetString("wallet_inventory", "")), int64_t{starting} * 10);
    EXPECT_EQ(rt::Store::GetString("first_run_time"), firstRunText);
}

TEST_F(StartupRun, AStoreInAFolderThatDoesNotExistYetIsCreated) {
    const std::string nested = (dir_ / "new" / "folder" / "store.db").string();
    GameRun run = RunGame("--headless --frames " + std::to_string(app_test::kLoadingFrames + 2) + " --store " + nested);
    ASSERT_EQ(run.exitCode, 0) << run.Dump();
    ASSERT_TRUE(rt::Store::OpenFile(nested));
    EXPECT_TRUE(rt::Store::HasKey("first_run_time"));
}

TEST_F(StartupRun, TesterModeStoresTheTesterBit) {
    GameRun run = RunGame(Args(1) + " --tester");
    ASSERT_EQ(run.exitCode, 0) << run.Dump();
    ASSERT_TRUE(rt::Store::OpenFile(store_));
    EXPECT_NE(rt::Store::GetInt("Profile.userLv") & Vornhale::Profile::AD_TEST, 0);
}

TEST_F(StartupRun, WithoutTheDebugOptionTheGameIsQuietAfterTheAnalyticsManagerWakes) {
    GameRun run = RunGame("--headless --frames " + std::to_string(app_test::kLoadingFrames + 5) + " --store " + store_);
    ASSERT_EQ(run.exitCode, 0) << run.Dump();
    EXPECT_EQ(run.Find("Reset He's dataset X", 0), -1) << run.Dump();
    EXPECT_EQ(run.Find("=============== [ PlayScene ] ===============", 0), -1) << run.Dump();
}

}  // namespace
