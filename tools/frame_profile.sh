#!/usr/bin/env bash
# frame_profile.sh [BUILD_DIR] [FIRST LAST]: instructions and heap allocations
# per steady frame of the sample walk, measured with callgrind.
#
# Runs kemu-frame-probe (the sample walk on a manual clock, offline) under
# callgrind, which writes a profile each time the probe enters MeasuredFrame:
# so each profile but the first (start-up) holds exactly one measured frame
# and the probe's loop around it. Then reads each profile's instruction total and
# its calls to the C allocator (malloc, calloc, realloc and the aligned ones:
# every operator new ends in one of them). Prints the median, mean and largest
# figure per frame, and the probe's own line (tile downloads started, arrival).
#
# Defaults: BUILD_DIR build, frames 400..900. Needs valgrind and a
# build of the probe (ninja -C BUILD_DIR kemu-frame-probe).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
first=${2:-400}
last=${3:-900}
probe=$build/tools/kemu-frame-probe
command -v valgrind >/dev/null || { echo "frame_profile.sh: valgrind is missing (apt-get install valgrind)." >&2; exit 2; }
[[ -x $probe ]] || { echo "frame_profile.sh: no probe at $probe (ninja -C $build kemu-frame-probe)." >&2; exit 2; }
(( first >= 1 && last >= first )) || { echo "frame_profile.sh: frames must satisfy 1 <= FIRST <= LAST." >&2; exit 2; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# One frame more than measured: entering it closes the profile of the last one.
valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" --dump-before='*MeasuredFrame*' \
  --compress-strings=no --compress-pos=no \
  "$probe" --frames "$((last + 1))" --measure "$first" "$((last + 1))" >"$out/probe.txt" 2>"$out/valgrind.txt" || {
  cat "$out/valgrind.txt" >&2
  exit 1
}

# One line per measured frame: instructions, allocator calls. Profile 1 is the
# start-up; the final one (cg.out, after the last frame) is not read.
for ((i = 2; i <= last - first + 2; ++i)); do
  f=$out/cg.out.$i
  awk '
    /^(summary|totals):/ { if (!ir) ir = $2 }
    /^cfn=/ { name = substr($0, 5); sub(/^\([0-9]+\) /, "", name); sub(/'"'"'[0-9]+$/, "", name)
              alloc = (name ~ /^(malloc|calloc|realloc|aligned_alloc|memalign|posix_memalign|valloc)$/) }
    /^calls=/ { if (alloc) { split(substr($0, 7), c, " "); n += c[1] } alloc = 0 }
    END { if (ir) print ir, n + 0 }
  ' "$f"
done >"$out/frames.txt"

frames=$(wc -l <"$out/frames.txt")
(( frames > 0 )) || { echo "frame_profile.sh: callgrind wrote no frame profiles." >&2; exit 1; }
stats() {  # column -> "median mean max"
  cut -d' ' -f"$1" "$out/frames.txt" | sort -n | awk '{ v[NR] = $1; s += $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.0f %.1f %d", m, s / NR, v[NR] }'
}
read -r irMed irMean irMax <<<"$(stats 1)"
read -r alMed alMean alMax <<<"$(stats 2)"
echo "sample walk, frames $first..$last ($frames measured)"
printf '  instructions per frame: median %s, mean %.0f, max %s\n' "$irMed" "$irMean" "$irMax"
printf '  heap allocations per frame: median %s, mean %s, max %s\n' "$alMed" "$alMean" "$alMax"
echo "  probe: $(sed "s/ measured=[0-9.]*//" "$out/probe.txt")"
