/*
 * Evaluates a colour over time from two separate key lists, one for colour and one for alpha,
 * which may differ in length and times. SetKeys keeps both sorted and non-empty, and Sample relies
 * on that when Evaluate reads them.
 */
#include "engine/render/gradient.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

// Index pair around t and the blend between them, for any key list sorted by time.
template <typename Key, typename Blend>
auto Sample(const std::vector<Key>& keys, float t, Blend blend) {
  // Times outside the keys hold the nearest end key's value.
  if (t <= keys.front().time) return blend(keys.front(), keys.front(), 0.0f);
  if (t >= keys.back().time) return blend(keys.back(), keys.back(), 0.0f);
  // Needs no bounds check, since the last key is later than t here. With keys at 0, 0.5 and 1, t =
  // 0.75 stops at i = 2 and blends by 0.5.
  std::size_t i = 1;
  while (keys[i].time < t) ++i;
  const Key& a = keys[i - 1];
  const Key& b = keys[i];
  const float span = b.time - a.time;
  return blend(a, b, span > 0 ? (t - a.time) / span : 0.0f);
}

}  // namespace

Gradient::Gradient() : colorKeys_{{Color::white(), 0}, {Color::white(), 1}}, alphaKeys_{{1, 0}, {1, 1}} {}

Gradient Gradient::TwoColors(Color start, Color end) {
  Gradient g;
  g.SetKeys({{start, 0}, {end, 1}}, {{start.a, 0}, {end.a, 1}});
  return g;
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
  // An empty list leaves the current keys in place.
  if (!colorKeys.empty()) {
    // Stable, so keys with equal times keep the caller's order, which decides the direction of a
    // hard step.
    std::stable_sort(colorKeys.begin(), colorKeys.end(), byTime);
    colorKeys_ = std::move(colorKeys);
  }
  if (!alphaKeys.empty()) {
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), byTime);
    alphaKeys_ = std::move(alphaKeys);
  }
}

Color Gradient::Evaluate(float t) const {
  const Color c = Sample(colorKeys_, t, [](const GradientColorKey& a, const GradientColorKey& b, float f) {
    return Color::Lerp(a.color, b.color, f);
  });
  const float alpha = Sample(alphaKeys_, t, [](const GradientAlphaKey& a, const GradientAlphaKey& b, float f) {
    return a.alpha + (b.alpha - a.alpha) * f;
  });
  // Replaces whatever alpha the colour keys carried.
  return c.withAlpha(alpha);
}

}  // namespace engine
