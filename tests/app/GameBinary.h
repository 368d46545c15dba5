#pragma once
// Runs the real game binary with the given options and collects what it writes.
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "screens/LoadingHandler.h"

namespace app_test {

// Every run starts on the loading screen: its full wait at the fixed step of 1/60 s, the frame
// its load is asked for in, and the frame the game scene is built in (the director's wake and
// its first frame). A run of kLoadingFrames + n frames gives the game scene n more frames.
inline const int kLoadingFrames = static_cast<int>(std::ceil(LoadingHandler::WAIT_SECONDS * 60.0f)) + 2;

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
