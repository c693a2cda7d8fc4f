// The tour's flow: waiting for the scene, the welcome, the guidance through
// the menu, the completion mark and the farewell. The blink itself is in
// nubaro_onboarding_blink.cpp.

#include "game/dialogue/nubaro_onboarding_controller.h"

#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/store/preference_store.h"
#include "engine/ui/document/visual_element.h"
#include "game/accounts/kemu_session_store.h"
#include "game/core/scene_singleton.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/map/map_input_gate.h"
#include "game/menu/kemu_main_menu_controller.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_manager.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<NubaroOnboardingController>;
using Paso = NubaroOnboardingController::Paso;
constexpr const char* kTag = "[NubaroOnboarding] ";
constexpr double kPeriodoGuia = 0.1;     // real seconds between two looks at the menu
constexpr double kPausaTrasCierre = 0.5;  // real seconds between the menu closing and the farewell
constexpr int kFramesTrasDependencias = 4;

// No manager counts as no dialogue, so a loop waiting on this also ends when the manager has gone
// with its scene.
bool DialogoActivo() {
  const DialogueManager* m = DialogueManager::Instance();
  return m && m->IsDialogueActive();
}

bool MenuAbierto() {
  const KemuMainMenuController* menu = KemuMainMenuController::Instance();
  return menu && menu->EstaAbierto();
}

// A view that is missing from the tree reads as not shown, the same as one carrying the "hidden"
// class; CalcularPasoDeseado then falls through to its next case.
bool Mostrada(engine::VisualElement& raiz, const char* vista) {
  const engine::VisualElement* e = raiz.Q(vista);
  return e && !e->ClassListContains("hidden");
}

}  // namespace

NubaroOnboardingController* NubaroOnboardingController::Instance() { return Singleton::Instance(); }

// The table is indexed by the enum's number, so its order must follow Paso: PulsarRutas is 3 and
// takes the fourth entry. A value past the end gives "?", and so does a negative one, which the
// cast turns into a huge index.
const char* NubaroOnboardingController::NombreDelPaso(Paso paso) {
  static constexpr const char* kNombres[] = {"Inactivo",          "Bienvenida",   "PulsarBotonMenu",
                                             "PulsarRutas",       "PulsarEmpezarRuta", "VolverAlMenu",
                                             "Despedida",         "Terminado"};
  const auto i = static_cast<std::size_t>(paso);
  return i < std::size(kNombres) ? kNombres[i] : "?";
}

// For player 7 and the default prefix this gives "kemu.onboarding.nubaro.v1.7". The id is read at
// every call, so a change of player between two calls changes the key too.
std::string NubaroOnboardingController::ClaveDelJugador() const {
  return clavePrefs + "." + std::to_string(KemuSessionStore::IdJugador());
}

bool NubaroOnboardingController::YaCompletado() const { return engine::Prefs::GetInt(ClaveDelJugador(), 0) == 1; }

void NubaroOnboardingController::MarcarCompletado() const {
  engine::Prefs::SetInt(ClaveDelJugador(), 1);
  engine::Prefs::Save();
}

void NubaroOnboardingController::ReiniciarProgreso() const {
  const std::string clave = ClaveDelJugador();
  engine::Prefs::DeleteKey(clave);
  engine::Prefs::Save();
  engine::Log::Info(std::string(kTag) + "Marca borrada (" + clave +
                    "): el onboarding se mostrara en el proximo arranque del mapa.");
}

void NubaroOnboardingController::Awake() { Singleton::Claim(*this, SecondInstance::DestroysItself); }

void NubaroOnboardingController::Start() {
  // An instance that did not win the claim in Awake must not run a second tour beside the first.
  if (Instance() != this) return;
  if (!dialogoBienvenida || !dialogoBienvenida->IsValid()) {
    engine::Log::Warning(std::string(kTag) +
                         "Falta 'dialogoBienvenida' (o no tiene lineas). El onboarding queda desactivado.");
    return;
  }
  // The testing switch skips the reading of the mark, not its writing: Flujo still marks the
  // player at the end of the guidance.
  if (!mostrarSiempre && YaCompletado()) {
    engine::Log::Info(std::string(kTag) + "Ya completado para este jugador: no se muestra.");
    return;
  }
  // Raised before the routine starts, because Flujo lowers it on each of its own exits.
  _enCurso = true;
  _flujo = StartRoutine(Flujo());
}

void NubaroOnboardingController::OnDisable() {
  _enCurso = false;  // its routines stop with it
  QuitarParpadeo();
  // Both listeners capture this component, so they have to be gone before it is.
  DesuscribirRuta();
  DesuscribirDialogo();
}

void NubaroOnboardingController::OnDestroy() { Singleton::Release(*this); }

bool NubaroOnboardingController::DependenciasListas() const {
  return DialogueManager::Instance() && KemuMainMenuController::Instance() && RouteManager::Instance();
}

engine::Routine NubaroOnboardingController::Flujo() {
  double esperado = 0;
  // Counts unscaled time, so a paused game still reaches the limit: at a steady 0.05 s a frame,
  // the default 20 is used up after about 400 frames.
  while (!DependenciasListas() && esperado < esperaMaximaDependencias) {
    co_await engine::NextFrame{};
    esperado += engine::Time::unscaledDeltaTime();
  }
  // Asked again because the loop ends for either reason; services that appear in the very last
  // frame still count.
  if (!DependenciasListas()) {
    engine::Log::Warning(std::string(kTag) +
                         "No aparecieron DialogueManager / KemuMainMenuController / RouteManager: se cancela el "
                         "onboarding.");
    _enCurso = false;
    _flujo = {};
    co_return;
  }
  for (int i = 0; i < kFramesTrasDependencias; ++i) co_await engine::NextFrame{};
  // Subscribed before the welcome, so a route started while the guide is still speaking sets
  // _rutaIniciada and GuiarPorLaInterfaz returns at its first look.
  if (RouteManager* rutas = RouteManager::Instance()) SuscribirRuta(*rutas);
  DetenerGuiaDibujada();
  // The map has no loading screen yet: it is on screen once the scene is, so
  // there is nothing to wait for before the calm.
  co_await EsperarCalma();
  co_await engine::WaitRealtime{pausaTrasCargaMapa};
  // A menu or dialogue may have opened during the pause, so calm is checked once more right before
  // speaking.
  co_await EsperarCalma();

  CambiarPaso(Paso::Bienvenida);
  co_await Hablar(dialogoBienvenida);

  // A route may have been drawn during the welcome; left running, it would make RutaEnMarcha true
  // and end the guidance before it showed anything.
  DetenerGuiaDibujada();
  co_await GuiarPorLaInterfaz();

  // GuiarPorLaInterfaz returns with its last target still blinking, so the clean-up falls to its
  // caller.
  QuitarParpadeo();
  MarcarCompletado();
  CambiarPaso(Paso::Despedida);
  co_await EsperarMenuCerrado();
  co_await EsperarCalma();
  if (dialogoDespedida && dialogoDespedida->IsValid()) co_await Hablar(dialogoDespedida);

  CambiarPaso(Paso::Terminado);
  // The event comes last, so its listeners find _enCurso lowered and the step already at
  // Terminado. The route subscription stays until OnDisable.
  _enCurso = false;
  _flujo = {};
  OnOnboardingTerminado.Invoke();
}

// Polls each frame with no time limit: whatever keeps the menu, a dialogue or the gate busy holds
// the tour back as long as it lasts.
engine::Routine NubaroOnboardingController::EsperarCalma() {
  while (MenuAbierto() || DialogoActivo() || MapInputGate::IsBlocked()) co_await engine::NextFrame{};
}

RouteGuideManager* NubaroOnboardingController::Guia() {
  // The search runs once and an empty result is remembered too. In Flujo the first call comes from
  // DetenerGuiaDibujada, after the wait for the services.
  if (!_guiaBuscada) {
    _guiaBuscada = true;
    _guia = RouteGuideManager::Find();
  }
  return _guia.get();
}

// The player is taught to start the route through the menu; the route manager
// is told, so the remembered active route is not resumed either.
void NubaroOnboardingController::DetenerGuiaDibujada() {
  if (RouteGuideManager* guia = Guia(); guia && (guia->IsRouteActive() || guia->IsCalculating())) guia->StopRoute();
  if (RouteManager* rutas = RouteManager::Instance()) rutas->NotificarGuiaDetenidaPorJugador();
}

engine::Routine NubaroOnboardingController::Hablar(CharacterDialogueRef dialogo) {
  if (!DialogueManager::Instance() || !dialogo || !dialogo->IsValid()) co_return;
  while (DialogoActivo()) co_await engine::NextFrame{};
  // Fetched again, since the manager seen at the top may have gone during the frames spent
  // waiting.
  DialogueManager* manager = DialogueManager::Instance();
  if (!manager) co_return;
  // The expected dialogue and the cleared flag must be in place before StartDialogue; an end
  // reported inside that call would otherwise be lost and the wait below would not finish.
  _dialogoEsperado = dialogo;
  _dialogoTerminado = false;
  SuscribirDialogo(*manager);
  // A start listener may end the dialogue at once: it did run.
  if (!manager->StartDialogue(dialogo) && !_dialogoTerminado) {
    // A refused dialogue does not stop the tour: Flujo goes on to its next step as if it had been
    // spoken.
    engine::Log::Warning(std::string(kTag) + "DialogueManager no arranco '" + dialogo->id + "'.");
    DesuscribirDialogo();
    co_return;
  }
  while (!_dialogoTerminado) co_await engine::NextFrame{};
  DesuscribirDialogo();
}

engine::Routine NubaroOnboardingController::GuiarPorLaInterfaz() {
  // CalcularPasoDeseado does not return Inactivo, so the first pass always paints. Later passes
  // repaint on a new step or a loose target; in the second case CambiarPaso stays silent because
  // the step is the same.
  Paso pintado = Paso::Inactivo;
  for (;;) {
    if (RutaEnMarcha()) co_return;
    const Paso deseado = CalcularPasoDeseado();
    if (deseado != pintado || ObjetivoSuelto()) {
      CambiarPaso(deseado);
      ParpadearPara(deseado);
      pintado = deseado;
    }
    co_await engine::WaitRealtime{kPeriodoGuia};
  }
}

bool NubaroOnboardingController::RutaEnMarcha() {
  // The flag sticks once a route has started, even if that route stops again before the next look;
  // the guide's own state also covers a route still being calculated.
  if (_rutaIniciada) return true;
  const RouteGuideManager* guia = Guia();
  return guia && (guia->IsRouteActive() || guia->IsCalculating());
}

Paso NubaroOnboardingController::CalcularPasoDeseado() const {
  const KemuMainMenuController* menu = KemuMainMenuController::Instance();
  engine::VisualElement* raiz = menu ? menu->Raiz() : nullptr;
  // The order decides: a closed menu wins whatever its views say, and the routes view wins over
  // the main one if both are shown. An open menu showing neither means the player strayed, hence
  // VolverAlMenu.
  if (!menu || !menu->EstaAbierto() || !raiz) return Paso::PulsarBotonMenu;
  if (Mostrada(*raiz, "view-rutas")) return Paso::PulsarEmpezarRuta;
  if (Mostrada(*raiz, "view-menu")) return Paso::PulsarRutas;
  return Paso::VolverAlMenu;
}

void NubaroOnboardingController::CambiarPaso(Paso nuevo) {
  if (nuevo == _paso) return;
  // Stored before the event, so a listener that asks PasoActual gets the new step.
  _paso = nuevo;
  engine::Log::Info(std::string(kTag) + "Paso: " + NombreDelPaso(nuevo));
  OnPasoCambiado.Invoke(nuevo);
}

engine::Routine NubaroOnboardingController::EsperarMenuCerrado() {
  double esperado = 0;
  while (MenuAbierto() && esperado < esperaMaximaMenuCerrado) {
    co_await engine::NextFrame{};
    esperado += engine::Time::unscaledDeltaTime();
  }
  // Still open here means the time ran out, so the menu is closed for the player. The pause below
  // follows in both cases.
  if (KemuMainMenuController* menu = KemuMainMenuController::Instance(); menu && menu->EstaAbierto())
    menu->CerrarMenu(true);
  co_await engine::WaitRealtime{kPausaTrasCierre};
}

void NubaroOnboardingController::SuscribirDialogo(DialogueManager& manager) {
  // An id of 0 means not subscribed; a live subscription to this same manager is kept, not
  // doubled.
  if (_dialogoSuscrito.get() == &manager && _suscripcionDialogo != 0) return;
  DesuscribirDialogo();
  _dialogoSuscrito = &manager;
  _suscripcionDialogo = manager.OnDialogueEnded.Subscribe([this](const CharacterDialogueRef& d) {
    // The manager reports every dialogue's end, so one that is not the awaited dialogue must leave
    // the flag alone.
    if (d && d == _dialogoEsperado) _dialogoTerminado = true;
  });
}

void NubaroOnboardingController::DesuscribirDialogo() {
  // With the manager gone only the local fields are reset, so repeated calls do no harm.
  if (DialogueManager* m = _dialogoSuscrito.get()) m->OnDialogueEnded.Unsubscribe(_suscripcionDialogo);
  _dialogoSuscrito.Reset();
  _suscripcionDialogo = 0;
}

void NubaroOnboardingController::SuscribirRuta(RouteManager& manager) {
  DesuscribirRuta();
  _rutaSuscrita = &manager;
  _suscripcionRuta = manager.OnRouteStarted.Subscribe([this](const RouteDefinitionRef&) { _rutaIniciada = true; });
}

void NubaroOnboardingController::DesuscribirRuta() {
  if (RouteManager* m = _rutaSuscrita.get()) m->OnRouteStarted.Unsubscribe(_suscripcionRuta);
  _rutaSuscrita.Reset();
  _suscripcionRuta = 0;
}

}  // namespace kemu
