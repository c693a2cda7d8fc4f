/*
 * Filters out touches that have stopped changing and gives the rest to the map, through input
 * hooks, and to callers of the static queries. Calcular does the work at most once per frame: it
 * updates a record per finger, forgets lifted ones and fills vivos_, which the queries read. The
 * hooks are in place only while the component is enabled.
 */
#include "game/core/kemu_touch_guard.h"

#include <algorithm>
#include <cmath>

#include "engine/mapview/map_input_hooks.h"
#include "engine/scene/engine.h"
#include "engine/scene/ref.h"
#include "engine/scene/time.h"
#include "game/core/scene_singleton.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<KemuTouchGuard>;

// Moves smaller than half a pixel are sensor noise, not a change.
constexpr float kMovimientoMinimoSq = 0.25f;

}  // namespace

KemuTouchGuard* KemuTouchGuard::instance() { return Singleton::Instance(); }

void KemuTouchGuard::Crear() {
  engine::Engine& e = engine::Engine::Current();
  if (instance() || e.FindObjectOfType<KemuTouchGuard>(true)) return;
  engine::GameObject* obj = e.CreateObject("KemuTouchGuard");
  e.DontDestroyOnLoad(obj);
  Singleton::Set(obj->AddComponent<KemuTouchGuard>());
}

void KemuTouchGuard::OnEnable() {
  Singleton::Claim(*this, SecondInstance::TakesOver);
  // The hooks capture this, so OnDisable has to clear them before the object goes away.
  engine::MapInputHooks::SetTouchCount(this, [this] { return HookTouchCount(); });
  engine::MapInputHooks::SetInputPosition(this, [this] { return HookInputPosition(); });
}

void KemuTouchGuard::OnDisable() {
  engine::MapInputHooks::ClearTouchCount(this);
  engine::MapInputHooks::ClearInputPosition(this);
  Singleton::Release(*this);
}

// Runs even when nobody asks for touches, so changes are timed in the frame they happen.
void KemuTouchGuard::Update() { Calcular(); }

const std::vector<engine::Touch>& KemuTouchGuard::vivos() {
  Calcular();
  return vivos_;
}

// A touch is dropped when it has been still too long alone, or for segundosQuieto while a newer
// finger has landed since its last change. If it last changed at 10.0 and another began at 12.0,
// then at 13.0 it has been still for 3 s and goes if that exceeds segundosQuieto. Ended touches
// pass, so their release is still seen.
bool KemuTouchGuard::EsFantasma(const engine::Touch& t, double now, double inicioMasReciente) const {
  if (!engine::IsInProgress(t.phase)) return false;
  // at() throws for an unknown finger; Calcular records all current touches before it asks.
  const Estado& e = estados.at(t.fingerId);
  const double quieto = now - e.ultimoCambio;
  return (quieto > segundosQuieto && inicioMasReciente > e.ultimoCambio) || quieto > segundosQuietoSolo;
}

void KemuTouchGuard::Calcular() {
  const std::int64_t frame = engine::Time::frameCount();
  if (frameCalculado == frame) return;
  frameCalculado = frame;
  vivos_.clear();
  const engine::Input& input = engine::Input::Current();
  if (!input.hasTouchscreen()) {
    estados.clear();
    return;
  }
  const double now = engine::Time::unscaledTime();
  // Lower than any real time, so the first touch replaces it.
  double inicioMasReciente = -1e300;
  for (const engine::Touch& t : input.touches()) {
    auto it = estados.find(t.fingerId);
    if (it == estados.end()) {
      it = estados.emplace(t.fingerId, Estado{t.position, t.phase, now, now}).first;
    } else {
      Estado& e = it->second;
      // Measured from the last accepted position, not the last frame, so slow drags add up: at 0.3
      // pixels a frame, the first step gives 0.09 and is ignored, the second 0.36 and counts.
      const engine::Vector2 d = t.position - e.pos;
      const bool movio = d.x * d.x + d.y * d.y > kMovimientoMinimoSq;
      // Turning Stationary is not a change; otherwise a finger coming to rest would restart its
      // own timer.
      const bool fase = t.phase != e.fase && t.phase != engine::TouchPhase::Stationary;
      if (movio || fase) {
        e.pos = t.position;
        e.fase = t.phase;
        e.ultimoCambio = now;
      }
    }
    inicioMasReciente = std::max(inicioMasReciente, it->second.inicio);
  }
  // Gathered first because erasing inside the loop would invalidate its iterator. A finger id used
  // again later then starts with a new record.
  borrar.clear();
  for (const auto& [id, e] : estados) {
    const auto& ts = input.touches();
    if (std::none_of(ts.begin(), ts.end(), [id = id](const engine::Touch& t) { return t.fingerId == id; }))
      borrar.push_back(id);
  }
  for (int id : borrar) estados.erase(id);
  // A second pass, since the newest start time is known only after all touches have been seen.
  for (const engine::Touch& t : input.touches())
    if (!EsFantasma(t, now, inicioMasReciente)) vivos_.push_back(t);
}

bool KemuTouchGuard::HayTouch() {
  engine::Engine* e = engine::Engine::CurrentOrNull();
  return e && engine::Input::For(*e).hasTouchscreen();
}

// Counts fingers still down, while HookTouchCount also includes touches ending in this frame.
// Without a guard it falls back to the unfiltered count.
int KemuTouchGuard::DedosReales() {
  if (KemuTouchGuard* g = instance()) {
    const auto& v = g->vivos();
    return static_cast<int>(
        std::count_if(v.begin(), v.end(), [](const engine::Touch& t) { return engine::IsInProgress(t.phase); }));
  }
  if (!HayTouch()) return 0;
  return engine::Input::Current().pressedTouchSlotCount();
}

engine::Vector2 KemuTouchGuard::DeltaPrimerDedo() {
  KemuTouchGuard* g = instance();
  if (!g) return {};
  for (const engine::Touch& t : g->vivos())
    if (engine::IsInProgress(t.phase)) return t.deltaPosition;
  return {};
}

int KemuTouchGuard::HookTouchCount() {
  const engine::Input& input = engine::Input::Current();
  if (input.hasTouchscreen()) return static_cast<int>(vivos().size());
  return input.mousePresent && input.GetMouseButton(engine::MouseButton::Left) ? 1 : 0;
}

// Tries the first live touch, then the mouse, then the last good position, so a NaN or infinite
// coordinate does not reach the map.
engine::Vector2 KemuTouchGuard::HookInputPosition() {
  const engine::Input& input = engine::Input::Current();
  if (input.hasTouchscreen() && !vivos().empty()) {
    ultimaPosicion = Sano(vivos().front().position, ultimaPosicion);
    return ultimaPosicion;
  }
  if (input.mousePresent) {
    const engine::Vector2 p = input.mousePosition();
    if (!Finito(p)) return ultimaPosicion;
    // Touch devices park the mouse at the origin when no finger is down.
    if (p == engine::Vector2{} && input.hasTouchscreen()) return ultimaPosicion;
    ultimaPosicion = p;
  }
  return ultimaPosicion;
}

bool KemuTouchGuard::Finito(engine::Vector2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

engine::Vector2 KemuTouchGuard::Sano(engine::Vector2 p, engine::Vector2 respaldo) { return Finito(p) ? p : respaldo; }

}  // namespace kemu
