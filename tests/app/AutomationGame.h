#pragma once
// The real binary in tester mode for the automation's tests: started in the background, driven
// with the curl command-line client as a driver script would, and made sure to end.
//
// The server's port is fixed, so runs of these tests in parallel processes (ctest's jobs, the
// shuffled whole-binary runs, another checkout's suite) take turns through a lock file; a run
// that finds the port held by some other program waits and tries again.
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
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace automation_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline constexpr const char* kBase = "http://127.0.0.1:14813";

// Single quotes keep the shell from reading anything inside; the bodies here hold none.
inline std::string Curl(const std::string& args) {
    std::string out;
    FILE* p = popen(("curl -s --noproxy '*' --max-time 20 " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// One command through the /action endpoint; the answer's raw text.
inline std::string Action(const std::string& body) {
    return Curl("-X POST -d '" + body + "' " + std::string(kBase) + "/action");
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Polls `check` until it holds or the deadline passes; true when it held.
inline bool PollUntil(std::chrono::milliseconds limit, const std::function<bool()>& check,
                      std::chrono::milliseconds every = std::chrono::milliseconds(100)) {
    const auto end = Clock::now() + limit;
    while (true) {
        if (check()) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(every);
    }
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
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

private:
    int fd_ = -1;
};

// The exit code, or -1 when it did not end within the limit (it is then killed).
inline int WaitForExit(pid_t pid, std::chrono::seconds limit) {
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

// A running game; a failed check must not leave it running, so it is killed when dropped.
class Game {
public:
    Game() = default;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game() { Kill(); }

    // Starts `plinkett --headless --tester <extra>` (output to `log`) until its own log says
    // it holds the port; a run beaten to the port by another program is ended and started
    // again. False when no attempt got the port.
    bool StartListening(const fs::path& logFile, const std::vector<std::string>& extra) {
        log = logFile;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!Spawn(extra)) return false;
            std::string text;
            PollUntil(std::chrono::seconds(90), [&] {
                text = ReadFile(log);
                return text.find("Server: Started QTR Server") != std::string::npos ||
                       text.find("cannot listen") != std::string::npos || ::waitpid(pid, nullptr, WNOHANG) != 0;
            }, std::chrono::milliseconds(50));
            if (text.find("Server: Started QTR Server") != std::string::npos) return true;
            Kill();
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return false;
    }

    bool Running() const { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }

    // The exit code after it was asked to end (-1: it had to be killed).
    int Wait(std::chrono::seconds limit) {
        const int code = WaitForExit(pid, limit);
        pid = -1;
        return code;
    }

    void Kill() {
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }

    std::string Log() const { return ReadFile(log); }

    pid_t pid = -1;
    fs::path log;

private:
    bool Spawn(const std::vector<std::string>& extra) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<std::string> args = {PLK_GAME_BINARY, "--headless", "--tester"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, PLK_GAME_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid > 0;
    }
};

}  // namespace automation_test
