#pragma once
// A landmark's host: the historic character who waits outside the building
// and speaks its gate lines. The component sits on the character model, a
// child of its building object. Every frame, once the building's geo anchor
// has placed the building, it keeps the host at a human size whatever the
// map's zoom, stands it at the door (else on the street in front of the
// building, else before its +z facade), plants its feet on the map's ground,
// applies the rotation the dialogue camera may force and keeps a generous
// trigger collider around it for taps.
//
// The route manager sets the placement fields from the building's authored
// data; a host placed by hand keeps the defaults below. A host without a
// building or without renderers does nothing. Other code recognises a host by
// this component on an object or above it (FindOnOrAbove).
//
// Units: "building local" is the building's own space (the host's parent);
// own sizes are the host's, measured at local scale 1. Main thread only.

#include <functional>
#include <optional>
#include <vector>

#include "engine/base/bounds.h"
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class BoxCollider;
class GameObject;
class MapView;
class Renderer;
class Transform;
}  // namespace engine

namespace kemu {

class GeoAnchoredBuilding;

class RouteHostCharacter : public engine::Component {
 public:
  // Given a building, the world point of the street network in front of it, or nothing.
  using StreetPointResolver = std::function<std::optional<engine::Vector3>(const engine::Transform* building)>;

  // Geo anchors place their buildings at the default order (0); a host runs
  // after them, so it never stands where its building was a frame ago.
  static constexpr int OrdenEjecucion = 1;
  int executionOrder() const override { return OrdenEjecucion; }

  // --- set by the route manager or in the scene ------------------------------
  engine::Ref<engine::GameObject> building;  // the building hosted; none: the host does nothing
  engine::Ref<engine::GameObject> entrada;   // the building's child tagged "Entrada" (its door); none
  float sidewaysOffsetLocal = 0;             // building local: nudge beside the door; fallback's sideways place
  float hostScale = 7;                       // authoring scale at the reference zoom
  float extraClearance = 2.5f;               // margin from the wall, entrance and fallback placements
  bool usarPosicionManual = false;           // stand exactly at posicionManualLocal
  engine::Vector3 posicionManualLocal{};     // building local
  engine::Vector3 rotacionManualLocal{};     // local Euler angles, degrees
  float escalaLocalFija = -1;                // > 0: fixed local scale; <= 0: from hostScale
  bool pegarAlSuelo = true;                  // plant the feet on the map's ground every frame
  float metrosHaciaEdificioDesdeCalle = 4;   // metres: twice the street placement's margin from the footprint
  // Written by the dialogue camera: the world rotation forced every frame while active.
  bool rotacionForzadaActiva = false;
  engine::Quaternion rotacionForzadaMundo = engine::Quaternion::identity();

  // --- the street-point provider (one per process) ---------------------------
  // Installed by the route guide while it exists. Clear empties the slot only
  // while it still holds that owner's resolver.
  static const StreetPointResolver& ResolverPuntoEnCalle();
  static void SetResolverPuntoEnCalle(const void* owner, StreetPointResolver resolver);
  static void ClearResolverPuntoEnCalle(const void* owner);
  // Start hook (subsystem registration): no resolver.
  static void ResetStatics();

  // The host on `obj` or on one of its ancestors, or nullptr.
  static RouteHostCharacter* FindOnOrAbove(const engine::GameObject& obj);

  // Scale, position and feet brought up to date at once (no forced rotation,
  // no collider refresh); the guide calls it before it reads the position.
  void ActualizarAhora();

  // --- read-outs ----------------------------------------------------------------
  // Every renderer on the host and below it, inactive ones included, as measured.
  const std::vector<engine::Ref<engine::Renderer>>& ownRenderers() const { return ownRenderers_; }
  // The host's own box in its local space, measured at local scale 1.
  const engine::Bounds& ownLocalBoundsAtScale1() const { return ownLocalBoundsAtScale1_; }
  bool hasOwnBounds() const { return hasOwnBounds_; }
  // The trigger box this component added for taps, or nullptr.
  engine::BoxCollider* tapCollider() const { return tapCollider_.get(); }
  double nextTapColliderRefresh() const { return nextTapColliderRefresh_; }  // unscaled seconds

  // Collider size for the host's local box: its height, and 1.4 times its
  // larger horizontal side on both horizontal axes.
  static engine::Bounds TapBoxFor(const engine::Bounds& local);

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  // Scale, position and feet; false (nothing done) without a building or
  // while the host's own bounds cannot be measured.
  bool Place();
  void MeasureOwnBounds();
  // The box of the live own renderers in the host's local space; nothing without any.
  std::optional<engine::Bounds> OwnBox() const;
  void EnsureTapCollider();
  void RefreshTapCollider();
  void UpdateScale(const engine::GameObject& b);
  void UpdatePosition(const engine::GameObject& b);
  void PlantFeet();

  // The building's box in its local space, without the host, labels,
  // characters and doors; nothing when no renderer counts.
  std::optional<engine::Bounds> MeasureBuildingBounds(const engine::GameObject& b) const;
  struct Placement {
    const engine::Transform& building;
    const engine::Bounds& box;  // building local
    float targetY = 0;          // building local height of the host's pivot with the feet on the bottom
    float ownHalfDepth = 0;     // building local
  };
  void PlaceAtEntrance(const Placement& p, const engine::Transform& door);
  void PlaceOnStreet(const Placement& p, const GeoAnchoredBuilding* anchor, engine::Vector3 streetWorld);
  void PlaceBeforeFacade(const Placement& p);
  float GroundHeight();

  std::vector<engine::Ref<engine::Renderer>> ownRenderers_;
  engine::Bounds ownLocalBoundsAtScale1_;
  bool hasOwnBounds_ = false;
  engine::Ref<engine::BoxCollider> tapCollider_;
  double nextTapColliderRefresh_ = 0;
  engine::Ref<engine::MapView> mapView_;  // the ground's height; looked up again while missing
};

}  // namespace kemu
