/*
 * Parses options, then returns their exit code or the game's.
 */
#include "app/App.h"

int main(int argc, char** argv) {
    plk::AppOptions options;
    int exitCode = 0;
    if (!plk::ParseOptions(argc, argv, options, exitCode)) return exitCode;
    return plk::RunGame(options);
}
