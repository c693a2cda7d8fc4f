/*
 * Builds the route's ribbon and its outline as two line renderers and turns a route's world points
 * into the positions both of them draw. BuildLineRenderer has to run first, since
 * ApplyPointsToLine returns at once without a line. UpdateLineWidthForZoom belongs before
 * ApplyPointsToLine, because the join to the marker and the cut at the start both measure with the
 * line's current width. One point list serves both ribbons, which keeps the outline exactly under
 * the line.
 */
#include "game/routes/route_drawing.h"

#include <algorithm>

#include "engine/mapview/tile_set_control.h"
#include "engine/render/camera.h"
#include "engine/render/shader.h"
#include "engine/scene/engine.h"
#include "engine/scene/transform.h"

namespace kemu {

namespace {

// Dark brown under the orange line, so it reads on light and dark tiles.
constexpr engine::Color kOutlineColor{0.2f, 0.08f, 0.02f, 0.9f};

}  // namespace

RouteDrawing::RouteDrawing(engine::GameObject& owner, const RouteDrawingSettings& settings)
    : owner_(owner), settings_(settings) {}

std::shared_ptr<engine::Material> RouteDrawing::NewRouteSpriteMaterial() const {
  // There are no authored material assets yet, so every part gets a fresh
  // sprite material; the unlit one stands in on a platform without sprites.
  auto shader = engine::Shader::Find("Sprites/Default");
  if (!shader) shader = engine::Shader::Find("Unlit/Texture");
  auto m = std::make_shared<engine::Material>(shader);
  m->name = "RouteLineSpriteMat";
  return m;
}

engine::LineRenderer* RouteDrawing::BuildLine(const char* name, float width, int sortingOrder) {
  engine::GameObject* obj = engine::Engine::Current().CreateObject(name, &owner_.transform());
  // Local z points up, so a ribbon facing along z lies flat on the map.
  obj->transform().SetLocalEulerAngles({-90, 0, 0});
  auto* lr = obj->AddComponent<engine::LineRenderer>();
  lr->SetPositionCount(0);
  lr->widthMultiplier = width;
  lr->useWorldSpace = true;
  lr->numCapVertices = 8;
  lr->numCornerVertices = 8;
  lr->textureMode = engine::LineTextureMode::Stretch;
  lr->alignment = engine::LineAlignment::TransformZ;
  lr->sortingOrder = sortingOrder;
  lr->SetEnabled(false);
  return lr;
}

void RouteDrawing::BuildLineRenderer() {
  // Metres stand in for world units here, until UpdateLineWidthForZoom scales them to the map.
  const float w = settings_.lineWidthMeters;
  // At the default width of 2.5 the outline is 3.375 wide, so 0.4375 shows on each side of the
  // line; order 0 keeps it under the line's 1.
  engine::LineRenderer* outline = BuildLine("RouteLineOutline", w * OutlineWidthFactor, 0);
  auto outlineMat = NewRouteSpriteMaterial();
  outlineMat->color = kOutlineColor;
  outline->SetMaterial(outlineMat);
  outlineLine_ = outline;

  engine::LineRenderer* lr = BuildLine("RouteLine", w, 1);
  // Kept as a member so that AdvanceFlow can scroll the line's texture while the outline's own
  // material stays still.
  lineMaterial_ = NewRouteSpriteMaterial();
  lr->SetMaterial(lineMaterial_);
  engine::Color a = settings_.lineColorA, b = settings_.lineColorB;
  // Full opacity, whatever alpha was authored, keeps the dark outline from showing through the
  // line.
  a.a = 1;
  b.a = 1;
  lr->SetColors(a, b);
  line_ = lr;
}

void RouteDrawing::ApplyPointsToLine(const std::vector<engine::Vector3>& raw, const RouteDrawingContext& ctx) {
  if (!line_) return;
  points_.assign(raw.begin(), raw.end());
  // The join comes before the levelling because it can add or move the end point, and before the
  // cut so that the route's length is measured up to the marker's rim. The cut may leave the list
  // empty, and then neither ribbon gets a point.
  UnirAlMarcador(points_, ctx);
  const float y = AlturaPiso(ctx);
  for (auto& v : points_) v.y = y;
  RecortarInicioYFlecha(points_, y, ctx);
  if (outlineLine_) outlineLine_->AssignPositions(points_);
  line_->AssignPositions(points_);
}

float RouteDrawing::ComputeCurrentUnitsPerMeter(const engine::TileSetControl* tileSet, GeoPoint at) {
  if (!tileSet) return 0;
  const engine::Vector3 a = tileSet->GeoToWorld(at.lon, at.lat);
  // One metre further north in degrees, so the distance between the two points is the number of
  // world units per metre.
  const engine::Vector3 b = tileSet->GeoToWorld(at.lon, at.lat + 1.0 / RouteDrawingSettings::MetersPerDegreeLatForLine);
  return engine::Vector3::Distance(a, b);
}

void RouteDrawing::UpdateLineWidthForZoom(GeoPoint reference, const engine::TileSetControl* tileSet) {
  float u = ComputeCurrentUnitsPerMeter(tileSet, reference);
  // A missing tile-set gives 0, and the widths then stay as they were.
  if (u <= 0.0001f) return;
  u = std::clamp(u, 0.001f, 1000.0f);
  const float w = u * settings_.lineWidthMeters;
  if (line_) line_->widthMultiplier = w;
  if (outlineLine_) outlineLine_->widthMultiplier = w * OutlineWidthFactor;
}

float RouteDrawing::AlturaPiso(const RouteDrawingContext& ctx) const {
  const float base = ctx.tileSet ? ctx.tileSet->transform().position().y : 0.0f;
  // At 150 units and the default fraction of 0.0012 the height is 0.18; the default upper limit of
  // 1.2 takes over beyond 1000 units.
  float d = CameraDistanceFallback;
  if (ctx.camera && ctx.avatar)
    d = engine::Vector3::Distance(ctx.camera->transform().position(), ctx.avatar->position());
  // Min first, then max: a scene that sets min above max gets max, never undefined clamping.
  float h = d * settings_.alturaSobrePisoFraccion;
  if (h < settings_.alturaSobrePisoMin) h = settings_.alturaSobrePisoMin;
  if (h > settings_.alturaSobrePisoMax) h = settings_.alturaSobrePisoMax;
  return base + h;
}

void RouteDrawing::AdvanceFlow(float deltaSec) {
  if (lineMaterial_) lineMaterial_->mainTextureOffset.x -= settings_.flowSpeed * deltaSec;
}

void RouteDrawing::SetVisible(bool visible, bool rutaOcultaPorDialogo) {
  const bool shown = visible && !rutaOcultaPorDialogo;
  if (line_) line_->SetEnabled(shown);
  if (outlineLine_) outlineLine_->SetEnabled(shown);
  // The arrow also needs flechaVisible_, since RecortarInicioYFlecha may have found no room for
  // one.
  if (flechaRoot_) flechaRoot_->SetActive(shown && flechaVisible_);
  if (markerRoot_) markerRoot_->SetActive(visible);
  // These two ignore `visible` because their inactive root already hides them.
  if (markerRing_) markerRing_->SetEnabled(!rutaOcultaPorDialogo);
  if (markerCore_) markerCore_->SetEnabled(!rutaOcultaPorDialogo);
}

std::vector<engine::GameObject*> RouteDrawing::markerSparkles() const {
  std::vector<engine::GameObject*> out;
  // Destroyed sparkles are left out, so an index here need not match the one in
  // markerSparkleMats_.
  for (const auto& s : markerSparkles_)
    if (s) out.push_back(s.get());
  return out;
}

float RouteDrawing::LongitudHorizontal(const std::vector<engine::Vector3>& points) {
  float total = 0;
  for (std::size_t i = 1; i < points.size(); ++i) total += DistanciaHorizontal(points[i - 1], points[i]);
  return total;
}

bool RouteDrawing::IsOwnPart(const engine::Transform& t) const {
  // If the guide's object sits under the avatar, RadioNubaro meets these parts on its walk, and
  // counting them would push the route's start away from the body.
  for (const engine::Component* c :
       {static_cast<const engine::Component*>(line_.get()), static_cast<const engine::Component*>(outlineLine_.get())})
    if (c && t.IsChildOf(&c->transform())) return true;
  for (const engine::GameObject* g : {markerRoot_.get(), flechaRoot_.get()})
    if (g && t.IsChildOf(&g->transform())) return true;
  return false;
}

}  // namespace kemu
