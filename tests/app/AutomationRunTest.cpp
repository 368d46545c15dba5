// The real binary in tester mode, headless and without a frame count: it keeps running on the
// wall clock with the automation server on 127.0.0.1:14813 until a signal asks it to quit.
//
// The port is fixed, so runs of this test in parallel processes (ctest's jobs, the shuffled
// whole-binary runs, another checkout's suite) take turns through a lock file; a run that finds
// the port held by some other program waits and tries again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The curl command-line client, as a driver script would use it.
std::string Curl(const std::string& args) {
    std::string out;
    FILE* p = popen(("curl -s --noproxy '*' --max-time 20 " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PortLock {
public:
    PortLock() {
        fd_ = ::open("/tmp/plinkett-automation-14813.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~PortLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }

private:
    int fd_ = -1;
};

struct Game {
    pid_t pid = -1;
    fs::path log;
};

Game Start(const fs::path& log) {
    Game g;
    g.log = log;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> args = {PLK_GAME_BINARY, "--headless", "--tester", "--memory-store", "--debug-log"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&g.pid, PLK_GAME_BINARY, &actions, nullptr, argv.data(), environ) != 0) g.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return g;
}

// The exit code, or -1 when it did not end within the limit (it is then killed).
int WaitForExit(pid_t pid, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    int status = 0;
    while (Clock::now() < end) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

TEST(AutomationRun, AHeadlessTesterRunServesTheDriverUntilItIsAskedToQuit) {
    const fs::path dir = fs::temp_directory_path() / ("plk-automation-run-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    PortLock lock;
    Game game;
    bool listening = false;
    for (int attempt = 0; attempt < 5 && !listening; ++attempt) {
        game = Start(dir / "game.log");
        ASSERT_GT(game.pid, 0);
        // Its own log tells whether this run holds the port (and no other program answers).
        const auto end = Clock::now() + std::chrono::seconds(90);
        std::string log;
        while (Clock::now() < end) {
            log = ReadFile(game.log);
            if (log.find("Server: Started QTR Server") != std::string::npos || log.find("cannot listen") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        listening = log.find("Server: Started QTR Server") != std::string::npos;
        if (!listening) {
            ::kill(game.pid, SIGKILL);
            WaitForExit(game.pid, std::chrono::seconds(10));
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    ASSERT_TRUE(listening) << ReadFile(game.log);
    // A failed check below must not leave the game running.
    struct Reaper {
        pid_t& pid;
        ~Reaper() {
            if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reaper{game.pid};

    // It keeps running on its own: no frame count ends it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(::waitpid(game.pid, nullptr, WNOHANG), 0) << ReadFile(game.log);

    EXPECT_EQ(Curl("http://127.0.0.1:14813/alive"), "Appium-QTR Socket Server Ready");
    const std::string answer =
        Curl(R"(-X POST -d '{"cmd":"action","action":"GetEngineCommandList","params":{}}' http://127.0.0.1:14813/action)");
    // The registered names, in ordinal order, each followed by ", ".
    EXPECT_TRUE(answer.starts_with(R"({"status":"0","value":"{\"commands\":\"AdShow, CallAdManagerMethod, )")) << answer;
    EXPECT_NE(answer.find("FindElement, "), std::string::npos) << answer;

    ::kill(game.pid, SIGTERM);
    const auto asked = Clock::now();
    EXPECT_EQ(WaitForExit(game.pid, std::chrono::seconds(30)), 0) << ReadFile(game.log);
    game.pid = -1;
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(10));
    const std::string log = ReadFile(game.log);
    EXPECT_NE(log.find("Server: Stopped QTR Server"), std::string::npos) << log;
    EXPECT_NE(log.find("Server: Closing QTR Server"), std::string::npos) << log;
    // The port is free again once it has gone.
    EXPECT_EQ(Curl("http://127.0.0.1:14813/alive"), "");
    fs::remove_all(dir);
}

}  // namespace
