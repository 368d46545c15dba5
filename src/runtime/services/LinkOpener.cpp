/*
 * Checks web links and either logs them or hands them to the desktop's opener program. Open
 * validates first, then takes a snapshot of the mode and spawner, and in the opening mode runs the
 * installed spawner or SpawnDetached. The shared state starts as log-only, is guarded by one
 * mutex, and returns to log-only on Reset.
 */
#include "runtime/services/LinkOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <thread>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"

extern char** environ;

namespace rt {
namespace {

constexpr size_t kMaxLinkLength = 8192;

struct OpenerState {
    std::mutex mutex;
    LinkOpener::Mode mode = LinkOpener::Mode::LogOnly;
    LinkOpener::Spawner spawner;
};

OpenerState& S() {
    static OpenerState s;
    return s;
}

// The prefix must be given in lower case, since only the characters of s are folded.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// Refused links come from outside (remote configuration); keep the log line printable.
std::string Printable(std::string_view url) {
    std::string out;
    // At most 200 bytes are kept: a link of 201 bytes logs its first 200 followed by "...".
    const size_t n = std::min(url.size(), size_t{200});
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        out.push_back(c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c));
    }
    if (url.size() > n) out += "...";
    return out;
}

}  // namespace

bool LinkOpener::IsAllowed(std::string_view url) {
    // The limit is inclusive: 8192 bytes pass, 8193 do not.
    if (url.empty() || url.size() > kMaxLinkLength) return false;
    size_t rest;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    // A host must follow the scheme.
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
    for (char ch : url) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Refuses spaces, control characters and DEL anywhere in the link; bytes from 0x80 up
        // pass.
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool LinkOpener::Open(std::string_view url) {
    if (!IsAllowed(url)) {
        Log::Warning("LinkOpener: refused " + Printable(url));
        return false;
    }
    Mode mode;
    Spawner spawner;
    {
        // The lock covers only the copies. The spawner runs after it is released, so it may call
        // SetMode or SetSpawner without deadlocking on this non-recursive mutex.
        std::lock_guard lock(S().mutex);
        mode = S().mode;
        spawner = S().spawner;
    }
    if (mode == Mode::LogOnly) {
        Log::Info("LinkOpener: " + std::string(url));
        return true;
    }
    std::vector<std::string> argv{OpenerProgram(), std::string(url)};
    // True means that the program was started, not that it managed to open the link.
    const bool started = spawner ? spawner(argv) : SpawnDetached(argv);
    if (started)
        Log::Info("LinkOpener: opened " + std::string(url));
    else
        Log::Error("LinkOpener: cannot start " + std::string(OpenerProgram()) + " for " + std::string(url));
    return started;
}

void LinkOpener::SetMode(Mode mode) {
    std::lock_guard lock(S().mutex);
    S().mode = mode;
}

LinkOpener::Mode LinkOpener::mode() {
    std::lock_guard lock(S().mutex);
    return S().mode;
}

void LinkOpener::SetSpawner(Spawner spawner) {
    std::lock_guard lock(S().mutex);
    S().spawner = std::move(spawner);
}

bool LinkOpener::SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // These pointers refer to the strings in argv, which outlive the spawn call. The list must end
    // with a null pointer, hence the extra reserved slot.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    // Gives the child an empty standard input, so it cannot read from the game's.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (rc != 0) return false;
    // The opener may outlive the call (some hand the link over and exit, some stay); reap it
    // without holding up the frame.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait; retrying on EINTR makes sure the child is reaped and
        // does not stay a zombie.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

const char* LinkOpener::OpenerProgram() { return "xdg-open"; }

void LinkOpener::Reset() {
    std::lock_guard lock(S().mutex);
    S().mode = Mode::LogOnly;
    S().spawner = nullptr;
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("LinkOpener", [] { LinkOpener::Reset(); });
}  // namespace

}  // namespace rt
