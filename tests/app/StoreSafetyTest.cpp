// The player's data through the real binary: killed at every store commit of a first and a later
// start, a broken catalogue, a final save that fails, a closed terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameBinary.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Outcome {
    bool killed = false;
    int exitCode = -1;
    std::string output;
};

// Runs the binary with `args`; `kill` ("3 before") stops it at that store commit.
Outcome RunBinary(const std::vector<std::string>& args, const std::string& kill = {}, const fs::path& outFile = {},
            std::atomic<pid_t>* started = nullptr) {
    std::vector<std::string> all{PLK_GAME_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("PLK_TEST_STORE_KILL=", 0) != 0) env.emplace_back(*e);
    if (!kill.empty()) env.push_back("PLK_TEST_STORE_KILL=" + kill);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const fs::path out = outFile.empty() ? fs::temp_directory_path() / ("plk-safety-" + std::to_string(::getpid()))
                                         : outFile;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    Outcome o;
    int rc = posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return o;
    if (started) *started = pid;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return o;
    o.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    o.output = text.str();
    if (outFile.empty()) fs::remove(out);
    return o;
}

// What a store file holds, read by a connection of our own (it recovers the journal).
struct Stored {
    bool exists = false;
    std::string integrity;
    std::map<std::string, std::string> values;  // every value as text

    std::optional<std::string> Get(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    int64_t Coins() const {
        auto text = Get("wallet_inventory");
        if (!text) return -1;
        auto j = nlohmann::json::parse(*text, nullptr, false);
        if (!j.is_array()) return -2;
        for (size_t i = 0; i + 1 < j.size(); i += 2)
            if (j[i] == "coin" && j[i + 1].is_number_integer()) return j[i + 1].get<int64_t>();
        return -3;
    }
};

Stored Read(const fs::path& file) {
    Stored s;
    if (!fs::exists(file)) return s;
    s.exists = true;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        s.integrity = "cannot open";
        sqlite3_close(db);
        return s;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        s.integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto text = sqlite3_column_text(st, 1);
            s.values[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                text ? reinterpret_cast<const char*>(text) : "";
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return s;
}

class StoreSafety : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("plk-store-safety-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A run of `frames` frames of the game scene, after the loading screen's (none left out
    // for -1: until stopped).
    static std::vector<std::string> Start(const fs::path& store, int frames = 3) {
        const int all = frames < 0 ? frames : app_test::kLoadingFrames + frames;
        return {"--headless", "--frames", std::to_string(all), "--store", store.string()};
    }
    fs::path dir_;
};

const char* const kStableKeys[] = {"DeviceUniqueId", "DataSet", "InstallVersion"};

// The store after a kill and after the clean start that follows: readable, the coins either
// before (20) or after (200) the migration with its key exactly when they were multiplied, and
// the keys that never change kept once they were written.
void ExpectConsistent(const Stored& s, const std::map<std::string, std::string>& stable, const std::string& where) {
    SCOPED_TRACE(where);
    if (!s.exists) {
        EXPECT_TRUE(stable.empty());
        return;
    }
    EXPECT_EQ(s.integrity, "ok");
    const bool migrated = s.Get("CoinDataMigration") == std::optional<std::string>("1");
    const int64_t coins = s.Coins();
    if (migrated) {
        EXPECT_EQ(coins, 200);
    } else {
        EXPECT_TRUE(coins == 20 || coins == -1) << coins;  // -1: no wallet stored yet
    }
    for (const auto& [key, value] : stable) EXPECT_EQ(s.Get(key), std::optional<std::string>(value)) << key;
}

std::map<std::string, std::string> StableOf(const Stored& s) {
    std::map<std::string, std::string> out;
    for (const char* k : kStableKeys)
        if (auto v = s.Get(k); v && !v->empty()) out[k] = *v;
    return out;
}

TEST_F(StoreSafety, KilledAtEveryCommitOfAFirstAndALaterStartTheStoreStaysConsistent) {
    // A later start saves what changed since the first: the time it was last played, to the
    // second. One completed first start serves every later-start case.
    const fs::path firstDone = dir_ / "first-done.db";
    {
        Outcome first = RunBinary(Start(firstDone));
        ASSERT_EQ(first.exitCode, 0) << first.output;
        ASSERT_EQ(Read(firstDone).Coins(), 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    }
    int scenarios = 0;
    for (bool later : {false, true}) {
        for (int n = 1; n < 40; ++n) {
            bool anyKilled = false;
            for (const char* when : {"before", "after"}) {
                const std::string tag = std::string(later ? "later" : "first") + " start, commit " +
                                        std::to_string(n) + " " + when;
                SCOPED_TRACE(tag);
                const fs::path store = dir_ / ("s" + std::to_string(scenarios++) + ".db");
                std::map<std::string, std::string> stable;
                if (later) {
                    fs::copy_file(firstDone, store);
                    if (fs::exists(firstDone.string() + "-wal"))  // the commits not yet folded in
                        fs::copy_file(firstDone.string() + "-wal", store.string() + "-wal");
                    stable = StableOf(Read(store));
                    ASSERT_EQ(stable.size(), 3u);
                }
                Outcome killed = RunBinary(Start(store), std::to_string(n) + " " + when);
                if (!killed.killed) {
                    ASSERT_EQ(killed.exitCode, 0) << killed.output;
                    continue;  // fewer commits than n
                }
                anyKilled = true;
                Stored afterKill = Read(store);
                ExpectConsistent(afterKill, stable, "after the kill");
                if (!later && n == 1 && std::string_view(when) == "after") {
                    // The first commit has returned: the start-up's saves are all on the disk.
                    EXPECT_EQ(StableOf(afterKill).size(), 3u);
                    EXPECT_EQ(afterKill.Get("CoinDataMigration"), std::optional<std::string>("1"));
                    EXPECT_TRUE(afterKill.Get("first_run_time"));
                }
                if (stable.empty()) stable = StableOf(afterKill);

                Outcome clean = RunBinary(Start(store));
                ASSERT_EQ(clean.exitCode, 0) << clean.output;
                Stored afterClean = Read(store);
                ExpectConsistent(afterClean, stable, "after a clean start");
                EXPECT_EQ(afterClean.Coins(), 200);
                EXPECT_EQ(afterClean.Get("CoinDataMigration"), std::optional<std::string>("1"));
                EXPECT_EQ(StableOf(afterClean).size(), 3u);
                EXPECT_FALSE(fs::exists(store.string() + ".new"));  // a cut-short creation is cleared
            }
            if (!anyKilled) {
                EXPECT_GT(n, 1) << "no commit at all";
                break;
            }
        }
    }
    EXPECT_GT(scenarios, 6);
}

// The syncs of a run, counted by strace: {fdatasync, fsync}.
std::optional<std::pair<int, int>> CountSyncs(const std::vector<std::string>& args, const fs::path& dir) {
    const char* strace = "/usr/bin/strace";
    if (::access(strace, X_OK) != 0) return std::nullopt;
    const fs::path trace = dir / "syncs.txt";
    std::vector<std::string> all{strace, "-f", "-qq", "-e", "trace=fsync,fdatasync", "-o", trace.string(),
                                 PLK_GAME_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The leak check cannot run under a tracer; leaks are the other tests' business.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("ASAN_OPTIONS=", 0) != 0) env.emplace_back(*e);
    env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, strace, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;  // strace cannot trace here (no ptrace in a container)
    std::pair<int, int> n{0, 0};
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.find("fdatasync(") != std::string::npos) ++n.first;
        else if (line.find("fsync(") != std::string::npos) ++n.second;
    }
    return n;
}

// A first start commits once for the start-up (the file's creation: its sync and the folder's)
// and once at the quit; a later start that saves once syncs the journal and, as SQLite does,
// the folder once. Each commit keeps its sync.
TEST_F(StoreSafety, AFirstStartSyncsThreeTimesAndALaterSaveTwice) {
    const fs::path store = dir_ / "store.db";
    auto first = CountSyncs(Start(store, 1), dir_);
    if (!first) GTEST_SKIP() << "no strace that can trace here";
    EXPECT_EQ(first->first + first->second, 3);  // the new file, its folder, the quit save
    // No reading in between: our own connection would fold the journal in and delete it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // a new time last played to save
    auto later = CountSyncs(Start(store, 1), dir_);
    ASSERT_TRUE(later);
    // The journal and the folder (SQLite syncs a folder with fdatasync too): this run did not
    // make the journal's name durable itself.
    EXPECT_EQ(later->first + later->second, 2);
    const Stored s = Read(store);
    EXPECT_EQ(s.integrity, "ok");
    EXPECT_EQ(s.Coins(), 200);
    EXPECT_EQ(StableOf(s).size(), 3u);
}

// Without Catalogue.json the wallet would know no item and write "[]" over the player's.
TEST_F(StoreSafety, ARunWithoutTheCatalogueLeavesTheStoredWalletAsItWas) {
    const fs::path store = dir_ / "store.db";
    ASSERT_EQ(RunBinary(Start(store)).exitCode, 0);
    const auto wallet = Read(store).Get("wallet_inventory");
    ASSERT_TRUE(wallet);
    const fs::path empty = dir_ / "no-resources";
    fs::create_directories(empty);
    std::vector<std::string> args = Start(store);
    args.insert(args.end(), {"--resources", empty.string()});
    Outcome run = RunBinary(args);
    EXPECT_NE(run.output.find("Error: TillmoorContext : catalogue Catalogue not found"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("the wallet is not saved in this run"), std::string::npos) << run.output;
    EXPECT_EQ(Read(store).Get("wallet_inventory"), wallet);
}

// A default run (the game's log off) whose saves cannot get the file's lock.
TEST_F(StoreSafety, AFailedFinalSaveExitsNonZeroWithTheErrorOnStandardError) {
    const fs::path store = dir_ / "store.db";
    ASSERT_EQ(RunBinary(Start(store)).exitCode, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // so that the run has a change to save
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Outcome run = RunBinary(Start(store, 1));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Error: Store: save to " + store.string() + " failed: database is locked"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Error: The last save failed"), std::string::npos) << run.output;
}

// A closed terminal ends the game like an interrupt: with the quit save.
TEST_F(StoreSafety, HangUpEndsTheRunWithTheQuitSave) {
    const fs::path store = dir_ / "store.db";
    ASSERT_EQ(RunBinary(Start(store)).exitCode, 0);
    const auto before = Read(store).Get("lastPlayed");
    ASSERT_TRUE(before);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the stored time has seconds
    std::atomic<pid_t> pid{0};
    Outcome run;
    std::vector<std::string> args = Start(store, -1);
    args.push_back("--debug-log");
    const fs::path out = dir_ / "hup.txt";
    std::thread runner([&] { run = RunBinary(args, {}, out, &pid); });
    // Once the start-up has run (its handlers are in place by then), hang up.
    auto started = [&] {
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        return text.str().find("Reset He's dataset") != std::string::npos;
    };
    for (int i = 0; i < 1000 && (pid == 0 || !started()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(pid, 0);
    kill(pid, SIGHUP);
    runner.join();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const auto after = Read(store).Get("lastPlayed");
    ASSERT_TRUE(after);
    EXPECT_NE(*after, *before);
}

TEST_F(StoreSafety, NotANumberIsRefusedForTheStepAndTheDpi) {
    for (const char* option : {"--step", "--dpi"}) {
        for (const char* value : {"nan", "-nan", "inf"}) {
            Outcome run = RunBinary({"--headless", "--memory-store", "--frames", "1", option, value});
            EXPECT_NE(run.exitCode, 0) << option << " " << value << "\n" << run.output;
            EXPECT_NE(run.output.find(option), std::string::npos) << run.output;
        }
    }
    Outcome help = RunBinary({"--help"});
    EXPECT_NE(help.output.find("negative: run until quit"), std::string::npos) << help.output;
}

}  // namespace
