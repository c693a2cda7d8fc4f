/*
 * Keeps a single connectivity gate reachable through a shared singleton slot. Bootstrap may be
 * called repeatedly: it returns early, adopts a gate already in the engine, or creates one that
 * survives scene changes.
 */
#include "game/ui/connectivity_gate_ui.h"

#include "engine/scene/engine.h"
#include "game/core/scene_singleton.h"

namespace kemu {

namespace {

using Singleton = SceneSingleton<ConnectivityGateUI>;

}  // namespace

ConnectivityGateUI* ConnectivityGateUI::Instancia() { return Singleton::Instance(); }

void ConnectivityGateUI::Bootstrap() {
  engine::Engine& engine = engine::Engine::Current();
  if (Instancia()) return;
  // The search includes inactive objects, so a hidden gate is not duplicated.
  if (auto* existente = engine.FindObjectOfType<ConnectivityGateUI>(true)) {
    Singleton::Set(existente);
    return;
  }
  engine::GameObject* o = engine.CreateObject(NombreObjeto);
  engine.DontDestroyOnLoad(o);
  Singleton::Set(o->AddComponent<ConnectivityGateUI>());
}

}  // namespace kemu
