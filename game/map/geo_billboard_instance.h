#pragma once
// A sponsor billboard standing on the map. Placed at a grid spot it stands
// (hasTarget); asked to go, it retracts: its retraction factor falls from 1
// to 0 over 0.35 s of unscaled time, then both flags clear and its object is
// deactivated. Others find billboards by a scene-wide search and treat one
// with hasTarget set and retrayendo clear as standing on the map.
//
// The retraction advances after all frame updates by each frame's unscaled
// time, and shrinks the billboard (smoothly, about its base) from the scale
// it stood at. A retraction may also be started by setting retrayendo
// directly, as the spawner does.

#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace kemu {

class GeoBillboardInstance : public engine::Component {
 public:
  static constexpr double kDuracionRetraccion = 0.35;  // unscaled seconds

  bool hasTarget = false;   // placed at a grid spot, until its retraction ends
  bool retrayendo = false;  // retracting now

  // Stands the billboard at `spot` (world), active, fully raised; clears retrayendo.
  void PlaceAt(engine::Vector3 spot);
  // Starts the retraction; nothing when it is not placed or already retracting.
  void Retraer();
  float factorRetraccion() const { return factor_; }  // 1 standing .. 0 gone

 protected:
  void LateUpdate() override;

 private:
  void TerminarRetraccion();

  float factor_ = 1;
  double transcurrido_ = 0;  // unscaled seconds of the running retraction
  engine::Vector3 escalaBase_{1, 1, 1};  // the local scale it stands at
};

}  // namespace kemu
