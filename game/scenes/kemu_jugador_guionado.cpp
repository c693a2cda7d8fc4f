#include "game/scenes/kemu_jugador_guionado.h"

#include <cstdio>
#include <string>

#include "engine/base/log.h"
#include "engine/device/device_info.h"
#include "engine/input/input.h"
#include "engine/location/location_replay_source.h"
#include "engine/location/location_service.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/ui/document/visual_element.h"
#include "game/accounts/kemu_progreso_sync.h"
#include "game/dialogue/nubaro_onboarding_controller.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/map/rumbal_map_setup.h"
#include "game/routes/minijuego_abierto.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_host_character.h"
#include "game/routes/route_manager.h"

namespace kemu {
namespace {

constexpr const char* kTag = "[Jugador] ";

std::string NombreDe(const RouteBuildingInstance& b) {
  return b.Definition ? b.Definition->LocalizedName() : b.gameObject().name();
}

bool EnPantalla(const engine::Camera& cam, const engine::DeviceInfo& device, engine::Vector3 world,
               engine::Vector2& out) {
  const engine::Vector3 p = cam.WorldToScreenPoint(world);
  if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > static_cast<float>(device.screenWidth()) ||
      p.y > static_cast<float>(device.screenHeight()))
    return false;
  out = {p.x, p.y};
  return true;
}

// Where to touch the building on the screen: its host, who stands by the
// door and whose tap is the building's, else the centre of the building's
// tap collider; none when neither is on the screen.
bool PuntoEnPantalla(const RouteBuildingInstance& b, engine::Vector2& out) {
  const engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  const engine::DeviceInfo& device = b.gameObject().engine().device();
  const auto* host = b.gameObject().GetComponentInChildren<RouteHostCharacter>(false);
  if (const engine::BoxCollider* tap = host ? host->tapCollider() : nullptr;
      tap && EnPantalla(*cam, device, tap->bounds().center, out))
    return true;
  const auto* collider = b.gameObject().GetComponent<engine::Collider>();
  return collider && EnPantalla(*cam, device, collider->bounds().center, out);
}

}  // namespace

void KemuJugadorGuionado::Build(engine::Engine& engine) {
  engine.CreateObject("JugadorGuionado")->AddComponent<KemuJugadorGuionado>();
}

void KemuJugadorGuionado::Start() {
  rutas_ = RouteManager::Instance();
  guide_ = RouteGuideManager::Find();
  if (RouteGuideManager* guide = guide_.get())
    llegada_ = guide->OnRouteReachedTarget.Subscribe([this] {
      if (const RouteManager* rutas = rutas_.get()) llegadaA_ = rutas->CurrentBuildingIndex();
    });
}

void KemuJugadorGuionado::Update() {
  if (soltarPendiente_) {
    soltarPendiente_ = false;
    engine::Input::For(gameObject().engine()).InjectMouseButton(engine::MouseButton::Left, false);
  }
  RouteManager* rutas = rutas_.get();
  if (!rutas) return;
  DialogueManager* dialogos = DialogueManager::Instance();
  const bool escuchando = dialogos && dialogos->IsDialogueActive();
  QuedarseQuieto(escuchando);
  if (escuchando) {
    LeerDialogo(*dialogos);
    return;
  }
  ultimoAvance_ = engine::Time::realtimeSinceStartup();
  if (SeguirElRecorridoInicial()) return;
  if (!rutaPedida_) return PulsarIniciarRuta(*rutas);
  TocarEdificioSiToca(*rutas);
  SalirSiTermino(*rutas);
}

// The menu's route button, once the map is ready; a guide resumed from an
// earlier run is already on its way.
void KemuJugadorGuionado::PulsarIniciarRuta(RouteManager& rutas) {
  const auto* mapa = gameObject().engine().FindObjectOfType<RumbalMapSetup>();
  if (!mapa || !mapa->MapReady()) return;
  rutaPedida_ = true;
  if (rutas.HasActiveRoute()) return;
  engine::Log::Info(std::string(kTag) + "Pulsa el boton de la ruta en el menu.");
  rutas.StartActiveRoute();
}

// A first-time player is taught to start the route from the menu: the
// scripted one presses whatever blinks, a moment after it began to.
bool KemuJugadorGuionado::SeguirElRecorridoInicial() {
  const NubaroOnboardingController* tour = NubaroOnboardingController::Instance();
  if (!tour || !tour->EsperaLaRuta()) return false;
  rutaPedida_ = true;  // the tour's route button starts it
  engine::VisualElement* objetivo = tour->ObjetivoParpadeo();
  if (objetivo != objetivoVisto_) {
    objetivoVisto_ = objetivo;
    objetivoDesde_ = engine::Time::realtimeSinceStartup();
  }
  if (!objetivo || engine::Time::realtimeSinceStartup() - objetivoDesde_ < segundosDeLectura) return true;
  engine::Log::Info(std::string(kTag) + "Pulsa '" + objetivo->name() + "' en el menu.");
  objetivoVisto_ = nullptr;
  objetivo->clicked().Invoke();
  return true;
}

void KemuJugadorGuionado::TocarEdificioSiToca(RouteManager& rutas) {
  RouteBuildingInstance* actual = rutas.CurrentBuildingInstance();
  if (!actual || actual->IsVisited || rutas.IsRouteCompleted() || rutas.pendingVisitInstance()) return;
  // The open minigame plays itself; the map is not on the screen.
  if (MinijuegoAbierto::Ahora()) return;
  if (llegadaA_ != rutas.CurrentBuildingIndex()) return;
  const double ahora = engine::Time::realtimeSinceStartup();
  if (ahora - ultimoToque_ < segundosEntreToques) return;
  engine::Vector2 punto;
  if (!PuntoEnPantalla(*actual, punto)) return;
  ultimoToque_ = ahora;
  ++toques_;
  char donde[48];
  std::snprintf(donde, sizeof donde, "(%.0f, %.0f)", punto.x, punto.y);
  engine::Log::Info(std::string(kTag) + "Toca " + NombreDe(*actual) + " en la pantalla " + donde + ".");
  Tocar(punto);
}

void KemuJugadorGuionado::Tocar(engine::Vector2 pantalla) {
  engine::Input& input = engine::Input::For(gameObject().engine());
  input.InjectMouseMove(pantalla);
  input.InjectMouseButton(engine::MouseButton::Left, true);
  soltarPendiente_ = true;
}

// Someone talking to the player holds the recorded walk where it is, as a
// child stops to listen: a host's voice lasts its real length while the
// walk may run many times faster, and would otherwise leave the door behind.
void KemuJugadorGuionado::QuedarseQuieto(bool quieto) {
  engine::LocationService* gps = engine::LocationService::Of(gameObject().engine());
  auto* paseo = gps ? dynamic_cast<engine::ReplayLocationSource*>(&gps->source()) : nullptr;
  if (paseo) paseo->Hold(quieto, engine::Time::unscaledTime());
}

// A tap on the dialogue box completes a line being typed, and shows the next
// one once it is typed.
void KemuJugadorGuionado::LeerDialogo(DialogueManager& dialogos) {
  const double ahora = engine::Time::realtimeSinceStartup();
  if (ahora - ultimoAvance_ < segundosDeLectura) return;
  ultimoAvance_ = ahora;
  dialogos.Advance();
}

void KemuJugadorGuionado::SalirSiTermino(const RouteManager& rutas) {
  const double ahora = engine::Time::realtimeSinceStartup();
  // Asked only once the route is done: asking makes the sync service.
  const KemuProgresoSync* sync = rutas.IsRouteCompleted() ? KemuProgresoSync::Instancia() : nullptr;
  if (!sync || sync->sincronizando()) {
    completaDesde_ = -1;
    return;
  }
  if (completaDesde_ < 0) completaDesde_ = ahora;
  if (ahora - completaDesde_ < segundosAntesDeSalir) return;
  engine::Log::Info(std::string(kTag) + "Ruta completa y puntajes enviados: fin del paseo.");
  gameObject().engine().Quit();
}

void KemuJugadorGuionado::OnDestroy() {
  if (RouteGuideManager* guide = guide_.get()) guide->OnRouteReachedTarget.Unsubscribe(llegada_);
}

}  // namespace kemu
