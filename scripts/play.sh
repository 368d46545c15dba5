#!/usr/bin/env bash
# Builds the game (release) and starts it. Extra arguments go to the game, e.g. --headless --frames 600.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/ensure-deps.sh"
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLK_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$here/build/release" --target plinkett
exec "$here/build/release/src/app/plinkett" "$@"
