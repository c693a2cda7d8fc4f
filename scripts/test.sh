#!/usr/bin/env bash
# Runs every test twice: a plain build, then an AddressSanitizer +
# UndefinedBehaviorSanitizer build in a second folder. Then every fuzz target
# (clang, a third folder) over its seeds and a fixed set of generated inputs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"
jobs=${KEMU_JOBS:-$(nproc)}

"$root/scripts/build.sh" "$root/build" -DKEMU_WERROR=ON
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$root/scripts/build.sh" "$root/build-asan" -DKEMU_WERROR=ON -DKEMU_SANITIZE=ON -DKEMU_BUILD_BENCH=OFF
ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"

"$root/scripts/build-fuzz.sh" "$root/build-fuzz"
ctest --test-dir "$root/build-fuzz" --output-on-failure -j "$jobs" --timeout 600
