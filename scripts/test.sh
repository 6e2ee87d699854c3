#!/bin/bash
# Sets up, builds everything and runs every test headless; then once more under ASan/UBSan.
# VELMAROTH_SKIP_SANITIZE=1 leaves the sanitizer pass out; VELMAROTH_JOBS caps the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${VELMAROTH_JOBS:-$(nproc)}"
bash scripts/setup.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
bash scripts/build.sh
# GTK dialog tests need an X server; xvfb-run gives each run its own. Each test runs once: one
# that fails only sometimes has a race to find.
xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build -j"$jobs" --output-on-failure
if [ "${VELMAROTH_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMAROTH_SANITIZE=ON -DVELMAROTH_BENCH=OFF >/dev/null
  cmake --build build-asan -j"$jobs"
  # The first finding stops the test (the build also compiles with -fno-sanitize-recover=all).
  ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build-asan -j"$jobs" --output-on-failure
fi
