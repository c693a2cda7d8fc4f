#!/usr/bin/env bash
# Regenerates resources/KeMuRoutes/BakedRouteLegs.json: walking legs between the
# landmarks of the old-town route, found by kemu-route (the game's own A* over
# resources/KeMuRoutes/StreetNetwork.txt). Each point stands on the street in
# front of its building.
#
#   tools/bake_route_legs.sh [BUILD_DIR]     (default: build; builds kemu-route first)
# BAKED_UTC=2024-01-01T00:00:00Z pins the bake time written into the legs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target kemu-route >/dev/null
out=$root/resources/KeMuRoutes/BakedRouteLegs.json
args=(--legs)
[[ -n ${BAKED_UTC:-} ]] && args+=(--baked-utc "$BAKED_UTC")

# routeId,fromBuildingId,toBuildingId,fromLat,fromLon,toLat,toLon
"$build/tools/kemu-route" "${args[@]}" "$root/resources/KeMuRoutes/StreetNetwork.txt" \
  >"$out.tmp" <<'LEGS'
ruta_monaco_ville,palacio_principe,catedral,43.7310,7.4207,43.7303,7.4224
ruta_monaco_ville,catedral,museo_oceanografico,43.7303,7.4224,43.7309,7.4252
ruta_monaco_ville,museo_oceanografico,fuerte_antoine,43.7309,7.4252,43.7324,7.4268
LEGS
mv "$out.tmp" "$out"
echo "wrote $out"
