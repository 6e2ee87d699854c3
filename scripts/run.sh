#!/bin/bash
# Sets up, builds and starts the game on the bundled sample project.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd build/game
exec ./velmaroth "$@"
