#pragma once
// Accessibility aids every scene gets without asking: one persistent object,
// made after the first scene has loaded, that on timers of unscaled time
//   - puts the large-text class on the menu document (every 0.4 s),
//   - gives every canvas button a light tap haptic, darkens brand-coloured
//     buttons that carry light text so the text keeps its contrast, and widens
//     the touch zone of small controls to 48 dp (every intervaloControles),
//   - and, during a route, vibrates when the player comes within interaction
//     distance of the current building (every intervaloRuta), when the guide
//     reports arrival, when a building is visited and when the route ends.
//
// Buttons and graphics are known by their object's id, which is never reused,
// so a destroyed control's successor at the same address is a new control.
// The sets are never emptied while the runtime lives; hooking and contrast
// happen once per button, and a touch zone is rewritten only when it moves.
//
// The implementation is split by concern:
//   kemu_accessibility_runtime.cpp   creation, the timed passes, the handlers
//   kemu_accessibility_controls.cpp  tap haptic, contrast, touch zones
//   kemu_accessibility_route.cpp     the route's hooks and the nearness haptic

#include <array>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "game/routes/building_definition.h"
#include "game/routes/route_definition.h"

namespace engine {
class Button;
class Selectable;
}  // namespace engine

namespace kemu {

class RouteBuildingInstance;
class RouteGuideManager;
class RouteManager;

class KemuAccessibilityRuntime : public engine::Component {
 public:
  static constexpr const char* NombreObjeto = "KemuAccessibilityRuntime";
  // Darker brand colours that keep white text readable.
  static constexpr engine::Color NaranjaBoton = engine::Color::FromBytes(196, 69, 7);
  static constexpr engine::Color AzulBoton = engine::Color::FromBytes(10, 127, 124);
  static constexpr double kIntervaloTexto = 0.4;
  static constexpr float kIntervaloMinimo = 0.2f;

  float intervaloControles = 0.3f;  // seconds between controls passes (at least 0.2)
  float intervaloRuta = 0.5f;       // seconds between nearness checks (at least 0.2)
  float maxExtraDp = 40;            // most a touch zone widens per axis, in dp

  static KemuAccessibilityRuntime* Instance();
  // Start hook (after the first scene has loaded): the persistent
  // "KemuAccessibilityRuntime" object, unless a runtime lives.
  static void Crear();

  // --- passes ---------------------------------------------------------------------
  // Every active control of the loaded scenes: sliders and scrollbars
  // skipped; a new button gets the tap haptic and one contrast check; every
  // other control the touch-zone check.
  void ProcesarControles();
  // A brand-orange or teal button image under a light label turns to the
  // darker shade, alpha kept.
  void AplicarContraste(engine::Button& button);
  // Pads a control's touch zone up to 48 dp on each axis, by at most maxExtraDp.
  void AsegurarAreaTactil(engine::Selectable& control);
  // Hooks the live route manager and guide; the can-interact haptic.
  void VigilarRuta();

  // --- handlers -------------------------------------------------------------------
  void AlTocarBoton();
  void AlLlegar();
  void AlVisitar(const RouteDefinitionRef& route, const BuildingDefinitionRef& building, int visited, int total);
  void AlCompletarRuta(const RouteDefinitionRef& route);

  // --- read-outs for tests ----------------------------------------------------------
  bool estabaCerca() const { return _estabaCerca; }
  RouteBuildingInstance* edificioVigilado() const { return _instProx.get(); }

  int executionOrder() const override { return -900; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  using Padding = std::array<float, 4>;  // left, bottom, right, top

  // --- kemu_accessibility_route.cpp -------------------------------------------------
  void EngancharRuta(RouteManager& rm);
  void EngancharGuia(RouteGuideManager& rg);
  // Whether the player, out of reach at edge distance d, has gone far enough
  // for the next approach to vibrate again.
  bool SeAlejo(RouteManager& rm, const RouteBuildingInstance& inst, float d) const;
  // Drops this runtime's listeners from the route objects that still live.
  void SoltarRuta();

  std::unordered_map<engine::ObjectId, Padding> _extraAplicado;  // by graphic object
  std::unordered_set<engine::ObjectId> _conToque;                // buttons with the tap haptic
  std::unordered_set<engine::ObjectId> _recoloreados;            // buttons checked for contrast
  double _proximoControles = 0;
  double _proximaRuta = 0;
  engine::Ref<RouteManager> _rm;
  engine::Ref<RouteGuideManager> _rg;
  engine::Ref<RouteBuildingInstance> _instProx;
  bool _estabaCerca = false;
  // This runtime's listeners on _rm's and _rg's events, dropped when it goes first.
  engine::ListenerId _escuchaVisita = 0;
  engine::ListenerId _escuchaCompletada = 0;
  engine::ListenerId _escuchaLlegada = 0;
  double _proximoTexto = 0;
  bool duplicado_ = false;
};

}  // namespace kemu
