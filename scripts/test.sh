#!/bin/bash
# Sets up, builds and runs every test headless; then once more under ASan/UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
bash scripts/build.sh
# GTK dialog tests need an X server; xvfb-run gives each run its own. Each test runs once: one
# that fails only sometimes has a race to find.
xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build -j"$(nproc)" --output-on-failure
if [ "${VELMAROTH_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMAROTH_SANITIZE=ON -DVELMAROTH_BENCH=OFF >/dev/null
  cmake --build build-asan -j"$(nproc)"
  # The first finding stops the test (the build also compiles with -fno-sanitize-recover=all).
  ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build-asan -j"$(nproc)" --output-on-failure
fi
