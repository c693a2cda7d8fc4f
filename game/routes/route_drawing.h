#pragma once
// The drawn walking route: a flat orange ribbon with a dark outline painted
// just above the map's floor, starting a little apart from the avatar with an
// arrow that points the way and ending at the rim of a pulsing destination
// marker (ring, core and rising sparkles). Widths follow the map's zoom so the
// line keeps its width in metres; the marker keeps its size relative to the
// avatar and the buildings.
//
// The route guide owns one RouteDrawing, built with the guide's object (every
// part becomes a child of it) and the guide's own drawing settings, which are
// read at each call so scene values set later still count. Everything the
// drawing needs to know of the scene comes in a RouteDrawingContext that the
// guide fills at each call; no scene pointer is kept across frames.
//
// All distances here are horizontal (x-z plane of world units) unless a
// comment says otherwise.

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "game/routes/geo_point.h"
#include "game/routes/route_drawing_settings.h"

namespace engine {
class Camera;
class TileSetControl;
class Transform;
}  // namespace engine

namespace kemu {

// What the scene offers the drawing at one call. Missing parts stay null.
struct RouteDrawingContext {
  const engine::TileSetControl* tileSet =
      nullptr;  // the map's tile-set; none: widths unchanged, zoom multiplier 1, floor base 0
  const engine::Transform* avatar = nullptr;  // the player's avatar ("Player"); none: no start cut or arrow
  const engine::Camera* camera = nullptr;     // the scene's main camera; none (or no avatar): camera distance 150
  std::optional<engine::Vector3> avatarOffset =
      std::nullopt;  // the guide model's offset from the avatar, world units; none without personal space
  std::optional<engine::Vector3> arrivalPoint = std::nullopt;  // where the route ends (world); none: no target
  std::optional<GeoPoint> gps = std::nullopt;  // the GPS position while the service runs; none: zoom multiplier 1
  double referenceUnitsPerMeter = 0;           // world units per metre at the reference zoom; <= 0: zoom multiplier 1
};

class RouteDrawing {
 public:
  static constexpr float CameraDistanceFallback = 150.0f;  // world units, without camera or avatar
  static constexpr float OutlineWidthFactor = 1.35f;       // outline width over line width
  static constexpr float RadioCacheSec = 0.5f;             // how long the avatar's measured radius holds

  RouteDrawing(engine::GameObject& owner, const RouteDrawingSettings& settings);
  RouteDrawing(const RouteDrawing&) = delete;
  RouteDrawing& operator=(const RouteDrawing&) = delete;

  // --- building (at the guide's creation) ------------------------------------------
  // "RouteLineOutline" and "RouteLine", disabled until shown.
  void BuildLineRenderer();
  // "RouteTargetMarker" with "PulseRing", "Core" and "Sparkle_<i>"; inactive once built.
  void BuildMarker();

  // --- drawing ------------------------------------------------------------------------
  // Draws a route from its world points (heights ignored): joined to the
  // marker's rim, raised above the floor, cut around the avatar, arrow placed.
  // Works in storage kept between calls: a route of a size seen before
  // allocates nothing.
  void ApplyPointsToLine(const std::vector<engine::Vector3>& raw, const RouteDrawingContext& ctx);
  // Line widths for the map's current zoom at a reference point (the route's first).
  void UpdateLineWidthForZoom(GeoPoint reference, const engine::TileSetControl* tileSet);
  // Places and animates the marker; once per frame while guidance is on.
  void UpdateMarker(const RouteDrawingContext& ctx);
  // Scrolls the line's texture towards the destination by one frame of game time.
  void AdvanceFlow(float deltaSec);
  // Line, outline and arrow show when `visible` and no dialogue hides them;
  // the marker's root follows `visible`; ring and core hide during a dialogue
  // while the sparkles keep their state. Parts not built yet are skipped.
  void SetVisible(bool visible, bool rutaOcultaPorDialogo = false);

  // --- the pieces of the drawing, public for the guide's read-outs and for tests ------
  // World units per metre northwards at `at`, heights included; 0 without a tile-set.
  static float ComputeCurrentUnitsPerMeter(const engine::TileSetControl* tileSet, GeoPoint at);
  // Size of marker and sparkles relative to the reference zoom, within 0.01..100.
  static float ResolveMarkerZoomMultiplier(const RouteDrawingContext& ctx);
  // Height of the painted route: the floor plus a clamped share of the camera distance.
  float AlturaPiso(const RouteDrawingContext& ctx) const;
  std::vector<engine::Vector3> JoinRouteToMarker(const std::vector<engine::Vector3>& points,
                                                 const RouteDrawingContext& ctx) const;
  // In place: the start cut around the avatar and the arrow.
  void RecortarInicioYFlecha(std::vector<engine::Vector3>& points, float y, const RouteDrawingContext& ctx);
  // The route from where it leaves the circle of `radio` around `centro`; empty when it never does.
  static std::vector<engine::Vector3> CortarDesdeDistanciaRadial(const std::vector<engine::Vector3>& points,
                                                                 engine::Vector3 centro, float radio);
  // The route from `largo` along it; empty when it is shorter.
  static std::vector<engine::Vector3> CortarDesdeLongitud(const std::vector<engine::Vector3>& points, float largo);
  // The point `largo` along the route (heights interpolated); its last point when shorter.
  static engine::Vector3 PuntoALaDistancia(const std::vector<engine::Vector3>& points, float largo);
  // Half the larger horizontal extent of the avatar's shown meshes, measured at most every 0.5 s.
  float RadioNubaro(const engine::Transform* avatar);
  static engine::Vector3 CentroVisualNubaro(const RouteDrawingContext& ctx);
  // Builds "RouteStartArrow" with "Borde" and "Relleno" the first time.
  void AsegurarFlecha();
  // The arrow in its local plane (tip at z = 1), scaled about (0, 0, 0.5) and shifted along z.
  static std::shared_ptr<engine::Mesh> MallaFlecha(float escala, float corrimientoZ);
  // A fresh material instance for one part of the drawing.
  std::shared_ptr<engine::Material> NewRouteSpriteMaterial() const;

  static float DistanciaHorizontal(engine::Vector3 a, engine::Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
  }
  static float LongitudHorizontal(const std::vector<engine::Vector3>& points);

  // --- read-outs (null until built or once destroyed) ---------------------------------
  engine::LineRenderer* line() const { return line_.get(); }
  engine::LineRenderer* outlineLine() const { return outlineLine_.get(); }
  engine::Material* lineMaterial() const { return lineMaterial_.get(); }
  engine::GameObject* markerRoot() const { return markerRoot_.get(); }
  engine::MeshRenderer* markerRing() const { return markerRing_.get(); }
  engine::MeshRenderer* markerCore() const { return markerCore_.get(); }
  std::vector<engine::GameObject*> markerSparkles() const;
  const std::vector<std::shared_ptr<engine::Material>>& markerSparkleMats() const { return markerSparkleMats_; }
  engine::GameObject* flechaRoot() const { return flechaRoot_.get(); }
  bool flechaVisible() const { return flechaVisible_; }

 private:
  engine::LineRenderer* BuildLine(const char* name, float width, int sortingOrder);
  // A child of `parent` drawing a built-in mesh (the cube when it is missing).
  engine::MeshRenderer* CreateMarkerMeshPart(const char* name, const char* builtinMesh, engine::Transform& parent);
  void BuildMarkerSparkles(engine::Transform& parent);
  void UpdateMarkerSparkles(float ringRadius, float zoom, double timeSec);
  engine::MeshRenderer* BuildArrowPart(const char* name, float escala, float corrimientoZ, engine::Color color,
                                       int sortingOrder);
  void HideArrow();
  // JoinRouteToMarker in place.
  void UnirAlMarcador(std::vector<engine::Vector3>& points, const RouteDrawingContext& ctx) const;
  // Whether `t` is one of the drawing's own parts (they never count as the avatar's body).
  bool IsOwnPart(const engine::Transform& t) const;

  engine::GameObject& owner_;
  const RouteDrawingSettings& settings_;
  engine::Ref<engine::LineRenderer> line_, outlineLine_;
  std::shared_ptr<engine::Material> lineMaterial_;
  engine::Ref<engine::GameObject> markerRoot_;
  engine::Ref<engine::MeshRenderer> markerRing_, markerCore_;
  std::vector<engine::Ref<engine::GameObject>> markerSparkles_;
  std::vector<std::shared_ptr<engine::Material>> markerSparkleMats_;
  engine::Ref<engine::GameObject> flechaRoot_;
  std::vector<engine::Vector3> points_;  // the line being made, kept for its storage
  bool flechaVisible_ = false;
  float nubaroRadioCache_ = -1;  // world units; -1 until measured
  double nubaroRadioT_ = 0;      // unscaled seconds until which the cache holds
};

}  // namespace kemu
