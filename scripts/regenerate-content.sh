#!/usr/bin/env bash
# Regenerates the authored text form of the shipped data sets in content/ with the data tool's
# generator. Run it after changing src/tools/datatool/ContentGenerator.cpp and commit the result;
# the build itself never regenerates content, it only compiles it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$here/build/content-gen}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target plk_datatool
"$build/src/tools/datatool/plk_datatool" generate --content "$here/content"
