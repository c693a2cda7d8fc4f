#pragma once
// A stand-in minigame scene for the headless main job, where nobody plays:
// a camera over its own backdrop, a listener, and a player that scores a
// round, shows it on the chrome's progress badge, completes the building's
// objective and leaves, each step a short while after the last on real time.
// It plays through the same services a real minigame uses: the session
// score, the progress badge, the route manager's objective and the
// launcher's close.

#include "engine/scene/component.h"
#include "engine/scene/routine.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace kemu {

class KemuMinijuegoDeMuestra : public engine::Component {
 public:
  static constexpr const char* Escena = "MinijuegoDeMuestra";
  static constexpr int PuntosPorRonda = 150;
  static constexpr double SegundosEntrePasos = 1.0;  // real seconds between the steps of the play

  // The scene's builder.
  static void Build(engine::Engine& engine, engine::Scene& scene);

 protected:
  void Start() override;

 private:
  engine::Routine Jugar();
};

}  // namespace kemu
