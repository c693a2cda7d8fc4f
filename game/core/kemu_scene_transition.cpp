/*
 * Runs scene changes behind a full-screen overlay on one persistent object. The static calls
 * create that object, set state or start the Transicion routine; a request made while it runs goes
 * into a one-name slot that the routine empties between loads and again at its end. Update works
 * beside it, reading the overlay's alpha to drive the card and to lift a cover left with no
 * transition or hold. Both share the hold and card flags, and a new transition stops a forced
 * release so the two do not fade the overlay at once.
 */
#include "game/core/kemu_scene_transition.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "engine/ui/canvas/canvas_group.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "game/core/kemu_frame_estable.h"
#include "game/core/kemu_fundido.h"
#include "game/core/scene_singleton.h"
#include "game/core/ui_strings.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<KemuSceneTransition>;

constexpr float kOpaco = 0.9f;
constexpr float kInvisible = 0.01f;
constexpr float kMarcaSubePorSec = 3.5f;
constexpr float kMarcaBajaPorSec = 4.0f;
constexpr float kBarraRecorrido = 520.0f;  // track 800 - segment 280
constexpr float kBarraVelocidad = 0.9f;

// An empty line beats a bare key on the card.
std::string TextoDeCarga(const char* key) {
  std::string text = UIStrings::Get(key);
  return (text.empty() || text == "[" + std::string(key) + "]") ? std::string() : text;
}

}  // namespace

void KemuSceneTransition::Inicializar() {
  // CargarEscena and Retener come through here too, so without this test each request would build
  // another overlay.
  if (Instancia()) return;
  engine::Engine& e = engine::Engine::Current();
  engine::GameObject* obj = e.CreateObject(NombreObjeto);
  e.DontDestroyOnLoad(obj);
  auto* t = obj->AddComponent<KemuSceneTransition>();
  Singleton::Set(t);
  t->ConstruirOverlay();
}

KemuSceneTransition* KemuSceneTransition::Instancia() { return Singleton::Instance(); }

void KemuSceneTransition::ResetStatics() { Singleton::Set(nullptr); }

void KemuSceneTransition::CargarEscena(const std::string& nombreEscena, bool marca) {
  Inicializar();
  KemuSceneTransition* t = Instancia();
  if (!t || nombreEscena.empty()) return;
  if (!t->TransicionViva()) {
    t->Comenzar(nombreEscena, marca);
    return;
  }
  // Only one name waits: if A and then B are requested before the slot is emptied, just B loads,
  // but a card asked for by either is kept.
  t->_pendiente = nombreEscena;
  t->_marcaPendiente = t->_marcaPendiente || marca;
}

void KemuSceneTransition::Retener() {
  Inicializar();
  if (KemuSceneTransition* t = Instancia()) {
    t->_retener = true;
    t->_retenerHasta = engine::Time::unscaledTime() + MaxRetener;
  }
}

void KemuSceneTransition::Liberar() {
  if (KemuSceneTransition* t = Instancia()) t->_retener = false;
}

float KemuSceneTransition::opacidad() const { return _grupo ? _grupo->alpha : 0.0f; }
float KemuSceneTransition::opacidadMarca() const { return _marcaGrupo ? _marcaGrupo->alpha : 0.0f; }

const std::string& KemuSceneTransition::subtitulo() const {
  static const std::string kEmpty;
  return _subtitulo ? _subtitulo->text : kEmpty;
}

const std::string& KemuSceneTransition::lema() const {
  static const std::string kEmpty;
  return _lema ? _lema->text : kEmpty;
}

// A routine that died (its object deactivated, an exception) leaves
// _transicionEnCurso set with nothing behind it; every later request would
// then queue forever behind a dead transition and the screen stay covered.
bool KemuSceneTransition::TransicionViva() {
  if (_transicionEnCurso && !_rutina.IsRunning()) {
    engine::Log::Warning("[KemuSceneTransition] La transicion anterior se interrumpio; se empieza de nuevo.");
    _transicionEnCurso = false;
    _marcaActiva = false;
  }
  return _transicionEnCurso;
}

void KemuSceneTransition::Comenzar(const std::string& nombreEscena, bool marca) {
  _rutina = StartRoutine(Transicion(nombreEscena, marca));
}

// The name is taken by value because the routine outlives the caller's string.
engine::Routine KemuSceneTransition::Transicion(std::string nombreEscena, bool marca) {
  _pendiente.clear();
  _transicionEnCurso = true;
  _marcaActiva = marca || _marcaPendiente;
  _marcaPendiente = false;
  // The transition owns the overlay from here: a forced release still fading
  // would fight the covering fade frame by frame.
  _rutinaLiberar.Stop();
  // A stopped LiberarForzado never reaches its last line, so its flag is cleared here; left set,
  // it would block later forced releases.
  _liberando = false;
  co_await Fundido(1.0f, DuracionSalida);

  co_await Cargar(nombreEscena, true);
  co_await Sostener();
  int cadena = 0;
  while (!_pendiente.empty() && cadena < MaxCadena) {
    ++cadena;
    // The slot is emptied before the load, so a name that arrives during it is seen by the next
    // pass.
    const std::string siguiente = std::exchange(_pendiente, std::string());
    _marcaActiva = _marcaActiva || _marcaPendiente;
    _marcaPendiente = false;
    co_await Cargar(siguiente, false);
    co_await Sostener();
  }

  co_await KemuFrameEstable::Esperar();
  co_await Fundido(0.0f, DuracionEntrada);

  _transicionEnCurso = false;
  _marcaActiva = false;
  if (!_pendiente.empty()) {
    const std::string siguiente = std::exchange(_pendiente, std::string());
    Comenzar(siguiente, _marcaPendiente);
  }
}

engine::Routine KemuSceneTransition::Cargar(std::string nombreEscena, bool avisar) {
  auto op = engine::Engine::Current().scenes().LoadSceneAsync(nombreEscena, engine::LoadSceneMode::Single);
  // With no operation the routine just ends, and the transition goes on to uncover whatever scene
  // is there.
  if (!op) {
    if (avisar) engine::Log::Warning("KemuSceneTransition: no se pudo cargar la escena '" + nombreEscena + "'.");
    co_return;
  }
  co_await engine::NextFrame{};
  while (!op->isDone()) co_await engine::NextFrame{};
}

// The hold ends with Liberar, with a pending request, or at its deadline.
engine::Routine KemuSceneTransition::Sostener() {
  while (_retener && _pendiente.empty() && engine::Time::unscaledTime() < _retenerHasta) co_await engine::NextFrame{};
  // Cleared on every exit, so a hold cut short by a pending request does not carry over to the
  // chained scene.
  _retener = false;
}

// This overlay is interactable only while it fades; the shared fade leaves
// that flag to its owner.
engine::Routine KemuSceneTransition::Fundido(float destino, float duracion) {
  if (auto* g = _grupo.get()) g->interactable = true;
  co_await KemuFundido::Grupo(_grupo, destino, duracion);
  if (auto* g = _grupo.get(); g && destino <= 0) g->interactable = false;
}

engine::Routine KemuSceneTransition::LiberarForzado() {
  co_await Fundido(0.0f, DuracionEntrada);
  _liberando = false;
}

// Counting starts above 0.9 alpha and resets only at 0.01 or less, so a dip to 0.5 does not
// restart it. Opaque since 10.0 s, it returns 1.5 at 11.5 s.
float KemuSceneTransition::CoveredSeconds(double now) {
  const float a = _grupo->alpha;
  if (a > kOpaco && _opacoDesde < 0) _opacoDesde = now;
  if (a <= kInvisible) _opacoDesde = -1;
  return _opacoDesde >= 0 ? static_cast<float>(now - _opacoDesde) : 0.0f;
}

void KemuSceneTransition::Update() {
  if (!_grupo) return;
  const double now = engine::Time::unscaledTime();
  if (_retener && now > _retenerHasta) _retener = false;
  const float cubierto = CoveredSeconds(now);
  // TransicionViva is asked every frame, so a dead transition is noticed here without a new
  // request. _liberando keeps a second release from starting while the first is still above 0.9.
  if (!TransicionViva() && !_retener && cubierto > SegundosLiberacionForzada && _grupo->alpha > kOpaco && !_liberando) {
    _liberando = true;
    _rutinaLiberar = StartRoutine(LiberarForzado());
  }
  MoverMarca(now, cubierto);
}

void KemuSceneTransition::MoverMarca(double now, float coveredSec) {
  if (!_marcaGrupo) return;
  const bool visible = _grupo->alpha > kInvisible;
  const bool mostrar = visible && (_marcaActiva || coveredSec > SegundosAntesDeMarca || _retener);
  // At the cap of 1/30 s the card gains 3.5 / 30, about 0.117, per frame, so a hitch cannot make
  // it pop in.
  const float paso = std::min(static_cast<float>(engine::Time::unscaledDeltaTime()), KemuFrameEstable::MaxDtSec);
  _marcaGrupo->alpha = engine::MoveTowards(_marcaGrupo->alpha, mostrar ? 1.0f : 0.0f,
                                           paso * (mostrar ? kMarcaSubePorSec : kMarcaBajaPorSec));
  if (_marcaGrupo->alpha <= kInvisible) return;
  LlenarTextos();
  if (_barraMovil) {
    // At 0.9 per second the bar takes about 1.1 s each way; p = 0.5 puts it at 260 of 520.
    const float p = engine::PingPong(kBarraVelocidad * static_cast<float>(now), 1.0f);
    _barraMovil->anchoredPosition = {kBarraRecorrido * engine::SmoothStep01(p), 0.0f};
  }
}

void KemuSceneTransition::LlenarTextos() {
  // Filled once, when the card first becomes visible; later frames return here instead of looking
  // the texts up again.
  if (_subtituloListo || !_subtitulo) return;
  _subtitulo->text = TextoDeCarga("carga.subtitulo");
  if (_lema) _lema->text = TextoDeCarga("carga.lema");
  _subtituloListo = true;
}

}  // namespace kemu
