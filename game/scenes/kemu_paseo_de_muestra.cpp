#include "game/scenes/kemu_paseo_de_muestra.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "game/accounts/kemu_progreso_sync.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/map/rumbal_map_setup.h"
#include "game/routes/route_catalog.h"
#include "game/routes/route_guide_manager.h"

namespace kemu {
namespace {

constexpr const char* kTag = "[Paseo] ";

std::string Metros(float m) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f m", m);
  return text;
}

}  // namespace

void KemuPaseoDeMuestra::Build(engine::Engine& engine) {
  const RouteCatalog catalog = RouteCatalog::Load({RutaDeMuestra});
  if (!catalog.ok()) {
    engine::Log::Error(std::string(kTag) + "Sin ruta de muestra: " + catalog.error);
    return;
  }
  auto* walk = engine.CreateObject("PaseoDeMuestra")->AddComponent<KemuPaseoDeMuestra>();
  walk->ruta_ = catalog.routes.front();
  walk->dialogos_ = CrearCuadroDeDialogo(engine);
  engine::Transform& raiz = engine.CreateObject(RaizDeEdificios)->transform();
  for (const BuildingDefinitionRef& definicion : walk->ruta_->buildings) {
    engine::GameObject* edificio = definicion ? CrearEdificio(engine, raiz, definicion, *walk) : nullptr;
    walk->edificios_.emplace_back(edificio ? edificio->GetComponent<RouteBuildingInstance>() : nullptr);
  }
  auto* guide = engine.CreateObject("RouteGuideManager")->AddComponent<RouteGuideManager>();
  // The legs are baked from door to door: show them rather than the network's
  // own search, which would find much the same streets.
  guide->settings.strategy.useBakedStreetNetwork = false;
  // The walk goes up to each door; the host waits beside it, a few metres
  // off, where the guide's destination is.
  guide->settings.arrivalDistanceMeters = ArriboMetros;
  walk->guide_ = guide;
  walk->tramo_ = walk->SiguienteEdificio(walk->SiguienteEdificio(-1));  // the walk starts at the first building
  if (RouteBuildingInstance* first = walk->tramo_ >= 0 ? walk->edificios_[walk->tramo_].get() : nullptr)
    guide->targetBuilding = &first->gameObject();
}

int KemuPaseoDeMuestra::SiguienteEdificio(int slot) const {
  for (int i = slot + 1; i < static_cast<int>(edificios_.size()); ++i)
    if (edificios_[i]) return i;
  return -1;
}

std::string KemuPaseoDeMuestra::NombreDe(int slot) const {
  const RouteBuildingInstance* b = slot >= 0 && slot < static_cast<int>(edificios_.size()) ? edificios_[slot].get()
                                                                                          : nullptr;
  return b && b->Definition ? b->Definition->LocalizedName() : std::string();
}

void KemuPaseoDeMuestra::Start() {
  if (RouteGuideManager* guide = guide_.get()) Subscribe(*guide);
  if (DialogueManager* dialogos = dialogos_.get())
    lineaCompleta_ = dialogos->OnLineCompleted.Subscribe([this](int, const DialogueLine&) { InformarCuadro(); });
}

void KemuPaseoDeMuestra::Subscribe(RouteGuideManager& guide) {
  calculated_ = guide.OnRouteCalculated.Subscribe([this] {
    if (RouteGuideManager* g = guide_.get())
      engine::Log::Info(std::string(kTag) + "Ruta " + std::string(RouteSourceText(g->LastRouteSource())) + ": " +
                        Metros(g->LastRouteDistanceMeters()) + " hasta " + NombreDe(tramo_) + ".");
  });
  reached_ = guide.OnRouteReachedTarget.Subscribe([this] {
    engine::Log::Info(std::string(kTag) + "Llegada a " + NombreDe(tramo_) + ".");
    AnotarVisita();
    siguientePendiente_ = true;  // the guide is told in the next frame, outside its own event
  });
  error_ = guide.OnRouteError.Subscribe(
      [](const std::string& message) { engine::Log::Warning(std::string(kTag) + "Sin ruta: " + message); });
}

void KemuPaseoDeMuestra::Update() {
  RouteGuideManager* guide = guide_.get();
  if (!guide) return;
  if (!started_) {
    const auto* map = gameObject().engine().FindObjectOfType<RumbalMapSetup>();
    if (map && map->MapReady()) EmpezarPaseo(*guide);
    return;
  }
  if (siguientePendiente_) SiguienteTramo(*guide);
  ReportDeviation(*guide);
}

void KemuPaseoDeMuestra::EmpezarPaseo(RouteGuideManager& guide) {
  started_ = true;
  InformarEdificios();
  if (tramo_ < 0) return;
  engine::Log::Info(std::string(kTag) + "Mapa listo: empieza la guia hasta " + NombreDe(tramo_) + ".");
  HablarAnfitrionDeSalida();
  inicioTramo_ = engine::Time::realtimeSinceStartup();
  guide.StartRoute();
}

void KemuPaseoDeMuestra::SiguienteTramo(RouteGuideManager& guide) {
  siguientePendiente_ = false;
  tramo_ = SiguienteEdificio(tramo_);
  RouteBuildingInstance* next = tramo_ >= 0 ? edificios_[tramo_].get() : nullptr;
  if (!next) {
    tramo_ = -1;
    engine::Log::Info(std::string(kTag) + "Fin de la ruta " + ruta_->LocalizedName() + ".");
    return;
  }
  guide.SetTarget(&next->transform());
  inicioTramo_ = engine::Time::realtimeSinceStartup();
  guide.StartRoute();
}

void KemuPaseoDeMuestra::AnotarVisita() {
  const RouteBuildingInstance* edificio = tramo_ >= 0 ? edificios_[tramo_].get() : nullptr;
  if (!edificio || !edificio->Definition) return;
  const double segundos = engine::Time::realtimeSinceStartup() - inicioTramo_;
  engine::Log::Info(std::string(kTag) + "Visita a " + NombreDe(tramo_) + ": " + std::to_string(PuntosPorVisita) +
                    " puntos.");
  // Rounded half to even, as every objective's seconds are.
  KemuProgresoSync::GuardarPuntajeMinijuego(edificio->Definition, PuntosPorVisita,
                                            static_cast<std::int32_t>(std::nearbyint(segundos)));
}

// Logs each off-route spell once, when the player leaves the drawn route and
// when they are back on it.
void KemuPaseoDeMuestra::ReportDeviation(RouteGuideManager& guide) {
  const bool off = guide.IsRouteActive() && guide.lastDeviationMeters() > guide.settings.rerouteDeviationMeters;
  if (off == offRoute_) return;
  offRoute_ = off;
  engine::Log::Info(std::string(kTag) + (off ? "Fuera de la ruta (" + Metros(guide.lastDeviationMeters()) + ")."
                                             : std::string("De nuevo en la ruta.")));
}

void KemuPaseoDeMuestra::OnDestroy() {
  if (RouteGuideManager* guide = guide_.get()) {
    guide->OnRouteCalculated.Unsubscribe(calculated_);
    guide->OnRouteReachedTarget.Unsubscribe(reached_);
    guide->OnRouteError.Unsubscribe(error_);
  }
  if (DialogueManager* dialogos = dialogos_.get()) dialogos->OnLineCompleted.Unsubscribe(lineaCompleta_);
}

}  // namespace kemu
