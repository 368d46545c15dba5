// Runs the real game binary headless, as a player's machine or CI would.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "GameBinary.h"

namespace {

using RunResult = app_test::BinaryRun;

RunResult RunGame(const std::string& args) { return app_test::RunGameBinary(args); }

// --frames past the loading screen: the game scene's first frame and `more` after it.
std::string Frames(int more) { return "--frames " + std::to_string(app_test::kLoadingFrames + more); }

}  // namespace

TEST(HeadlessRun, RunsTheRequestedFramesAndExitsCleanly) {
    auto dir = std::filesystem::temp_directory_path() / ("plk-app-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    RunResult r = RunGame("--headless " + Frames(30) + " --store " + (dir / "store.db").string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "store.db"));
    std::filesystem::remove_all(dir);
}

// A run on its own store, or in memory, must leave the player's data folder alone: the events
// file goes beside the store file, and nowhere without one.
TEST(HeadlessRun, AnalyticsFileFollowsTheStoreOption) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("plk-app-analytics-" + std::to_string(::getpid()));
    const fs::path home = dir / "home";
    fs::create_directories(home);
    const char* oldHome = std::getenv("XDG_DATA_HOME");
    const std::string saved = oldHome ? oldHome : "";
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);

    RunResult own = RunGame("--headless " + Frames(5) + " --store " + (dir / "run" / "store.db").string());
    EXPECT_EQ(own.exitCode, 0) << own.output;
    EXPECT_TRUE(fs::exists(dir / "run" / "analytics.jsonl"));
    RunResult memory = RunGame("--headless " + Frames(5) + " --memory-store");
    EXPECT_EQ(memory.exitCode, 0) << memory.output;
    // Nothing at all under the player's data folder, whatever the product's folder is called.
    EXPECT_TRUE(fs::is_empty(home));

    if (oldHome)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    fs::remove_all(dir);
}

TEST(HeadlessRun, RejectsAnUnknownOption) {
    RunResult r = RunGame("--headless --no-such-option");
    EXPECT_NE(r.exitCode, 0);
}

TEST(HeadlessRun, ScreenOptionsSetTheBackendsScreenAndBadValuesAreRefused) {
    RunResult ok = RunGame("--headless " + Frames(2) + " --memory-store --debug-log --screen 1080x1920 --dpi 480");
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(ok.output.find("Screen - Width: 1080, Height: 1920"), std::string::npos) << ok.output;

    for (const char* bad : {"--screen 0x5", "--screen 720", "--screen 20000x10", "--dpi -1", "--dpi 20000"}) {
        RunResult r = RunGame(std::string("--headless --frames 1 --memory-store ") + bad);
        EXPECT_NE(r.exitCode, 0) << bad;
    }
}
