#!/bin/bash
# Builds the fuzz targets with clang's libFuzzer and runs each for a bounded time
# (VELMAROTH_FUZZ_SECONDS, default 30). Not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
command -v clang++ >/dev/null || { sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo; $sudo apt-get install -y -qq clang libclang-rt-14-dev >/dev/null; }
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMAROTH_FUZZ=ON \
  -DVELMAROTH_TESTS=OFF -DVELMAROTH_FUZZ_SECONDS="${VELMAROTH_FUZZ_SECONDS:-30}" >/dev/null
cmake --build build-fuzz -j"${VELMAROTH_JOBS:-$(nproc)}"
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/fuzz/support/lsan_suppressions.txt \
  ctest --test-dir build-fuzz -L fuzz -j"${VELMAROTH_JOBS:-$(nproc)}" --output-on-failure
