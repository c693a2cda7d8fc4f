#include "game/dialogue/encuadre_dialogo.h"

namespace kemu {

bool EncuadreDialogo::Ignora(const engine::Renderer*) const { return false; }
EncuadreDialogo* EncuadreDialogo::DeHablante(const engine::Transform*) { return nullptr; }
EncuadreDialogo* EncuadreDialogo::EnOSobre(const engine::Transform*) { return nullptr; }

}  // namespace kemu
