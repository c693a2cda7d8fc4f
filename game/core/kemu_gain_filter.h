#pragma once
// Amplifies a quiet source with a soft limiter: y = gain * x, and above 0.7
// in magnitude the excess is bent by tanh so no sample reaches 0.98. Runs on
// the mixer thread; the gain is an atomic so the main thread may change it.

#include <atomic>
#include <span>

#include "engine/audio/audio_filter.h"

namespace kemu {

class KemuGainFilter : public engine::AudioFilter {
 public:
  static constexpr float Umbral = 0.7f;
  static constexpr float Techo = 0.98f;

  float Ganancia() const { return ganancia_.load(std::memory_order_relaxed); }
  void SetGanancia(float g) { ganancia_.store(g, std::memory_order_relaxed); }

  // The limiter on one buffer, in place; a gain of 1.001 or less leaves it as it is.
  static void Procesar(std::span<float> data, float ganancia);
  void OnAudioFilterRead(std::span<float> data, int channels) override;

 protected:
  // A filter needs a source to filter: one is added with it when its object has none.
  void Awake() override;

 private:
  std::atomic<float> ganancia_{2.0f};
};

}  // namespace kemu
