#include "game/core/kemu_accessibility.h"

namespace kemu {

bool KemuAccessibility::ReducirMovimiento() { return false; }
void KemuAccessibility::SetReducirMovimiento(bool) {}
bool KemuAccessibility::ReducirMovimientoElegido() { return false; }
bool KemuAccessibility::SistemaPideReducirMovimiento() { return false; }
engine::Event<>& KemuAccessibility::OnCambio() {
  static engine::Event<> ev;
  return ev;
}
void KemuAccessibility::ResetStatics() {}

}  // namespace kemu
