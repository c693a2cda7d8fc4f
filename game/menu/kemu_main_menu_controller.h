#pragma once
// The in-map menu of the map scene: a round button at the bottom edge that
// opens a dimmed overlay with a card showing one view. So far it holds what
// the route code and the first-run tour use: the main view with its routes
// entry, the routes view with the start and restart buttons, the back chip,
// route notices and the static `Instance` other code reaches it by. While
// open it holds a block on map input under its own key, without hiding the
// HUD.
//
// It drives the document on its own object (KeMuUI/Menu/menu): it finds the
// elements by name and changes their style classes. "hidden" marks a view
// that is not shown, "cerrado" the overlay of a closed menu, "abierto" the
// button of an open one. The document has no "modal-layer" yet, so a notice
// only goes to the log.

#include <cstdint>
#include <string>

#include "engine/base/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"

namespace engine {
class Engine;
class UIDocument;
class VisualElement;
}  // namespace engine

namespace kemu {

class RouteManager;

class KemuMainMenuController : public engine::Component {
 public:
  enum class Vista : std::int32_t { Menu, Rutas, Perfil, Recompensas, Opciones, Ambientacion, Legal };

  static constexpr const char* Documento = "KeMuUI/Menu/menu";
  static constexpr const char* Estilo = "KeMuUI/Menu/menu_estilo";
  static constexpr const char* NombreObjeto = "KemuMainMenu";
  // Game seconds between starting a route and closing the menu, so the player
  // sees the button change first.
  static constexpr double SegundosHastaCerrarTrasEmpezar = 0.7;

  // The enabled menu, or null.
  static KemuMainMenuController* Instance();
  // Adds the menu (its object, document and this component) to the scene being built.
  static KemuMainMenuController* Build(engine::Engine& engine);

  // None: the document on this object.
  engine::Ref<engine::UIDocument> document;

  bool EstaAbierto() const { return abierto_; }
  Vista vista() const { return vista_; }
  // The document's root element; null without one.
  engine::VisualElement* Raiz() const;

  void AbrirMenu();
  // Closes at once and returns to the main view; with liberarBloqueo it also
  // releases the menu's block at the map input gate.
  void CerrarMenu(bool liberarBloqueo);
  void AlternarMenu();
  void MostrarVista(Vista vista);
  void AbrirVistaDeRutas();
  void MostrarAvisoDeRuta(const std::string& texto, bool abrirRutasAlCerrar);

  // The routes view's main button and its restart button.
  void OnBotonRutaPulsado();
  void OnReiniciarRutaPulsado();

  // visible: removes "hidden"; otherwise adds it; nothing for a missing element.
  static void Alternar(engine::VisualElement* elemento, bool visible);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Elementos {
    engine::VisualElement* fab = nullptr;
    engine::VisualElement* overlay = nullptr;
    engine::VisualElement* modalLayer = nullptr;
    engine::VisualElement* back = nullptr;
    engine::VisualElement* vistas[7] = {};
  };
  void CachearElementos(engine::VisualElement& raiz);
  void ConectarBotones();
  void Conectar(const char* nombre, void (KemuMainMenuController::*accion)());
  void InstalarGanchos();
  void LiberarBloqueo();
  void CerrarYLiberar();
  void Volver();
  RouteManager* Rutas();
  engine::Routine CerrarTrasEmpezarRuta();
  engine::Routine ReiniciarRutaConfirmado();

  Elementos e_;
  Vista vista_ = Vista::Menu;
  bool abierto_ = false;
  bool reiniciando_ = false;
  engine::Ref<RouteManager> rutas_;
  engine::RoutineHandle cierreTrasEmpezar_;
};

}  // namespace kemu
