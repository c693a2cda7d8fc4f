#!/usr/bin/env bash
# Regenerates resources/KeMuRoutes/BakedRouteLegs.json: walking legs between the
# landmarks of the old-town route, door to door, found by kemu-route (the
# game's own A* over resources/KeMuRoutes/StreetNetwork.txt). The ends are the
# doors of the route's buildings as their building files place them
# (kemu-buildings --route-legs: centre, facade bearing, half the depth), so
# run it again whenever tools/make_buildings.sh has moved a door.
#
#   tools/bake_route_legs.sh [BUILD_DIR]     (default: build; builds both tools first)
# BAKED_UTC=2024-01-01T00:00:00Z pins the bake time written into the legs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target kemu-route kemu-buildings >/dev/null
out=$root/resources/KeMuRoutes/BakedRouteLegs.json
args=(--legs)
[[ -n ${BAKED_UTC:-} ]] && args+=(--baked-utc "$BAKED_UTC")

# routeId,fromBuildingId,toBuildingId,fromLat,fromLon,toLat,toLon
legs=$("$build/tools/kemu-buildings" --route-legs "$root/resources" KeMuRoutes/ruta_monaco_ville)
printf '%s\n' "$legs"
"$build/tools/kemu-route" "${args[@]}" "$root/resources/KeMuRoutes/StreetNetwork.txt" >"$out.tmp" <<<"$legs"
mv "$out.tmp" "$out"
echo "wrote $out"
