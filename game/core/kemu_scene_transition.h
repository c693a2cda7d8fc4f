#pragma once
// The one way to change main scene: a cream fade covers the screen, the new
// scene loads (single mode), an optional hold keeps it covered while the new
// scene decides where to go, up to 4 scenes requested meanwhile load in a
// chain, smooth frames are awaited, and a fade uncovers the result. A branded
// loading card shows over the covered screen when asked for, while held, or
// once covering lasts 0.6 s.
//
// States of the transition routine:
//   idle -> covering -> loading -> holding -> chained loading (0..4) ->
//   smooth-frame wait -> uncovering -> idle (or a new transition for a name
//   still pending).
// The per-frame upkeep ends holds after 12 s, moves the card and uncovers a
// screen left covered for 1.5 s with no transition and no hold.

#include <memory>
#include <string>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"

namespace engine {
class CanvasGroup;
class GameObject;
class RectTransform;
class Text;
enum class FontStyle;
enum class TextAnchor;
}  // namespace engine

namespace kemu {

class KemuSceneTransition : public engine::Component {
 public:
  static constexpr float DuracionSalida = 0.2f;        // covering fade, s
  static constexpr float DuracionEntrada = 0.28f;      // uncovering fade and forced release, s
  static constexpr float SegundosAntesDeMarca = 0.6f;  // covered this long, the card shows unasked
  static constexpr float MaxRetener = 12.0f;           // longest hold, s
  static constexpr float SegundosLiberacionForzada = 1.5f;
  static constexpr int MaxCadena = 4;  // chained loads after the first
  static constexpr const char* NombreObjeto = "KemuSceneTransition";

  static constexpr engine::Color ColorFundido{0.98f, 0.965f, 0.945f, 1.0f};
  static constexpr engine::Color FondoArriba{0.031f, 0.086f, 0.086f, 1.0f};
  static constexpr engine::Color FondoAbajo{0.055f, 0.145f, 0.14f, 1.0f};

  // Changes main scene; `marca` asks for the loading card from the start. A
  // request during a transition becomes the pending one (the later name wins).
  static void CargarEscena(const std::string& nombreEscena, bool marca);
  // Keeps the overlay covered after the coming load, for at most 12 s.
  static void Retener();
  static void Liberar();
  // Start hook: creates the persistent overlay object once.
  static void Inicializar();

  // Read-outs for tests and diagnostics.
  static KemuSceneTransition* Instancia();
  float opacidad() const;
  float opacidadMarca() const;
  bool transicionEnCurso() const { return _transicionEnCurso; }
  bool retenido() const { return _retener; }
  bool liberando() const { return _liberando; }
  const std::string& pendiente() const { return _pendiente; }
  const std::string& subtitulo() const;
  const std::string& lema() const;

  static void ResetStatics();

 protected:
  void Update() override;

 private:
  void ConstruirOverlay();
  void ConstruirMarca(engine::GameObject& padre);
  engine::Text* NuevoTexto(engine::GameObject& padre, const std::string& nombre, const std::string& contenido, int tam,
                           engine::FontStyle estilo, engine::Color color, engine::Vector2 anchorMin,
                           engine::Vector2 anchorMax, engine::TextAnchor alineacion);
  static void Llenar(engine::RectTransform& rt);

  void Comenzar(const std::string& nombreEscena, bool marca);
  bool TransicionViva();
  engine::Routine Transicion(std::string nombreEscena, bool marca);
  engine::Routine Cargar(std::string nombreEscena, bool avisar);
  engine::Routine Sostener();
  engine::Routine Fundido(float destino, float duracion);
  engine::Routine LiberarForzado();

  float CoveredSeconds(double now);
  void MoverMarca(double now, float coveredSec);
  void LlenarTextos();

  engine::Ref<engine::CanvasGroup> _grupo;
  engine::Ref<engine::CanvasGroup> _marcaGrupo;
  engine::Ref<engine::RectTransform> _barraMovil;
  engine::Ref<engine::Text> _subtitulo;
  engine::Ref<engine::Text> _lema;
  bool _subtituloListo = false;
  bool _transicionEnCurso = false;
  bool _marcaActiva = false;
  bool _marcaPendiente = false;
  bool _retener = false;
  double _retenerHasta = 0;  // unscaled s
  bool _liberando = false;
  double _opacoDesde = -1;  // unscaled s; -1 while not opaque
  std::string _pendiente;
  engine::RoutineHandle _rutina;         // the running Transicion
  engine::RoutineHandle _rutinaLiberar;  // the running LiberarForzado
};

}  // namespace kemu
