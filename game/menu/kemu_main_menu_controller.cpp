/*
 * Drives the map menu by switching style classes on named elements of a UI document. Enabling
 * finds the elements, connects the buttons once, installs the hooks other code calls through, and
 * puts everything in the closed state; disabling undoes the hooks and the input block. Button
 * clicks and hooks end in the same few methods, which keep the open flag, the current view, the
 * classes and the gate's block in step. The route buttons pass on to the route managers, and two
 * short routines delay the closing after a start and the restart itself.
 */
#include "game/menu/kemu_main_menu_controller.h"

#include <iterator>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/document/ui_document.h"
#include "engine/ui/document/visual_element.h"
#include "game/core/scene_singleton.h"
#include "game/core/ui_strings.h"
#include "game/map/map_input_gate.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_manager.h"
#include "game/ui/kemu_main_menu_hooks.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<KemuMainMenuController>;
constexpr const char* kTag = "[KemuMainMenu] ";
constexpr const char* kOculto = "hidden";
constexpr const char* kCerrado = "cerrado";
constexpr const char* kAbierto = "abierto";

// By Vista.
constexpr const char* kVistas[] = {"view-menu",    "view-rutas",        "view-perfil", "view-recompensas",
                                   "view-opciones", "view-ambientacion", "view-legal"};

// The default text stands in when the strings lack the key.
std::string Txt(const char* clave, const char* porDefecto) {
  return UIStrings::HasKey(clave) ? UIStrings::Get(clave) : std::string(porDefecto);
}

}  // namespace

KemuMainMenuController* KemuMainMenuController::Instance() { return Singleton::Instance(); }

KemuMainMenuController* KemuMainMenuController::Build(engine::Engine& engine) {
  engine::GameObject* object = engine.CreateObject(NombreObjeto);
  // Inactive until the document has its layout and the component is added, so OnEnable, which
  // needs the root element, does not run on a half-built object.
  object->SetActive(false);
  auto* doc = object->AddComponent<engine::UIDocument>();
  doc->layoutPath = Documento;
  doc->styleSheets = {Estilo};
  // Over the map and its HUD, under the dialogue box (100).
  doc->sortingOrder = 50;
  auto* menu = object->AddComponent<KemuMainMenuController>();
  object->SetActive(true);
  return menu;
}

engine::VisualElement* KemuMainMenuController::Raiz() const {
  const engine::UIDocument* doc = document.get();
  return doc ? doc->rootVisualElement() : nullptr;
}

void KemuMainMenuController::OnEnable() {
  Singleton::Set(this);
  if (!document) document = gameObject().GetComponent<engine::UIDocument>();
  engine::VisualElement* raiz = Raiz();
  if (!raiz) {
    engine::Log::Error(std::string(kTag) + "Falta el documento del menu o aun no tiene elemento raiz.");
    // Without a root there is nothing to find or connect, so the menu turns itself off before any
    // hook is installed.
    SetEnabled(false);
    return;
  }
  // Has to be read before CachearElementos fills these fields. A second round of subscriptions
  // would make one click on the round button toggle twice, opening and closing the menu at once.
  const bool primeraVez = e_.overlay == nullptr && e_.fab == nullptr;
  CachearElementos(*raiz);
  if (primeraVez) ConectarBotones();
  InstalarGanchos();
  // Sets the classes and the flag to closed whatever the document started with; no block needs
  // releasing, as none is taken before AbrirMenu.
  CerrarMenu(false);
}

void KemuMainMenuController::OnDisable() {
  // A close still waiting must not hit a menu that is enabled and opened again.
  cierreTrasEmpezar_.Stop();
  LiberarBloqueo();
  abierto_ = false;
  // If a restart never reached its last line, a flag left set would make the restart button ignore
  // later presses.
  reiniciando_ = false;
  // Only the registered menu clears the shared state; if another has taken its place, that one
  // keeps its registration and hooks.
  if (Instance() == this) {
    Singleton::Release(*this);
    KemuMainMenuHooks::Reset();
  }
}

void KemuMainMenuController::CachearElementos(engine::VisualElement& raiz) {
  e_.fab = raiz.Q("menu-fab");
  e_.overlay = raiz.Q("overlay");
  e_.modalLayer = raiz.Q("modal-layer");
  e_.back = raiz.Q("btn-back");
  // The names, the Vista values and the slots of e_.vistas share one order. A new view needs all
  // three extended together.
  for (std::size_t i = 0; i < std::size(kVistas); ++i) e_.vistas[i] = raiz.Q(kVistas[i]);
}

// A name the document lacks is skipped, so a partial layout still works. The subscription outlasts
// a disable, hence the check on each click that the menu still exists and is enabled.
void KemuMainMenuController::Conectar(const char* nombre, void (KemuMainMenuController::*accion)()) {
  engine::VisualElement* raiz = Raiz();
  engine::VisualElement* boton = raiz ? raiz->Q(nombre) : nullptr;
  if (!boton) return;
  boton->clicked().Subscribe([self = engine::Ref<KemuMainMenuController>(this), accion] {
    KemuMainMenuController* live = self.get();
    if (live && live->enabled()) (live->*accion)();
  });
}

// Once: later enables keep the document's tree, and its buttons with it.
void KemuMainMenuController::ConectarBotones() {
  Conectar("menu-fab", &KemuMainMenuController::AlternarMenu);
  Conectar("btn-close", &KemuMainMenuController::CerrarYLiberar);
  Conectar("btn-ruta", &KemuMainMenuController::AbrirVistaDeRutas);
  Conectar("btn-ruta-accion", &KemuMainMenuController::OnBotonRutaPulsado);
  Conectar("btn-ruta-reiniciar", &KemuMainMenuController::OnReiniciarRutaPulsado);
  Conectar("btn-back", &KemuMainMenuController::Volver);
}

void KemuMainMenuController::InstalarGanchos() {
  KemuMainMenuHooks& hooks = KemuMainMenuHooks::Get();
  // The hooks capture a reference that can turn null, so a call after the menu is destroyed does
  // nothing.
  const engine::Ref<KemuMainMenuController> self(this);
  hooks.menuAbierto = [self]() -> const engine::Component* {
    const KemuMainMenuController* live = self.get();
    return live && live->EstaAbierto() ? live : nullptr;
  };
  hooks.cerrarMenu = [self](bool liberarBloqueo) {
    if (KemuMainMenuController* live = self.get()) live->CerrarMenu(liberarBloqueo);
  };
  hooks.abrirVistaDeRutas = [self] {
    if (KemuMainMenuController* live = self.get()) live->AbrirVistaDeRutas();
  };
  hooks.mostrarAvisoDeRuta = [self](const std::string& texto, bool abrirRutas) {
    if (KemuMainMenuController* live = self.get()) live->MostrarAvisoDeRuta(texto, abrirRutas);
  };
}

void KemuMainMenuController::AbrirMenu() {
  // On an open menu only the view changes, back to the main one; the block is not requested twice.
  if (!abierto_) {
    abierto_ = true;
    if (e_.overlay) e_.overlay->RemoveFromClassList(kCerrado);
    if (e_.fab) e_.fab->AddToClassList(kAbierto);
    MapInputGate::Block(this, false);
  }
  MostrarVista(Vista::Menu);
}

void KemuMainMenuController::CerrarMenu(bool liberarBloqueo) {
  abierto_ = false;
  if (e_.overlay) e_.overlay->AddToClassList(kCerrado);
  if (e_.modalLayer) {
    while (!e_.modalLayer->children().empty()) e_.modalLayer->RemoveChild(*e_.modalLayer->children().back());
    e_.modalLayer->AddToClassList(kOculto);
  }
  if (e_.fab) e_.fab->RemoveFromClassList(kAbierto);
  MostrarVista(Vista::Menu);
  // With false the map stays blocked after the menu has closed, until a later closing with true or
  // a disable releases it.
  if (liberarBloqueo) LiberarBloqueo();
}

// Conectar takes methods without parameters, so this and Volver fix the argument for their
// buttons.
void KemuMainMenuController::CerrarYLiberar() { CerrarMenu(true); }

void KemuMainMenuController::Volver() { MostrarVista(Vista::Menu); }

void KemuMainMenuController::LiberarBloqueo() {
  // A close can come when the menu holds no block, so the gate is asked first.
  if (MapInputGate::IsBlockedBy(this)) MapInputGate::Unblock(this);
}

void KemuMainMenuController::AlternarMenu() {
  if (abierto_) {
    CerrarMenu(true);
  } else {
    AbrirMenu();
  }
}

void KemuMainMenuController::MostrarVista(Vista vista) {
  vista_ = vista;
  // The view's number is its slot: Rutas is 1, so slot 1 loses "hidden" and the other six gain it.
  for (std::size_t i = 0; i < std::size(kVistas); ++i) Alternar(e_.vistas[i], static_cast<std::size_t>(vista) == i);
  Alternar(e_.back, vista != Vista::Menu && vista != Vista::Ambientacion);
}

void KemuMainMenuController::AbrirVistaDeRutas() {
  if (!abierto_) AbrirMenu();
  // Has to follow AbrirMenu, which ends on the main view.
  MostrarVista(Vista::Rutas);
}

// The document modals that show a notice come with the rest of the menu; the
// menu's document has no modal layer yet, so the notice only goes to the log,
// and neither the menu nor, on its close, the routes view opens.
void KemuMainMenuController::MostrarAvisoDeRuta(const std::string& texto, bool /*abrirRutasAlCerrar*/) {
  engine::Log::Warning(std::string(kTag) + texto);
}

RouteManager* KemuMainMenuController::Rutas() {
  // Looked up on first use and again whenever the kept reference has gone null.
  if (!rutas_) rutas_ = RouteManager::Instance();
  return rutas_.get();
}

void KemuMainMenuController::OnBotonRutaPulsado() {
  RouteManager* rutas = Rutas();
  if (!rutas) {
    MostrarAvisoDeRuta(Txt("rutas.no_disponible_msg", "No se encontró el sistema de rutas en esta escena."), false);
    return;
  }
  // May be null: then the guide checks fall away and a route can still be reset or started.
  RouteGuideManager* guia = RouteGuideManager::Find();
  if (guia && guia->IsCalculating()) return;
  // Tested before the guide's state, so on a completed route the button resets, even if the guide
  // is still active, and the menu stays open.
  if (rutas->IsRouteCompleted()) {
    rutas->ResetActiveRoute();
    return;
  }
  if (guia && guia->IsRouteActive()) {
    guia->StopRoute();
    rutas->NotificarGuiaDetenidaPorJugador();
    CerrarMenu(true);
    return;
  }
  rutas->StartActiveRoute();
  // Another start within the 0.7 seconds replaces the waiting close, so the time counts from the
  // latest press.
  cierreTrasEmpezar_.Stop();
  cierreTrasEmpezar_ = StartRoutine(CerrarTrasEmpezarRuta());
}

// Switching views meanwhile keeps the menu open.
engine::Routine KemuMainMenuController::CerrarTrasEmpezarRuta() {
  co_await engine::WaitSeconds{SegundosHastaCerrarTrasEmpezar};
  if (abierto_ && vista_ == Vista::Rutas) CerrarMenu(true);
}

void KemuMainMenuController::OnReiniciarRutaPulsado() {
  // Without the modal layer there is no confirmation to ask: the restart runs at once.
  if (reiniciando_ || !Rutas()) return;
  reiniciando_ = true;
  StartRoutine(ReiniciarRutaConfirmado());
}

// Two frames on, so the press settles before the route's objects go.
engine::Routine KemuMainMenuController::ReiniciarRutaConfirmado() {
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  // The manager may have gone during the wait; the flag is cleared either way.
  if (RouteManager* rutas = rutas_.get()) rutas->ResetActiveRoute();
  reiniciando_ = false;
}

void KemuMainMenuController::Alternar(engine::VisualElement* elemento, bool visible) {
  if (elemento) elemento->EnableInClassList(kOculto, !visible);
}

}  // namespace kemu
