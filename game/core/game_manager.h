#pragma once
// The persistent keeper of the score total: one component on the object
// "GameManager", kept across scene changes, created on first use. Routines that
// must outlive a minigame scene (the interface kit's short animations) run on
// it.
//
// Quitting: once the engine raises `quitting`, or the manager is destroyed
// (its scene torn down at shutdown, or by hand), `_cerrando` holds and
// Instance answers none without creating anything, so teardown code that
// reaches for the score never brings a manager back. Existente never creates.
//
// A second manager (one placed in a scene while the persistent one lives)
// destroys its own object when it wakes. Main thread only.

#include "engine/base/event.h"
#include "engine/scene/component.h"
#include "game/core/score_system.h"

namespace kemu {

class GameManager : public engine::Component {
 public:
  static constexpr const char* NombreObjeto = "GameManager";

  // The manager, made when none exists; none while the application quits.
  static GameManager* Instance();
  // The manager or none; never creates one.
  static GameManager* Existente();
  static bool HayInstancia() { return Existente() != nullptr; }

  ScoreSystem& Score() { return score_; }

  // Start hook (before the first scene loads): the engine's `quitting` sets
  // `_cerrando`.
  static void VigilarCierre();
  static bool cerrando();

  static void ResetStatics();  // the game's reset list only

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  ScoreSystem score_;
  bool duplicado_ = false;
};

}  // namespace kemu
