#pragma once
// The guide Nubaro's dialogues, one after another, each when the screen is
// free, with a callback when each is over. The route manager hands it the
// transition dialogues between buildings and a route's closing dialogue; the
// callbacks continue the route, so every request calls back exactly once,
// also when its dialogue cannot be played (no lines, no dialogue manager, a
// start the manager refuses).
//
// Each request: wait for a free screen (no dialogue, no map block but the
// open menu's own) for at most esperaMaximaCalma seconds of busy screen,
// time inside a minigame not counting and starting the count afresh; pause
// pausaAntesDeHablar; close the menu; wait for any running dialogue; attach
// the dialogue to the guide's character so that it animates and the dialogue
// camera frames it; play it to its end; call back. Requests made meanwhile
// only join the queue.
//
// One per scene, created on first use (Ensure); it lives and dies with its
// scene, and a second component destroys itself.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

#include "engine/base/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "game/dialogue/character_dialogue_so.h"

namespace kemu {

class DialogueManager;

class NubaroDialoguePlayer : public engine::Component {
 public:
  using AlTerminar = std::function<void()>;

  std::string nombreDeNubaro = "nubaro";  // fragment of the guide's object name, any case
  float esperaMaximaCalma = 25.0f;        // seconds of busy screen before speaking anyway (at least 1)
  float pausaAntesDeHablar = 0.45f;       // real seconds between a free screen and speech (at least 0)

  // The live queue of the scene, or null.
  static NubaroDialoguePlayer* Instance();
  // The live queue; else one found in the loaded scenes; else a new object
  // "NubaroDialoguePlayer" in the current scene with the component. Null
  // only without an engine.
  static NubaroDialoguePlayer* Ensure();

  // Queues `dialogo`; `alTerminar` runs once it has been played (or skipped).
  // A missing dialogue or one without lines is not queued: `alTerminar`
  // runs before this returns.
  void Play(CharacterDialogueRef dialogo, AlTerminar alTerminar = {});

  // From the first request until the queue is empty.
  bool EstaHablando() const { return _estaHablando; }
  std::size_t pendientes() const { return _cola.size(); }

  // No dialogue runs, and the map is not blocked or blocked only by the open menu.
  static bool PantallaLibre();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  struct Pedido {
    CharacterDialogueRef dialogo;
    AlTerminar alTerminar;
  };

  engine::Routine ProcesarCola();
  engine::Routine Hablar(CharacterDialogueRef dialogo);
  engine::Routine EsperarPantallaLibre();
  void RegistrarEnConectorDeNubaro(const CharacterDialogueRef& dialogo) const;
  void SuscribirDialogo(DialogueManager& manager);
  void DesuscribirDialogo();
  void AlTerminarDialogo(const CharacterDialogueRef& dialogo);
  void TerminarEspera();

  std::deque<Pedido> _cola;
  bool _estaHablando = false;
  bool _dialogoTerminado = false;
  CharacterDialogueRef _dialogoEsperado;
  engine::Ref<DialogueManager> _dmSuscrito;
  engine::ListenerId _suscripcion = 0;
};

}  // namespace kemu
