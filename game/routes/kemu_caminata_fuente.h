#pragma once
// A location source fed by the walk simulator: the position the simulator
// walks is the one the device location service delivers, so the avatar, the
// guide and the visits follow a simulated walk as they follow a real one.
// The simulator and the source share the position; either may go first.

#include <memory>
#include <string>

#include "engine/location/location_source.h"

namespace kemu {

struct PosicionSimulada {
  double lat = 0, lon = 0;  // degrees
  bool valida = false;      // the simulator has placed the walker
};

class KemuCaminataFuente final : public engine::LocationSource {
 public:
  explicit KemuCaminataFuente(std::shared_ptr<const PosicionSimulada> posicion) : posicion_(std::move(posicion)) {}

  bool HasPermission(std::string_view) const override { return true; }
  void RequestPermission(std::string_view permission, const engine::LocationSourceTime& now) override;
  bool IsEnabledByUser() const override { return true; }
  bool Start(const engine::LocationStartRequest&, const engine::LocationSourceTime&) override;
  void Stop() override { corriendo_ = false; }
  engine::LocationSourcePoll Poll(const engine::LocationSourceTime& now) override;
  bool HasSignal() const override { return corriendo_ && posicion_->valida; }

 private:
  std::shared_ptr<const PosicionSimulada> posicion_;
  bool corriendo_ = false;
  std::string permisoPedido_;   // asked and not yet answered; empty: none
  PosicionSimulada entregada_;  // the last position handed over
};

}  // namespace kemu
