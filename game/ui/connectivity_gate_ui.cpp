#include "game/ui/connectivity_gate_ui.h"

#include "engine/scene/engine.h"

namespace kemu {

// A weak handle: a gate of an engine that has shut down reads as none.
engine::Ref<ConnectivityGateUI> ConnectivityGateUI::_instancia;

void ConnectivityGateUI::Bootstrap() {
  engine::Engine& engine = engine::Engine::Current();
  if (_instancia) return;
  if (auto* existente = engine.FindObjectOfType<ConnectivityGateUI>(true)) {
    _instancia = existente;
    return;
  }
  engine::GameObject* o = engine.CreateObject(NombreObjeto);
  engine.DontDestroyOnLoad(o);
  _instancia = o->AddComponent<ConnectivityGateUI>();
}

}  // namespace kemu
