#pragma once
// A light as data (headless: nothing is lit).

#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  LightType type = LightType::Point;
  Color color = Color::white();
  float intensity = 1.0f;   // multiplier on color
  float range = 10.0f;      // world units, point and spot lights
  float spotAngle = 30.0f;  // full cone angle in degrees, spot lights
  LightShadows shadows = LightShadows::None;
};

}  // namespace engine
