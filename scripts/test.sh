#!/usr/bin/env bash
# Runs every test three times: a plain build, an AddressSanitizer +
# UndefinedBehaviorSanitizer build in a second folder and a ThreadSanitizer
# build in a third (the HTTP worker and the loopback servers run on threads of
# their own). After the plain build, clang-tidy over engine/ and game/. Then
# every fuzz target (clang, a fourth folder) over its seeds and a fixed set of
# generated inputs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"
jobs=${KEMU_JOBS:-$(nproc)}

"$root/scripts/build.sh" "$root/build" -DKEMU_WERROR=ON
"$root/scripts/tidy.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$root/scripts/build.sh" "$root/build-asan" -DKEMU_WERROR=ON -DKEMU_SANITIZE=ON -DKEMU_BUILD_BENCH=OFF
ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"

export TSAN_OPTIONS="halt_on_error=1:suppressions=$root/tests/tsan.supp"
"$root/scripts/build.sh" "$root/build-tsan" -DKEMU_WERROR=ON -DKEMU_TSAN=ON -DKEMU_BUILD_BENCH=OFF
ctest --test-dir "$root/build-tsan" --output-on-failure -j "$jobs"

"$root/scripts/build-fuzz.sh" "$root/build-fuzz"
ctest --test-dir "$root/build-fuzz" --output-on-failure -j "$jobs" --timeout 600
