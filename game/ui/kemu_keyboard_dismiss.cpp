#include "game/ui/kemu_keyboard_dismiss.h"

#include "engine/scene/engine.h"
#include "game/core/scene_singleton.h"

namespace kemu {

namespace {

using Singleton = SceneSingleton<KemuKeyboardDismiss>;

}  // namespace

KemuKeyboardDismiss* KemuKeyboardDismiss::Instancia() { return Singleton::Instance(); }

bool KemuKeyboardDismiss::AtrasEsParaElTeclado() {
  const KemuKeyboardDismiss* instancia = Instancia();
  return instancia && instancia->atrasParaElTecladoEnFrame_ == instancia->gameObject().engine().times().frameCount;
}

void KemuKeyboardDismiss::MarcarAtrasParaElTeclado() {
  atrasParaElTecladoEnFrame_ = gameObject().engine().times().frameCount;
}

void KemuKeyboardDismiss::Arrancar() {
  engine::Engine& engine = engine::Engine::Current();
  Singleton::Set(nullptr);
  // A second run in the same engine would leave two objects both closing the
  // keyboard and judging Back; the newest one is the only one kept.
  for (auto* viejo : engine.FindObjectsOfType<KemuKeyboardDismiss>(true)) engine.Destroy(&viejo->gameObject());
  engine::GameObject* o = engine.CreateObject(NombreObjeto);
  engine.DontDestroyOnLoad(o);
  Singleton::Set(o->AddComponent<KemuKeyboardDismiss>());
}

}  // namespace kemu
