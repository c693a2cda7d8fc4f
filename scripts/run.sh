#!/usr/bin/env bash
# Builds the game and runs its main job headless on the built-in sample city:
# the recorded walk through the old-town route, signed in to a backend of our
# own on this machine (kemu-backend, with its sample player), so each visit's
# score is uploaded and the server's total printed. Nothing leaves the machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"
"$root/scripts/build.sh" "$root/build"
work=$(mktemp -d)
backend_pid=
cleanup() {
  [[ -n "$backend_pid" ]] && kill "$backend_pid" 2>/dev/null && wait "$backend_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# A fresh password for the sample player of this run, shared with the game
# through the environment only.
KEMU_PASSWORD=$(head -c 18 /dev/urandom | base64)
export KEMU_PASSWORD
"$root/build/tools/kemu-backend" > "$work/backend.txt" 2> "$work/backend.log" &
backend_pid=$!
for _ in $(seq 100); do grep -q '^ca-file=' "$work/backend.txt" 2>/dev/null && break; sleep 0.1; done
fact() { sed -n "s/^$1=//p" "$work/backend.txt"; }
url=$(fact url)
[[ -n "$url" ]] || { echo "kemu-backend did not start:" >&2; cat "$work/backend.log" >&2; exit 1; }
mkdir "$work/data"
"$root/build/app/kemu" --data-dir "$work/data" --frames 15000 --offline \
  --track "$root/resources/tracks/monaco-ville-route.csv" --track-speed 15 \
  --backend "$url" --ca-file "$(fact ca-file)" --login "$(fact email)" "$@"
