#pragma once
// Put on a panel so that showing it fires a pattern: every time the component
// becomes enabled (the panel shown, again later too). At most one per object:
// a second removes itself.

#include <cstdint>

#include "engine/scene/component.h"

namespace kemu {

class KemuHapticOnEnable : public engine::Component {
 public:
  enum class Patron : std::uint8_t { Exito = 0, Celebracion = 1, Error = 2 };

  Patron patron = Patron::Exito;  // authored; default Exito

 protected:
  void Awake() override;
  void OnEnable() override;
};

}  // namespace kemu
