#pragma once
// Where the route's buildings stand: every one at its metre offsets from the
// player's first fix (for testing anywhere), or each at its real coordinates,
// bearing and size, where only buildings with a real location are shown and
// visited, and visits are kept apart from the test placement's.

namespace kemu {

enum class BuildingPlacementMode {
  PruebasCercaDelJugador = 0,
  UbicacionRealAnclada = 1,
};

}  // namespace kemu
