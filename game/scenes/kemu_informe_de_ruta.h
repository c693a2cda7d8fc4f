#pragma once
// What the headless main job prints of the tour, as a player would follow it
// on the screen: the route's buildings as they stand on the map (id, name in
// the current language, anchor, host) once the map is ready, the route's
// start, each walking route the guide traces (its source and length, and the
// building it leads to), deviations from it and the way back, arrivals, every
// line the dialogue box shows, each objective opened, each minigame opened
// (its scene and the screen it turned to), the lines its chrome shows of the
// score, the map back after it closed (its camera, its input and the screen
// in portrait), each visit stored (for the signed-in player), the dialogue
// camera's close-up of each host who speaks (zoom, tile wait, heading and its
// blocked sight lines, where the guide stepped aside) and the zoom after it,
// and the route's completion.

#include <cstdint>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace kemu {

class DialogueManager;
struct DialogueLine;
class RouteGuideManager;
class RouteManager;
class RouteMinigameLauncher;

class KemuInformeDeRuta : public engine::Component {
 public:
  // Adds the report to the scene being built.
  static void Build(engine::Engine& engine);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SuscribirRutas(RouteManager& rutas);
  void SuscribirGuia(RouteGuideManager& guide);
  void InformarEdificios() const;
  void InformarLinea(int index, const DialogueLine& line) const;
  void InformarDesvio(const RouteGuideManager& guide);
  void InformarMinijuego();
  void InformarChrome(const RouteMinigameLauncher& launcher);
  void InformarCamara();
  std::string NombreDelActual() const;

  engine::Ref<RouteManager> rutas_;
  engine::Ref<RouteGuideManager> guide_;
  engine::Ref<DialogueManager> dialogos_;
  bool edificiosInformados_ = false;
  bool fueraDeRuta_ = false;
  bool camaraEnfocada_ = false;   // the current close-up was reported
  bool camaraTomada_ = false;     // a reported close-up whose return is not yet
  bool minijuegoAbierto_ = false;   // an open minigame was reported and its close is not yet
  std::string puntajeMostrado_;     // the chrome's score lines last reported
  std::uint64_t iniciada_ = 0, avance_ = 0, objetivo_ = 0, visita_ = 0, completada_ = 0;
  std::uint64_t calculada_ = 0, llegada_ = 0, error_ = 0, linea_ = 0;
};

}  // namespace kemu
