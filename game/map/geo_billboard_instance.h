#pragma once
// A sponsor billboard standing on the map. Placed at a grid spot it stands
// (hasTarget); asked to go, it retracts: its retraction factor falls from 1
// to 0 over 0.35 s of unscaled time, then both flags clear and its object is
// deactivated. Others find billboards by a scene-wide search and treat one
// with hasTarget set and retrayendo clear as standing on the map.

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
  void Update() override;

 private:
  float factor_ = 1;
  double retraccionDesde_ = 0;
};

}  // namespace kemu
