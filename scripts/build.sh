#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures (once) and builds with Ninja.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
# KEMU_JOBS caps the parallel jobs when several builds share the machine.
cmake --build "$dir" --parallel "${KEMU_JOBS:-$(nproc)}"
