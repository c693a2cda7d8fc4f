/*
 * Gathers device, memory and map figures into one text, computes where it is laid out, and counts
 * the presses that hide it. Configurar sets the shared flag and creates or destroys the component;
 * while the flag is on, Update handles presses every frame and measures about once a second. Texto
 * joins the heading set in Start to the latest figures.
 */
#include "game/core/kemu_diagnostico_pantalla.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/scene/ref.h"
#include "engine/scene/time.h"
#include "engine/ui/canvas/canvas.h"
#include "game/core/kemu_device_memory.h"
#include "game/core/scene_singleton.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<KemuDiagnosticoPantalla>;

// Held apart from the component, so the figure sources can be wired before it exists and outlast
// it.
struct DiagState {
  bool activo = false;
  KemuDiagnosticoPantalla::Fuentes fuentes;
};

DiagState& State() {
  static DiagState state;
  return state;
}

}  // namespace

bool KemuDiagnosticoPantalla::Activo() { return State().activo; }
KemuDiagnosticoPantalla* KemuDiagnosticoPantalla::Instancia() { return Singleton::Instance(); }
KemuDiagnosticoPantalla::Fuentes& KemuDiagnosticoPantalla::fuentes() { return State().fuentes; }

void KemuDiagnosticoPantalla::Configurar(bool activo) {
  auto& s = State();
  s.activo = activo;
  KemuDiagnosticoPantalla* instancia = Instancia();
  // Acts only when flag and instance disagree, so repeating a call with the same value creates or
  // destroys nothing.
  if (activo && !instancia) {
    engine::Engine& e = engine::Engine::Current();
    engine::GameObject* o = e.CreateObject(NombreObjeto);
    e.DontDestroyOnLoad(o);
    Singleton::Set(o->AddComponent<KemuDiagnosticoPantalla>());
  } else if (!activo && instancia) {
    engine::Engine::Current().Destroy(&instancia->gameObject());
    // Emptied here without relying on when OnDestroy runs, so a later Configurar(true) finds no
    // instance and makes a new one.
    Singleton::Set(nullptr);
  }
}

void KemuDiagnosticoPantalla::ResetStatics() {
  State() = DiagState{};
  Singleton::Set(nullptr);
}

void KemuDiagnosticoPantalla::Start() {
  // Read once, so StartForensics has to run before this Start; otherwise the placeholder stays in
  // the heading.
  const std::string& previo = KemuDeviceMemory::PreviousSessionSummary();
  cabecera = "CIERRE ANTERIOR: " +
             (previo.empty() ? std::string("(sin datos todavia; disponible tras el 1er cierre)") : previo);
}

void KemuDiagnosticoPantalla::Update() {
  if (!Activo()) return;
  LeerPulsaciones();
  // A press just handled may have cleared the flag; then there is nothing left to measure for.
  if (!Activo()) return;
  const double now = engine::Time::unscaledTime();
  // The due time starts at 0, so the first active Update measures at once. The next is counted
  // from the actual time: measured at 5.3 s, due again at 6.3 s.
  if (now < proximaMedida_) return;
  proximaMedida_ = now + 1.0;
  Medir();
}

// A press is a mouse-button-down or a finger's first frame. The finger that
// stands for the mouse (mouseAsTouch) is the same press, so it counts once.
void KemuDiagnosticoPantalla::LeerPulsaciones() {
  const engine::Input& input = engine::Input::For(gameObject().engine());
  if (input.GetMouseButtonDown(engine::MouseButton::Left)) Pulsar(input.mousePosition());
  for (const engine::Touch& t : input.touches())
    if (t.phase == engine::TouchPhase::Began && t.fingerId != engine::Input::kMouseFingerId) Pulsar(t.position);
}

void KemuDiagnosticoPantalla::OnDestroy() { Singleton::Release(*this); }

// Builds the text locally and moves it into vivo last, so a source that throws leaves the previous
// figures whole. Each source must hold a callable, since calling an empty std::function throws.
void KemuDiagnosticoPantalla::Medir() {
  const Fuentes& f = fuentes();
  const auto m = KemuDeviceMemory::Sample();
  std::string v = "gama=" + std::string(KemuDeviceTierName(KemuDeviceMemory::Tier())) +
                  "  RAM=" + std::to_string(KemuDeviceMemory::TotalRamMB()) +
                  "MB  limites soft/hard=" + std::to_string(KemuDeviceMemory::SoftLimitMB()) + "/" +
                  std::to_string(KemuDeviceMemory::HardLimitMB()) + "MB\n";
  if (m.valid)
    v += "PSS=" + std::to_string(m.pssMB) + "MB  libre=" + std::to_string(m.availMB) +
         "MB  umbral=" + std::to_string(m.thresholdMB) + "MB  sistemaBajo=" + (m.systemLow ? "True" : "False");
  else
    v += "PSS=(no disponible en Editor)";
  v += "\nmotor=" + std::to_string(f.motorTotalMB()) + "MB  gpu=" + std::to_string(f.gpuMB()) +
       "MB  heap=" + std::to_string(f.heapUsadoMB()) + "/" + std::to_string(f.heapReservadoMB()) +
       "MB\ntiles=" + std::to_string(f.tilesCargados()) + " a " + std::to_string(f.resolucionTilesPx()) +
       "px  presion=" + f.presion() + "\n" + f.resumenOptimizador();
  vivo = std::move(v);
}

// On a 1080x1920 screen this is x 10, y 1056, width 1060, height 460.8.
engine::Rect KemuDiagnosticoPantalla::Panel() const {
  const engine::Vector2 screen = engine::Canvas::screenSize();
  return {10.0f, 0.55f * screen.y, screen.x - 20.0f, 0.24f * screen.y};
}

engine::Rect KemuDiagnosticoPantalla::AreaTexto() const {
  const engine::Rect p = Panel();
  // The 18 is the panel's left edge of 10 plus 8 of padding, so it must follow any change to
  // Panel.
  return {18.0f, p.y + 6.0f, p.width - 16.0f, p.height - 12.0f};
}

int KemuDiagnosticoPantalla::TamanoFuente() const {
  // A height of 1920 gives 27; below 1050 the minimum of 14 applies.
  return std::max(14, static_cast<int>(std::floor(engine::Canvas::screenSize().y / 70.0f)));
}

std::string KemuDiagnosticoPantalla::Texto() const {
  return "== DIAGNOSTICO KEMU (captura esta pantalla) ==\n" + cabecera + "\n" + vivo;
}

bool KemuDiagnosticoPantalla::Pulsar(engine::Vector2 screenPoint) {
  if (!Activo()) return false;
  const engine::Rect p = Panel();
  // Flips the origin from bottom to top: on a 1920 px high screen, a press at y 500 becomes 1420,
  // inside the panel's 1056 to 1516.8.
  const float guiY = engine::Canvas::screenSize().y - screenPoint.y;
  if (screenPoint.x < p.x || screenPoint.x > p.xMax() || guiY < p.y || guiY > p.yMax()) return false;
  // Clears only the flag. The component stays, with its Update returning early, and this last
  // press still counts as a hit.
  if (++toquesParaOcultar_ >= ToquesParaOcultar) State().activo = false;
  return true;
}

}  // namespace kemu
