#!/bin/bash
# Sets up, builds the game alone and starts it on the bundled sample project:
#   bash scripts/run.sh [stage or replay file]
# The program is started from the caller's folder, so a file named relative to it is found; the
# program then works in its own folder, build/game/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
(
  cd "$root"
  bash scripts/setup.sh
  bash scripts/build.sh --game
)
exec "$root/build/game/velmaroth" "$@"
