#pragma once
// The first-run tour of the map scene, once per player on this device: once
// the map is on screen and calm the guide speaks a welcome that ends by
// pointing at the menu button; then the one menu control the player must
// press next blinks (the menu button, the routes entry, the start-route
// button, or the back chip when the player strayed into another view),
// following the player through the in-map menu until a route is under way.
// Then the tour is marked done for that player (before the farewell, so a
// tour cut short there is not shown again), the menu is given time to close
// and the guide speaks the farewell with the route already running.
//
// The blink is drawn on the menu document's inline styles, in real time, and
// everything it set is reset to unset afterwards, so the sheets apply again.

#include <cstdint>
#include <string>

#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "game/dialogue/character_dialogue_so.h"

namespace engine {
class VisualElement;
}

namespace kemu {

class DialogueManager;
class RouteGuideManager;
class RouteManager;

class NubaroOnboardingController : public engine::Component {
 public:
  enum class Paso : std::int32_t {
    Inactivo = 0,
    Bienvenida = 1,
    PulsarBotonMenu = 2,
    PulsarRutas = 3,
    PulsarEmpezarRuta = 4,
    VolverAlMenu = 5,
    Despedida = 6,
    Terminado = 7,
  };
  static constexpr const char* VarianteFab = "onb-blink-fab";
  static constexpr const char* VarianteChip = "onb-blink-chip";
  static constexpr const char* VarianteBoton = "onb-blink-btn";
  static constexpr const char* ClaseMarca = "onb-blink";
  static constexpr float PeriodoMinimo = 0.15f;

  static NubaroOnboardingController* Instance();
  static const char* NombreDelPaso(Paso paso);

  CharacterDialogueRef dialogoBienvenida;  // ends by sending the player to the menu button; required
  CharacterDialogueRef dialogoDespedida;   // spoken with the route running; optional
  float periodoParpadeo = 0.55f;           // seconds from full blink to plain (at least PeriodoMinimo)
  std::string clavePrefs = "kemu.onboarding.nubaro.v1";  // a new suffix shows the tour to everybody again
  bool mostrarSiempre = false;             // testing switch: show it even when completed
  float pausaTrasCargaMapa = 0.8f;         // real seconds between a calm map and the welcome
  float esperaMaximaMenuCerrado = 4;       // unscaled seconds the menu may stay open after the route starts
  float esperaMaximaDependencias = 20;     // unscaled seconds to wait for the scene's services

  engine::Event<Paso> OnPasoCambiado;
  engine::Event<> OnOnboardingTerminado;

  Paso PasoActual() const { return _paso; }
  bool EstaActivo() const { return _paso != Paso::Inactivo && _paso != Paso::Terminado; }
  // The tour runs and no route is under way yet: the player is still to be
  // taken to the menu's start button.
  bool EsperaLaRuta() const { return _enCurso && _paso < Paso::Despedida; }
  // clavePrefs + "." + the signed-in player's id (0 when nobody is signed in).
  std::string ClaveDelJugador() const;
  bool YaCompletado() const;
  void MarcarCompletado() const;
  // Maintenance: forgets the mark, so the tour shows at the next map start.
  void ReiniciarProgreso() const;

  // The element blinking now; null when none.
  engine::VisualElement* ObjetivoParpadeo() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine Flujo();
  bool DependenciasListas() const;
  engine::Routine EsperarCalma();
  void DetenerGuiaDibujada();
  engine::Routine Hablar(CharacterDialogueRef dialogo);
  engine::Routine GuiarPorLaInterfaz();
  bool RutaEnMarcha();
  Paso CalcularPasoDeseado() const;
  void CambiarPaso(Paso nuevo);
  void ParpadearPara(Paso paso);
  void Parpadear(const char* nombreElemento);
  void Animar();
  void QuitarParpadeo();
  engine::Routine EsperarMenuCerrado();
  bool ObjetivoSuelto() const;

  void SuscribirDialogo(DialogueManager& manager);
  void DesuscribirDialogo();
  void SuscribirRuta(RouteManager& manager);
  void DesuscribirRuta();
  RouteGuideManager* Guia();

  Paso _paso = Paso::Inactivo;
  engine::RoutineHandle _flujo;
  bool _enCurso = false;
  bool _rutaIniciada = false;
  CharacterDialogueRef _dialogoEsperado;
  bool _dialogoTerminado = false;
  engine::Ref<DialogueManager> _dialogoSuscrito;
  engine::ListenerId _suscripcionDialogo = 0;
  engine::Ref<RouteManager> _rutaSuscrita;
  engine::ListenerId _suscripcionRuta = 0;
  engine::Ref<RouteGuideManager> _guia;
  bool _guiaBuscada = false;

  engine::VisualElement* _objetivoParpadeo = nullptr;
  std::weak_ptr<const bool> _vidaObjetivo;  // expires with the element
  const char* _varianteParpadeo = nullptr;
  double _inicioParpadeo = 0;
  float _escalaMaxParpadeo = 1;
  engine::Color _fondoBase, _fondoOn, _bordeBase, _bordeOn, _textoBase, _textoOn;
  bool _animaFondo = false, _animaBorde = false, _animaTexto = false;
};

}  // namespace kemu
