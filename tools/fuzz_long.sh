#!/usr/bin/env bash
# fuzz_long.sh [SECONDS] [OUT]: runs every fuzz target for SECONDS (default 600)
# from its seeds, each growing its own corpus in OUT/<target>/corpus across
# runs and writing the input of a crash to OUT/<target>/crashes (default OUT:
# build-fuzz/long). A target stops at its first crash. KEMU_JOBS targets run at
# once; -R REGEX after the arguments picks targets, as for ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
out=$(realpath -m "${2:-$root/build-fuzz/long}")
shift $(($# < 2 ? $# : 2))
"$root/scripts/build-fuzz.sh" "$root/build-fuzz"
mkdir -p "$out"
status=0
KEMU_FUZZ_SECONDS=$seconds KEMU_FUZZ_OUT=$out \
  ctest --test-dir "$root/build-fuzz" --output-on-failure -j "${KEMU_JOBS:-$(nproc)}" \
        --timeout $((seconds + 300)) "$@" || status=$?
found=$(find "$out" -path '*/crashes/*' -type f | sort)
if [[ -n $found ]]; then
  echo "Crashing inputs (replay one with: build-fuzz/fuzz/<target> FILE):"
  echo "$found"
fi
exit "$status"
