/*
 * Scales a buffer by the gain, read once per buffer, and bends loud samples under a ceiling.
 */
#include "game/core/kemu_gain_filter.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/scene/game_object.h"

namespace kemu {

namespace {

constexpr float kGananciaNeutra = 1.001f;
constexpr float kRodilla = KemuGainFilter::Techo - KemuGainFilter::Umbral;

float Limitar(float y) {
  const float m = std::fabs(y);
  if (m <= KemuGainFilter::Umbral) return y;
  // The curve leaves the threshold with slope 1, so it joins the straight part without a kink: a
  // magnitude of 1.0 gives 0.7 + 0.28 * tanh(0.3 / 0.28), about 0.92.
  const float doblada = KemuGainFilter::Umbral + kRodilla * std::tanh((m - KemuGainFilter::Umbral) / kRodilla);
  return std::copysign(doblada, y);
}

}  // namespace

void KemuGainFilter::Procesar(std::span<float> data, float ganancia) {
  if (!(ganancia > kGananciaNeutra) || data.empty()) return;
  for (float& x : data) x = Limitar(ganancia * x);
}

void KemuGainFilter::Awake() {
  if (gameObject().GetComponent<engine::AudioSource>() == nullptr) gameObject().AddComponent<engine::AudioSource>();
}

void KemuGainFilter::OnAudioFilterRead(std::span<float> data, int) { Procesar(data, Ganancia()); }

}  // namespace kemu
