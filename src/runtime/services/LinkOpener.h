#pragma once
// Opening a link in the user's browser. Only http and https links are ever opened, and never
// through a shell: the opener program receives the link as one argument of an argument vector.
// Headless runs (the default) only log the link; a windowed run switches to Launch.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class LinkOpener {
public:
    enum class Mode { LogOnly, Launch };
    // Starts a program from an argument vector (argv[0] is looked up in PATH). True when started.
    using Spawner = std::function<bool(const std::vector<std::string>& argv)>;

    // An absolute http or https link with a host and no white space or control characters.
    static bool IsAllowed(std::string_view url);
    // Opens (or, in LogOnly mode, logs) an allowed link. False when refused or not started.
    static bool Open(std::string_view url);

    static void SetMode(Mode mode);
    static Mode mode();
    // Tests replace the spawner with a recorder; none restores the default.
    static void SetSpawner(Spawner spawner);
    // The default spawner: posix_spawnp without a shell, standard input from /dev/null; the
    // child is reaped in the background.
    static bool SpawnDetached(const std::vector<std::string>& argv);
    // The program that receives the link ("xdg-open").
    static const char* OpenerProgram();

    static void Reset();  // LogOnly, default spawner
};

}  // namespace rt
