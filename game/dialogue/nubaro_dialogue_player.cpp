/*
 * Plays queued dialogues one at a time on the dialogue manager and runs each request's callback
 * afterwards. Play appends a request and starts ProcesarCola if it is not running; that routine
 * takes requests from the front and awaits Hablar for each. Hablar listens to the manager's end
 * event and polls a flag which the listener sets. The flag, the awaited dialogue and the
 * subscription describe a single speech, so two runs of Hablar must not overlap.
 */
#include "game/dialogue/nubaro_dialogue_player.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "game/core/scene_singleton.h"
#include "game/dialogue/character_animation_dialogue_connector.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/map/map_input_gate.h"
#include "game/routes/invariant_lower_case.h"
#include "game/routes/minijuego_abierto.h"
#include "game/ui/kemu_main_menu_hooks.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<NubaroDialoguePlayer>;
constexpr const char* kTag = "[NubaroDialoguePlayer] ";

std::string NombreDe(const CharacterDialogueRef& dialogo) { return dialogo ? dialogo->id : std::string(); }

// The route goes on from the callback: one that throws must not stop the
// requests behind it.
void LlamarAlTerminar(const NubaroDialoguePlayer::AlTerminar& alTerminar) {
  if (!alTerminar) return;
  try {
    alTerminar();
  } catch (const std::exception& ex) {
    engine::Log::Error(std::string(kTag) + "El aviso de fin de dialogo fallo: " + ex.what());
  } catch (...) {
    engine::Log::Error(std::string(kTag) + "El aviso de fin de dialogo fallo.");
  }
}

bool DialogoActivo() {
  const DialogueManager* m = DialogueManager::Instance();
  return m && m->IsDialogueActive();
}

}  // namespace

NubaroDialoguePlayer* NubaroDialoguePlayer::Instance() { return Singleton::Instance(); }

NubaroDialoguePlayer* NubaroDialoguePlayer::Ensure() {
  if (NubaroDialoguePlayer* live = Instance()) return live;
  engine::Engine* engine = engine::Engine::CurrentOrNull();
  if (!engine) return nullptr;
  // Reached when a component exists but is not registered as the instance; registering it avoids
  // creating a second one.
  if (auto* found = engine->FindObjectOfType<NubaroDialoguePlayer>()) {
    Singleton::Set(found);
    return found;
  }
  // In the scene of the dialogue box it plays on: the active scene may be a
  // minigame open over the map, which would take the queue, and the requests
  // waiting in it, along when it closes. Made under the box, a child joins
  // its scene, and stays there as a root of its own.
  DialogueManager* box = DialogueManager::Instance();
  engine::GameObject* object = engine->CreateObject("NubaroDialoguePlayer", box ? &box->transform() : nullptr);
  object->transform().SetParent(nullptr, false);
  return object->AddComponent<NubaroDialoguePlayer>();
}

void NubaroDialoguePlayer::Awake() { Singleton::Claim(*this, SecondInstance::DestroysItself); }

void NubaroDialoguePlayer::OnDestroy() {
  // The listener captures this component, so it must not outlive it.
  DesuscribirDialogo();
  Singleton::Release(*this);
}

bool NubaroDialoguePlayer::PantallaLibre() {
  if (DialogoActivo()) return false;
  if (!MapInputGate::IsBlocked()) return true;
  // The open menu's own block does not count: the guide closes the menu before speaking.
  const engine::Component* menu = KemuMainMenuHooks::MenuAbierto();
  // A block with no menu open, or with another blocker beside the menu, still counts as busy.
  return menu && MapInputGate::IsBlockedOnlyBy(menu);
}

void NubaroDialoguePlayer::Play(CharacterDialogueRef dialogo, AlTerminar alTerminar) {
  // A null dialogue is skipped silently, one without lines with a warning. Neither waits behind
  // the queue, so its callback can run before those of earlier requests.
  if (!dialogo || !dialogo->IsValid()) {
    if (dialogo) engine::Log::Warning(std::string(kTag) + "'" + NombreDe(dialogo) + "' no tiene lineas: se omite.");
    LlamarAlTerminar(alTerminar);
    return;
  }
  _cola.push_back({std::move(dialogo), std::move(alTerminar)});
  // The request has to be in the queue first, because ProcesarCola ends as soon as it finds the
  // queue empty. When it is already running, its loop picks the new entry up.
  if (!_estaHablando) StartRoutine(ProcesarCola());
}

engine::Routine NubaroDialoguePlayer::ProcesarCola() {
  _estaHablando = true;
  while (!_cola.empty()) {
    // Taken out before the waits: pendientes() leaves out the request being played, and entries
    // added meanwhile cannot disturb it.
    Pedido pedido = std::move(_cola.front());
    _cola.pop_front();
    co_await Hablar(pedido.dialogo);
    // _estaHablando is still true here, so a Play made by the callback only queues, and the loop
    // goes on to it.
    LlamarAlTerminar(pedido.alTerminar);
  }
  _estaHablando = false;
}

engine::Routine NubaroDialoguePlayer::EsperarPantallaLibre() {
  const double maxima = std::max(1.0f, esperaMaximaCalma);
  double esperado = 0;
  for (;;) {
    const bool minijuego = MinijuegoAbierto::Ahora();
    // With a limit of 25, a screen kept busy by something else is given up on after 25 seconds. If
    // a minigame opens at second 20 the count returns to 0, and the full 25 are available again
    // once it closes.
    if (PantallaLibre() || (esperado >= maxima && !minijuego)) co_return;
    esperado = minijuego ? 0 : esperado + engine::Time::unscaledDeltaTime();
    co_await engine::NextFrame{};
  }
}

engine::Routine NubaroDialoguePlayer::Hablar(CharacterDialogueRef dialogo) {
  // This can return at the time limit with a dialogue still running, hence the second wait for the
  // manager further down.
  co_await EsperarPantallaLibre();
  if (pausaAntesDeHablar > 0) co_await engine::WaitRealtime{pausaAntesDeHablar};
  // Looked up after the pause, since an open menu does not hold up the wait and may also have been
  // opened during it.
  if (KemuMainMenuHooks::MenuAbierto())
    if (const auto& cerrar = KemuMainMenuHooks::Get().cerrarMenu) cerrar(true);

  while (DialogoActivo()) co_await engine::NextFrame{};
  // Fetched only after the waits, as the manager may have changed or gone while they lasted.
  DialogueManager* manager = DialogueManager::Instance();
  if (!manager) {
    engine::Log::Warning(std::string(kTag) + "No hay DialogueManager en la escena: se omite '" + NombreDe(dialogo) +
                         "'.");
    co_return;
  }
  RegistrarEnConectorDeNubaro(dialogo);
  // The flag and the awaited dialogue must be set before the start: the end event can arrive
  // inside StartDialogue, and clearing the flag after that would leave the loop below waiting
  // forever.
  _dialogoTerminado = false;
  _dialogoEsperado = dialogo;
  SuscribirDialogo(*manager);
  // A start listener may end the dialogue at once: it did run.
  if (!manager->StartDialogue(dialogo) && !_dialogoTerminado) {
    engine::Log::Warning(std::string(kTag) + "DialogueManager no arranco '" + NombreDe(dialogo) + "'.");
    TerminarEspera();
    co_return;
  }
  while (!_dialogoTerminado) co_await engine::NextFrame{};
  TerminarEspera();
}

void NubaroDialoguePlayer::RegistrarEnConectorDeNubaro(const CharacterDialogueRef& dialogo) const {
  const std::string fragmento = nombreDeNubaro.empty() ? std::string("nubaro") : ToLowerInvariant(nombreDeNubaro);
  CharacterAnimationDialogueConnector* elegido = nullptr;
  gameObject().engine().ForEachObjectOfType<CharacterAnimationDialogueConnector>(
      [&](CharacterAnimationDialogueConnector* c) {
        // Both names are in lower case, so "Nubaro" finds an object called "NPC_NUBARO_01". The
        // first match visited is kept.
        if (!elegido && ToLowerInvariant(c->gameObject().name()).find(fragmento) != std::string::npos) elegido = c;
      },
      true);
  if (elegido) {
    elegido->RegisterRuntimeDialogue(dialogo);
    return;
  }
  engine::Log::Warning(std::string(kTag) +
                       "No se encontro el conector de Nubaro (CharacterAnimationDialogueConnector con '" + fragmento +
                       "' en el nombre): '" + NombreDe(dialogo) + "' se reproduce sin acercamiento de camara.");
}

void NubaroDialoguePlayer::SuscribirDialogo(DialogueManager& manager) {
  // An id of 0 means no subscription. Subscribing twice to the same manager would overwrite the
  // first id, and that listener could no longer be removed.
  if (_dmSuscrito.get() == &manager && _suscripcion != 0) return;
  DesuscribirDialogo();
  _dmSuscrito = &manager;
  _suscripcion = manager.OnDialogueEnded.Subscribe([this](const CharacterDialogueRef& d) { AlTerminarDialogo(d); });
}

void NubaroDialoguePlayer::DesuscribirDialogo() {
  if (DialogueManager* m = _dmSuscrito.get()) m->OnDialogueEnded.Unsubscribe(_suscripcion);
  _dmSuscrito.Reset();
  _suscripcion = 0;
}

void NubaroDialoguePlayer::AlTerminarDialogo(const CharacterDialogueRef& dialogo) {
  // Ends of other dialogues are ignored. The null test matters once the awaited reference has been
  // reset, when two nulls would compare equal.
  if (dialogo && dialogo == _dialogoEsperado) _dialogoTerminado = true;
}

void NubaroDialoguePlayer::TerminarEspera() {
  DesuscribirDialogo();
  _dialogoEsperado.reset();
}

}  // namespace kemu
