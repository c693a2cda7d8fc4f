#include "game/scenes/kemu_paseo_de_muestra.h"

#include <cstdio>
#include <string>

#include "engine/base/log.h"
#include "engine/physics/box_collider.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "game/map/geo_anchored_building.h"
#include "game/map/rumbal_map_setup.h"
#include "game/routes/route_guide_manager.h"

namespace kemu {
namespace {

constexpr const char* kTag = "[Paseo] ";

std::string Metros(float m) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f m", m);
  return text;
}

engine::GameObject* CrearCatedral(engine::Engine& engine) {
  engine::GameObject* building = engine.CreateObject("catedral");
  engine::GameObject* model = engine.CreateObject("Modelo", &building->transform());
  model->AddComponent<engine::MeshFilter>()->sharedMesh = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
  model->AddComponent<engine::MeshRenderer>();
  model->AddComponent<engine::BoxCollider>();
  engine::GameObject* door = engine.CreateObject("Entrada", &building->transform());
  door->SetTag("Entrada");
  door->transform().SetLocalPosition({0, 0, 0.5f});  // on the front face
  auto* anchor = building->AddComponent<GeoAnchoredBuilding>();
  anchor->usarUbicacionFija = true;
  anchor->latitudFija = KemuPaseoDeMuestra::CatedralLat;
  anchor->longitudFija = KemuPaseoDeMuestra::CatedralLon;
  anchor->rumboFachadaGrados = 0;  // the side the walk arrives at faces north
  anchor->anchoRealMetros = 20;
  anchor->fondoRealMetros = 30;
  return building;
}

}  // namespace

void KemuPaseoDeMuestra::Build(engine::Engine& engine) {
  engine::GameObject* building = CrearCatedral(engine);
  engine::GameObject* guideObject = engine.CreateObject("RouteGuideManager");
  auto* guide = guideObject->AddComponent<RouteGuideManager>();
  guide->targetBuilding = building;
  auto* walk = engine.CreateObject("PaseoDeMuestra")->AddComponent<KemuPaseoDeMuestra>();
  walk->guide_ = guide;
  walk->building_ = building;
}

void KemuPaseoDeMuestra::Start() {
  if (RouteGuideManager* guide = guide_.get()) Subscribe(*guide);
}

void KemuPaseoDeMuestra::Subscribe(RouteGuideManager& guide) {
  calculated_ = guide.OnRouteCalculated.Subscribe([this] {
    if (RouteGuideManager* g = guide_.get())
      engine::Log::Info(std::string(kTag) + "Ruta " + std::string(RouteSourceText(g->LastRouteSource())) + ": " +
                        Metros(g->LastRouteDistanceMeters()) + " hasta la catedral.");
  });
  reached_ =
      guide.OnRouteReachedTarget.Subscribe([] { engine::Log::Info(std::string(kTag) + "Llegada a la catedral."); });
  error_ = guide.OnRouteError.Subscribe(
      [](const std::string& message) { engine::Log::Warning(std::string(kTag) + "Sin ruta: " + message); });
}

void KemuPaseoDeMuestra::Update() {
  RouteGuideManager* guide = guide_.get();
  if (!guide) return;
  if (!started_) {
    const auto* map = gameObject().engine().FindObjectOfType<RumbalMapSetup>();
    if (!map || !map->MapReady()) return;
    started_ = true;
    engine::Log::Info(std::string(kTag) + "Mapa listo: empieza la guia hasta la catedral.");
    guide->StartRoute();
    return;
  }
  ReportDeviation(*guide);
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
}

}  // namespace kemu
