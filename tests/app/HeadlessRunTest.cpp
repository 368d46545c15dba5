// Runs the real game binary headless, as a player's machine or CI would.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "GameBinary.h"

namespace {

using RunResult = app_test::BinaryRun;

RunResult RunGame(const std::string& args) { return app_test::RunGameBinary(args); }

}  // namespace

TEST(HeadlessRun, RunsTheRequestedFramesAndExitsCleanly) {
    auto dir = std::filesystem::temp_directory_path() / ("plk-app-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    RunResult r = RunGame("--headless --frames 30 --store " + (dir / "store.db").string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "store.db"));
    std::filesystem::remove_all(dir);
}

TEST(HeadlessRun, RejectsAnUnknownOption) {
    RunResult r = RunGame("--headless --no-such-option");
    EXPECT_NE(r.exitCode, 0);
}

TEST(HeadlessRun, ScreenOptionsSetTheBackendsScreenAndBadValuesAreRefused) {
    RunResult ok = RunGame("--headless --frames 2 --memory-store --debug-log --screen 1080x1920 --dpi 480");
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(ok.output.find("Screen - Width: 1080, Height: 1920"), std::string::npos) << ok.output;

    for (const char* bad : {"--screen 0x5", "--screen 720", "--screen 20000x10", "--dpi -1", "--dpi 20000"}) {
        RunResult r = RunGame(std::string("--headless --frames 1 --memory-store ") + bad);
        EXPECT_NE(r.exitCode, 0) << bad;
    }
}
