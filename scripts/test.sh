#!/usr/bin/env bash
# Runs every test three times: a plain build, an AddressSanitizer +
# UndefinedBehaviorSanitizer build in a second folder and a ThreadSanitizer
# build in a third (the HTTP worker, the loopback servers, the mixer and the
# video decoder run on threads of their own). After the plain build, clang-tidy
# over engine/ and game/. Then every fuzz target (clang, a fourth folder) over
# its seeds and a fixed set of generated inputs.
#
# Four builds with full debug information do not fit on every machine's disk,
# so these builds keep line tables only (enough for every sanitizer's stack
# trace) and each folder is removed once its tests have passed. Set
# KEMU_KEEP_BUILDS=1 to keep them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"
jobs=${KEMU_JOBS:-$(nproc)}
lean=(-DKEMU_WERROR=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

stage() { echo "== $1 ($(df -h --output=avail "$root" | tail -1 | tr -d ' ') free)"; }
done_with() { [[ ${KEMU_KEEP_BUILDS:-0} == 1 ]] || rm -rf "$1"; }

stage "plain build"
"$root/scripts/build.sh" "$root/build" "${lean[@]}"
"$root/scripts/tidy.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
done_with "$root/build"

stage "AddressSanitizer and UndefinedBehaviorSanitizer build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$root/scripts/build.sh" "$root/build-asan" "${lean[@]}" -DKEMU_SANITIZE=ON -DKEMU_BUILD_BENCH=OFF
ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"
done_with "$root/build-asan"

stage "ThreadSanitizer build"
export TSAN_OPTIONS="halt_on_error=1:suppressions=$root/tests/tsan.supp"
"$root/scripts/build.sh" "$root/build-tsan" "${lean[@]}" -DKEMU_TSAN=ON -DKEMU_BUILD_BENCH=OFF
ctest --test-dir "$root/build-tsan" --output-on-failure -j "$jobs"
done_with "$root/build-tsan"

stage "fuzz build"
"$root/scripts/build-fuzz.sh" "$root/build-fuzz"
ctest --test-dir "$root/build-fuzz" --output-on-failure -j "$jobs" --timeout 600
done_with "$root/build-fuzz"
stage "all passed"
