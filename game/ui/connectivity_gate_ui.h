#pragma once
// The app-wide "no connection" screen. One gate lives for the whole process
// on a persistent object made by the start hook before the first scene loads;
// it shows over everything while the connectivity service reports offline.

#include "engine/scene/component.h"

namespace kemu {

class ConnectivityGateUI : public engine::Component {
 public:
  static constexpr const char* NombreObjeto = "ConnectivityGateUI";

  // Start hook (before the first scene loads): creates the gate's persistent
  // object unless a gate already exists in this engine.
  static void Bootstrap();
  static ConnectivityGateUI* Instancia();
};

}  // namespace kemu
