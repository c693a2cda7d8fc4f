#pragma once
// Logs the map scene's state for the headless game: one line when the map
// set-up declares the map ready, then where the avatar stands every few
// seconds (drawn and street-snapped positions, zoom). It sits on the map
// object and reads the set-up and the avatar on the same object.

#include "engine/scene/component.h"

namespace kemu {

class MapStatusPrinter : public engine::Component {
 public:
  float segundosEntreLineas = 5;  // seconds of unscaled time between avatar lines; default 5

 protected:
  void Update() override;

 private:
  bool listoAnunciado_ = false;
  double proximaLinea_ = -1;
};

}  // namespace kemu
