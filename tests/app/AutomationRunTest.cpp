// The real binary in tester mode, headless and without a frame count: it keeps running on the
// wall clock with the automation server on 127.0.0.1:14813 until a signal asks it to quit.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "AutomationGame.h"

namespace {

using namespace automation_test;

TEST(AutomationRun, AHeadlessTesterRunServesTheDriverUntilItIsAskedToQuit) {
    const fs::path dir = fs::temp_directory_path() / ("plk-automation-run-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    PortLock lock;
    Game game;
    ASSERT_TRUE(game.StartListening(dir / "game.log", {"--memory-store", "--debug-log"})) << game.Log();

    // It keeps running on its own: no frame count ends it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(game.Running()) << game.Log();

    EXPECT_EQ(Curl(std::string(kBase) + "/alive"), "Appium-QTR Socket Server Ready");
    const std::string answer = Action(R"({"cmd":"action","action":"GetEngineCommandList","params":{}})");
    // The registered names, in ordinal order, each followed by ", ".
    EXPECT_TRUE(answer.starts_with(R"({"status":"0","value":"{\"commands\":\"AdShow, CallAdManagerMethod, )")) << answer;
    EXPECT_NE(answer.find("FindElement, "), std::string::npos) << answer;

    ::kill(game.pid, SIGTERM);
    const auto asked = Clock::now();
    EXPECT_EQ(game.Wait(std::chrono::seconds(30)), 0) << game.Log();
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(10));
    const std::string log = game.Log();
    EXPECT_NE(log.find("Server: Stopped QTR Server"), std::string::npos) << log;
    EXPECT_NE(log.find("Server: Closing QTR Server"), std::string::npos) << log;
    // The port is free again once it has gone.
    EXPECT_EQ(Curl(std::string(kBase) + "/alive"), "");
    fs::remove_all(dir);
}

}  // namespace
