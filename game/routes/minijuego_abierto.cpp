/*
 * Asks two optional probes on one shared instance, testing each std::function first because
 * calling an empty one throws.
 */
#include "game/routes/minijuego_abierto.h"

namespace kemu {

MinijuegoAbierto& MinijuegoAbierto::Get() {
  static MinijuegoAbierto probes;
  return probes;
}

bool MinijuegoAbierto::Ahora() {
  const MinijuegoAbierto& p = Get();
  return (p.lanzadorAbierto && p.lanzadorAbierto()) || (p.puzzleAbierto && p.puzzleAbierto());
}

}  // namespace kemu
