/*
 * Keeps a curve's keys sorted with no two at the same time, whichever order they arrive in: the
 * constructor and both factories go through AddKey, and Evaluate's binary search relies on that
 * order.
 */
#include "engine/anim/animation_curve.h"

#include <algorithm>
#include <utility>

namespace engine {

AnimationCurve::AnimationCurve(const std::vector<Keyframe>& keys) {
  for (const Keyframe& k : keys) AddKey(k.time, k.value);
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return AnimationCurve({{timeStart, value}, {timeEnd, value}});
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  return AnimationCurve({{timeStart, valueStart}, {timeEnd, valueEnd}});
}

void AnimationCurve::AddKey(float time, float value) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), time, [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == time) {
    it->value = value;
    return;
  }
  keys_.insert(it, Keyframe{time, value});
}

void AnimationCurve::SetValue(int i, float value) {
  if (i >= 0 && i < length()) keys_[static_cast<std::size_t>(i)].value = value;
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The end checks above leave a key on each side: hi is the first key later than time, so hi - 1
  // exists. With keys (0, 10) and (2, 20), time 0.5 gives f = 0.25 and the value 12.5.
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  auto lo = hi - 1;
  const float span = hi->time - lo->time;
  const float f = span > 0 ? (time - lo->time) / span : 0.0f;
  return lo->value + (hi->value - lo->value) * f;
}

}  // namespace engine
