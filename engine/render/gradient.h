#pragma once
// Colour over a 0..1 parameter from separate colour and alpha keys, blended
// linearly between keys and held flat beyond the first and last.

#include <vector>

#include "engine/base/math.h"

namespace engine {

struct GradientColorKey {
  Color color = Color::white();  // alpha ignored
  float time = 0;                // 0..1
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;  // 0..1
};

class Gradient {
 public:
  Gradient();                                         // white, opaque
  static Gradient TwoColors(Color start, Color end);  // alphas from the colours

  // Keys are sorted by time; an empty list keeps the previous keys.
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
  Color Evaluate(float t) const;

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace engine
