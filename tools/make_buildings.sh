#!/usr/bin/env bash
# Regenerates the geometry of the old-town route's landmark buildings from an
# OpenStreetMap extract of Monaco: for each footprint kemu-buildings finds the
# least-area rectangle, takes the side nearest a street of
# resources/KeMuRoutes/StreetNetwork.txt as the facade with the door, and
# writes the building's geometry fields (resources/KeMuRoutes/Edificios/<id>.json,
# every other field kept) and its box template (resources/KeMuModels/<id>.json).
# Then re-bake the legs door to door with tools/bake_route_legs.sh.
#
#   tools/make_buildings.sh MONACO_OSM_PBF [BUILD_DIR]   (default: build; builds kemu-buildings first)
#
# The extract used for the shipped files: an OpenStreetMap extract of Monaco
# and the towns around it, data as of 2016-03-05 (© OpenStreetMap contributors, ODbL).
set -euo pipefail
if (($# < 1)); then
  echo "usage: tools/make_buildings.sh MONACO_OSM_PBF [BUILD_DIR]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
pbf=$1
build=${2:-$root/build}
cmake --build "$build" --target kemu-buildings >/dev/null

# buildingId,way|relation,osm-id
"$build/tools/kemu-buildings" "$pbf" "$root/resources/KeMuRoutes/StreetNetwork.txt" "$root/resources" <<'BUILDINGS'
palacio_principe,way,38545604
catedral,relation,5398476
museo_oceanografico,way,23715051
fuerte_antoine,way,261588680
BUILDINGS
