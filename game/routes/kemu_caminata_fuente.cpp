/*
 * Feeds location polls from the position shared with the walk simulator. A permission request
 * waits for the next poll to be granted; after Start, a poll carries a fix only when the
 * coordinates differ from the last ones delivered.
 */
#include "game/routes/kemu_caminata_fuente.h"

namespace kemu {

void KemuCaminataFuente::RequestPermission(std::string_view permission, const engine::LocationSourceTime&) {
  permisoPedido_ = permission;  // always granted, answered at the next poll
}

bool KemuCaminataFuente::Start(const engine::LocationStartRequest&, const engine::LocationSourceTime&) {
  corriendo_ = true;
  entregada_ = {};  // the first poll hands over the present position
  return true;
}

engine::LocationSourcePoll KemuCaminataFuente::Poll(const engine::LocationSourceTime&) {
  engine::LocationSourcePoll poll;
  if (!permisoPedido_.empty()) {
    poll.answers.emplace_back(std::move(permisoPedido_), engine::LocationPermissionAnswer::Granted);
    // A moved-from string has unspecified contents, so without this the grant could repeat.
    permisoPedido_.clear();
  }
  const PosicionSimulada& p = *posicion_;
  if (!corriendo_ || !p.valida) return poll;
  if (entregada_.valida && entregada_.lat == p.lat && entregada_.lon == p.lon) return poll;
  entregada_ = p;
  poll.fix = engine::LocationFix{p.lat, p.lon, 5};
  return poll;
}

}  // namespace kemu
