#!/usr/bin/env bash
# tidy.sh [BUILD_DIR]: clang-tidy with the checks of .clang-tidy over every
# source of engine/ and game/ (and the headers they include), compiled as in
# BUILD_DIR's compile_commands.json (default build/, made by scripts/build.sh).
# Prints only the findings; exits non-zero on any.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "${1:-$root/build}" 2>/dev/null && pwd) || { echo "[tidy] no build folder ${1:-$root/build}" >&2; exit 2; }
if [[ ! -f "$dir/compile_commands.json" ]]; then
  echo "[tidy] $dir has no compile_commands.json: build it first (scripts/build.sh $dir)" >&2
  exit 2
fi
jobs=${KEMU_JOBS:-$(nproc)}

# The sources, as a pattern on their absolute paths (the root taken literally).
pattern="^$(printf '%s' "$root" | sed 's/[][\.*^$+?(){}|]/\\&/g')/(engine|game)/"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
# -Wno-error: the build's own warnings are the compiler's to report (they are
# errors there); clang's differ from GCC's and are not what this step checks.
run-clang-tidy -p "$dir" -j "$jobs" -quiet -extra-arg=-Wno-error "$pattern" >"$out" 2>&1 || status=$?

# What stays is the findings: not the command run for each file, nor clang's
# counts of what it suppressed.
filter=(-Ev '^clang-tidy|^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Error while processing ')
if [[ -t 1 ]]; then
  grep "${filter[@]}" "$out" || true
else
  sed 's/\x1b\[[0-9;]*m//g' "$out" | grep "${filter[@]}" || true
fi
if ((status != 0)); then
  echo "[tidy] findings above (engine/, game/); fix them, or mark one that is wrong there with NOLINT and a reason" >&2
  exit 1
fi
echo "[tidy] engine/ and game/ are clean"
