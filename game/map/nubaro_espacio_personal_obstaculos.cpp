// What stands in the guide's way: the measured guide, the characters around it
// as circles, buildings and billboards as boxes, and the free test on them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/base/matrix.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform_space.h"
#include "game/dialogue/character_animation_dialogue_connector.h"
#include "game/dialogue/cuerpos_visibles.h"
#include "game/dialogue/encuadre_dialogo.h"
#include "game/map/geo_anchored_building.h"
#include "game/map/geo_billboard_instance.h"
#include "game/map/nubaro_espacio_personal.h"
#include "game/routes/route_host_character.h"

namespace kemu {

using engine::Bounds;
using engine::Vector3;

namespace {

constexpr float kAlcanceEnRadios = 20;      // obstacles farther than this many guide radii are ignored
constexpr float kFraccionRadioCaja = 0.85f;  // a box's corners are rarely part of the figure
constexpr float kAltoMinimoEnAltos = 0.3f;   // flatter than this share of the guide: a decal

// The kinds a sweep looks for, known by each component's dynamic type. A
// city has thousands of components and a failed dynamic_cast walks the type
// tree; each type is cast once per sweep and looked up afterwards.
class Tipos {
 public:
  enum Tipo : std::uint8_t { kOtro, kCuerpo, kAnfitrion, kHablante, kEdificio, kEspectacular };

  Tipo De(const engine::Component& c) {
    const std::type_info* t = &typeid(c);
    for (const auto& [visto, tipo] : vistos_)
      if (visto == t) return tipo;
    const Tipo tipo = Clasificar(c);
    vistos_.emplace_back(t, tipo);
    return tipo;
  }

 private:
  static Tipo Clasificar(const engine::Component& c) {
    if (const auto* r = dynamic_cast<const engine::Renderer*>(&c)) return CuerposVisibles::EsCuerpo(*r) ? kCuerpo : kOtro;
    if (dynamic_cast<const RouteHostCharacter*>(&c) != nullptr) return kAnfitrion;
    if (dynamic_cast<const CharacterAnimationDialogueConnector*>(&c) != nullptr) return kHablante;
    if (dynamic_cast<const GeoAnchoredBuilding*>(&c) != nullptr) return kEdificio;
    if (dynamic_cast<const GeoBillboardInstance*>(&c) != nullptr) return kEspectacular;
    return kOtro;
  }

  std::vector<std::pair<const std::type_info*, Tipo>> vistos_;
};

float RadioHorizontal(const Bounds& b) {
  const Vector3 s = b.size();
  return kFraccionRadioCaja * std::max(s.x, s.z) / 2;
}

float DistanciaPlana(Vector3 a, Vector3 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z)); }

// Horizontal distance from `p` to the box's ground rectangle, 0 inside it.
float DistanciaARectangulo(Vector3 p, const Bounds& b) {
  const float dx = std::max({b.min().x - p.x, 0.0f, p.x - b.max().x});
  const float dz = std::max({b.min().z - p.z, 0.0f, p.z - b.max().z});
  return std::sqrt(dx * dx + dz * dz);
}

// The world box of `local` carried by the affine `m`: the same box as around
// its eight carried corners, for one product instead of eight.
Bounds CajaMundo(const engine::Matrix4x4& m, const Bounds& local) {
  const Vector3 c = m.MultiplyPoint3x4(local.center);
  const Vector3 e = local.extents;
  auto eje = [&](int i) { return std::fabs(m.m(i, 0)) * e.x + std::fabs(m.m(i, 1)) * e.y + std::fabs(m.m(i, 2)) * e.z; };
  return Bounds::FromCenterExtents(c, {eje(0), eje(1), eje(2)});
}

// Visits every enabled body on `t` and below it (active objects only) with
// its world box; `padre` is the world matrix of t's parent. Carrying the
// matrix down spares walking each renderer's parents again.
template <typename Visit>
void RecorrerCuerpos(const engine::Transform& t, const engine::Matrix4x4& padre, Tipos& tipos, const Visit& visit) {
  if (!t.gameObject().activeSelf()) return;
  const engine::Matrix4x4 m = padre * engine::Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
  for (const auto& c : t.gameObject().components()) {
    if (c->isDestroyed() || !c->enabled() || tipos.De(*c) != Tipos::kCuerpo) continue;
    auto& r = static_cast<engine::Renderer&>(*c);
    visit(r, CajaMundo(m, r.localBounds()));
  }
  for (const engine::Transform* child : t.children()) RecorrerCuerpos(*child, m, tipos, visit);
}

template <typename Visit>
void RecorrerCuerpos(const engine::Transform& root, Tipos& tipos, const Visit& visit) {
  const engine::Transform* padre = root.parent();
  if (padre != nullptr && !padre->gameObject().activeInHierarchy()) return;
  const engine::Matrix4x4 m = padre != nullptr ? engine::LocalToWorldMatrix(*padre) : engine::Matrix4x4::identity();
  RecorrerCuerpos(root, m, tipos, visit);
}

// What one sweep of the scene finds for the obstacle lists.
struct Hallazgos {
  std::vector<RouteHostCharacter*> anfitriones;
  std::vector<CharacterAnimationDialogueConnector*> hablantes;
  std::vector<GeoAnchoredBuilding*> edificios;
  std::vector<GeoBillboardInstance*> espectaculares;
};

// One pass over the scene's active objects instead of one per kind: a city
// has thousands of objects and the kinds are checked on each component.
Hallazgos Barrer(const engine::Engine& engine, Tipos& tipos) {
  Hallazgos h;
  for (const auto& o : engine.objects()) {
    if (o->isDestroyed() || !o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      engine::Component& k = *c;
      if (k.isDestroyed()) continue;
      switch (tipos.De(k)) {
        case Tipos::kAnfitrion: h.anfitriones.push_back(&static_cast<RouteHostCharacter&>(k)); break;
        case Tipos::kHablante: h.hablantes.push_back(&static_cast<CharacterAnimationDialogueConnector&>(k)); break;
        case Tipos::kEdificio: h.edificios.push_back(&static_cast<GeoAnchoredBuilding&>(k)); break;
        case Tipos::kEspectacular: h.espectaculares.push_back(&static_cast<GeoBillboardInstance&>(k)); break;
        default: break;
      }
    }
  }
  return h;
}

}  // namespace

void NubaroEspacioPersonal::MedirNubaro() {
  if (!modelo) return;
  // Measured without the turn this component gives it: a guide turned to the
  // speaker has a wider world box, which would move the rings, hence the
  // spot, hence the turn, at every re-evaluation.
  engine::Transform* giro = pivote.get();
  const engine::Quaternion girado = giro != nullptr ? giro->localRotation() : engine::Quaternion::identity();
  if (giro != nullptr) giro->SetLocalRotation(engine::Quaternion::identity());
  bool hay = false;
  Bounds caja;
  for (const engine::Renderer* r : modelo->gameObject().GetComponentsInChildren<engine::Renderer>()) {
    if (!r->enabled()) continue;
    if (hay) {
      caja.Encapsulate(r->bounds());
    } else {
      caja = r->bounds();
      hay = true;
    }
  }
  if (giro != nullptr) giro->SetLocalRotation(girado);
  if (!hay) return;
  radioNubaro = std::max(0.01f, RadioHorizontal(caja));
  altoNubaro = std::max(0.01f, caja.size().y);
}

void NubaroEspacioPersonal::RecolectarObstaculos() {
  circulos.clear();
  cajas.clear();
  cajasMundo_.clear();
  if (!player) return;
  Tipos tipos;
  const Hallazgos h = Barrer(gameObject().engine(), tipos);

  // A character counts once, as its host when it is part of one.
  std::vector<engine::Transform*> personajes;
  auto agregar = [&](engine::Transform& t) {
    if (t.IsChildOf(player.get())) return;
    if (std::find(personajes.begin(), personajes.end(), &t) == personajes.end()) personajes.push_back(&t);
  };
  for (RouteHostCharacter* a : h.anfitriones)
    if (a->enabled()) agregar(a->transform());
  for (CharacterAnimationDialogueConnector* c : h.hablantes) {
    RouteHostCharacter* host = RouteHostCharacter::FindOnOrAbove(c->gameObject());
    agregar(host != nullptr ? host->transform() : c->transform());
  }
  for (engine::Transform* t : personajes) AgregarPersonaje(*t);

  if (evitarEdificios)
    for (GeoAnchoredBuilding* b : h.edificios)
      if (b->enabled()) AgregarCajas(b->transform());
  if (evitarEspectaculares)
    for (GeoBillboardInstance* b : h.espectaculares)
      if (b->enabled() && b->hasTarget && !b->retrayendo) AgregarCajas(b->transform());
}

void NubaroEspacioPersonal::AgregarPersonaje(engine::Transform& personaje) {
  const EncuadreDialogo* ignorar = EncuadreDialogo::DeHablante(&personaje);
  bool hay = false;
  Bounds caja;
  Tipos tipos;
  RecorrerCuerpos(personaje, tipos, [&](const engine::Renderer& r, const Bounds& b) {
    if (ignorar != nullptr && ignorar->Ignora(&r)) return;
    if (hay) {
      caja.Encapsulate(b);
    } else {
      caja = b;
      hay = true;
    }
  });
  if (!hay) return;
  const float r = RadioHorizontal(caja);
  const Vector3 p = player->position();
  if (DistanciaPlana(p, caja.center) > kAlcanceEnRadios * radioNubaro + r) return;
  circulos.push_back(Circulo{{caja.center.x, caja.center.z}, r, &personaje});
}

void NubaroEspacioPersonal::AgregarCajas(const engine::Transform& root) {
  if (!player) return;
  const engine::Transform* avatar = player.get();
  const Vector3 p = avatar->position();
  const float alcance = kAlcanceEnRadios * radioNubaro;
  Tipos tipos;
  RecorrerCuerpos(root, tipos, [&](engine::Renderer& r, const Bounds& b) {
    // The cheap geometric tests first: most of a city's boxes are far away.
    if (b.size().y < kAltoMinimoEnAltos * altoNubaro || b.max().y < p.y - altoNubaro) return;
    if (DistanciaARectangulo(p, b) > alcance) return;
    const engine::GameObject& obj = r.gameObject();
    if (r.transform().IsChildOf(avatar)) return;
    // Characters are circles already.
    if (RouteHostCharacter::FindOnOrAbove(obj) != nullptr ||
        obj.GetComponentInParent<CharacterAnimationDialogueConnector>() != nullptr)
      return;
    cajas.emplace_back(&r);
    cajasMundo_.push_back(b);
  });
}

bool NubaroEspacioPersonal::Libre(Vector3 q, float margin) const {
  const float holgado = radioNubaro + margin;
  for (const Circulo& c : circulos)
    if (engine::Vector2::Distance(c.c, {q.x, q.z}) < c.r + holgado) return false;

  for (std::size_t i = 0; i < cajas.size(); ++i) {
    const engine::Renderer* r = cajas[i].get();
    if (r == nullptr) continue;
    const Bounds b = i < cajasMundo_.size() ? cajasMundo_[i] : r->bounds();
    if (q.x < b.min().x - holgado || q.x > b.max().x + holgado || q.z < b.min().z - holgado ||
        q.z > b.max().z + holgado)
      continue;
    if (!r->enabled() || !r->gameObject().activeInHierarchy()) continue;
    const Vector3 sonda{q.x, std::clamp(q.y + altoNubaro / 2, b.min().y, b.max().y), q.z};
    Vector3 cercano;
    if (dynamic_cast<const engine::MeshRenderer*>(r) != nullptr) {
      // A turned box: its world box would block the empty corners around it.
      const engine::Transform& t = r->transform();
      cercano = t.TransformPoint(r->localBounds().ClosestPoint(t.InverseTransformPoint(sonda)));
    } else {
      cercano = b.ClosestPoint(sonda);
    }
    if (DistanciaPlana(q, cercano) < holgado) return false;
  }
  return true;
}

}  // namespace kemu
