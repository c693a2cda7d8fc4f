#pragma once
// A scripted player for the headless main job, where nobody holds the phone:
// as a first-time player it follows the guide's tour through the menu,
// pressing what blinks; otherwise, once the map is ready, it presses the
// menu's route button (unless the guide resumed by itself). It taps the current building on the screen each time the
// guide reports the arrival there, as a player would, through the engine's
// input, the camera and the ray the route manager reads, and reads every
// dialogue line for a moment before tapping on, faster than the reading time
// the dialogue box would wait; while a dialogue runs it stands still on the
// recorded walk, listening to the voice. When the route is complete and progress sync
// has nothing left in flight it asks the app to quit.

#include <cstdint>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace kemu {

class DialogueManager;
class RouteGuideManager;
class RouteManager;

class KemuJugadorGuionado : public engine::Component {
 public:
  float segundosDeLectura = 0.6f;      // real seconds from a line shown, or typed, to the next tap on
  float segundosEntreToques = 2.0f;    // real seconds before a building tap that was not taken is tried again
  float segundosAntesDeSalir = 2.0f;   // real seconds after completion with nothing in flight

  // Adds the scripted player to the scene being built.
  static void Build(engine::Engine& engine);

  int toques() const { return toques_; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void PulsarIniciarRuta(RouteManager& rutas);
  bool SeguirElRecorridoInicial();
  void TocarEdificioSiToca(RouteManager& rutas);
  // A click, the desktop's tap: pressed this frame at `pantalla`, released in the next.
  void Tocar(engine::Vector2 pantalla);
  void LeerDialogo(DialogueManager& dialogos);
  void QuedarseQuieto(bool quieto);
  void SalirSiTermino(const RouteManager& rutas);

  engine::Ref<RouteGuideManager> guide_;
  engine::Ref<RouteManager> rutas_;
  std::uint64_t llegada_ = 0;
  int llegadaA_ = -1;          // building index the guide last arrived at; -1 none
  bool rutaPedida_ = false;
  const void* objetivoVisto_ = nullptr;  // the tour's blinking element last seen
  double objetivoDesde_ = 0;             // real time it began to blink
  bool soltarPendiente_ = false;
  double ultimoToque_ = -1e9;   // real time of the last building tap
  double ultimoAvance_ = 0;     // real time of the last tap on the dialogue
  double completaDesde_ = -1;   // real time the route was seen complete; -1 not yet
  int toques_ = 0;
};

}  // namespace kemu
