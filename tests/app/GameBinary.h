#pragma once
// Runs the real game binary with the given options and collects what it writes.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace app_test {

struct BinaryRun {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

// `prefix` runs before the binary on the shell's command line (an environment or a wrapper).
inline BinaryRun RunGameBinary(const std::string& args, const std::string& prefix = {}) {
    BinaryRun r;
    std::string cmd = prefix + std::string(PLK_GAME_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace app_test
