#pragma once
// A curve of value over time through keys, joined by straight segments and
// held flat before the first key and after the last. Without keys it reads 0.

#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(const std::vector<Keyframe>& keys);
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);

  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  // Inserts in time order; a key at an existing time replaces its value.
  void AddKey(float time, float value);
  // Changes the value of key i (out of range: nothing).
  void SetValue(int i, float value);
  float Evaluate(float time) const;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
