#!/usr/bin/env bash
# Rewrites the authored text form of the shipped data sets in content/ with the data tool.
#
#   scripts/regenerate-content.sh [BUILD_DIR]           regenerate every set and the pattern
#                                                       packages (after changing the generator)
#   scripts/regenerate-content.sh --update [BUILD_DIR]  fold the level editor's episode folders
#                                                       (content/editor) into the sets' text form
#
# Both keep the episode folders the editor saved: their levels win over the generator's. Commit
# the result; the build itself never rewrites content/, it only compiles it (episode folders
# included).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mode=generate
if [[ "${1:-}" == "--update" ]]; then
  mode=update
  shift
fi
build="${1:-$here/build/content-gen}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target plk_datatool
"$build/src/tools/datatool/plk_datatool" "$mode" --content "$here/content"
