#!/usr/bin/env bash
# Builds the game and runs its main job headless on the built-in sample city.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"
"$root/scripts/build.sh" "$root/build"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$root/build/app/kemu" --data-dir "$data" --frames 4500 --offline --track "$root/resources/tracks/monaco-ville-walk.csv" --track-speed 12 "$@"
