#include "game/ui/kemu_keyboard_dismiss.h"

#include "engine/scene/engine.h"

namespace kemu {

engine::Ref<KemuKeyboardDismiss> KemuKeyboardDismiss::_instancia;

void KemuKeyboardDismiss::Arrancar() {
  engine::Engine& engine = engine::Engine::Current();
  _instancia.Reset();
  // A second run in the same engine would leave two objects both closing the
  // keyboard and judging Back; the newest one is the only one kept.
  for (auto* viejo : engine.FindObjectsOfType<KemuKeyboardDismiss>(true)) engine.Destroy(&viejo->gameObject());
  engine::GameObject* o = engine.CreateObject(NombreObjeto);
  engine.DontDestroyOnLoad(o);
  _instancia = o->AddComponent<KemuKeyboardDismiss>();
}

}  // namespace kemu
