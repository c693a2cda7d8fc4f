#!/usr/bin/env bash
# build-fuzz.sh [DIR]: configures (once) and builds the libFuzzer targets with
# clang in DIR (default build-fuzz), a folder of their own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "${1:-$root/build-fuzz}" -DKEMU_WERROR=ON -DKEMU_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
