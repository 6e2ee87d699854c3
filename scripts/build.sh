#!/bin/bash
# Configures and builds into build/ (the game folder is build/game/).
#   bash scripts/build.sh [--game] [cmake options...]
# --game builds only what playing needs: the program, the OGG module and the sample project (no
# test, fuzz target or benchmark). VELMAROTH_JOBS caps the parallel compile jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
if [ "${1:-}" = --game ]; then
  shift
  targets=(--target velmaroth vox sample_project)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j"${VELMAROTH_JOBS:-$(nproc)}" "${targets[@]}"
