#pragma once
// Clips made in memory at the mixer's rate, so a test knows every sample.

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::test_clips {

// `frames` mono frames of `value`.
inline AudioClipPtr Constant(std::size_t frames, float value = 0.5f) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "constante";
  clip->channels = 1;
  clip->sourceSampleRate = kMixerSampleRate;
  clip->samples.assign(frames, value);
  return clip;
}

// Mono frames whose value is their index times `step`: positions show in the output.
inline AudioClipPtr Ramp(std::size_t frames, float step) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "rampa";
  clip->channels = 1;
  clip->sourceSampleRate = kMixerSampleRate;
  for (std::size_t i = 0; i < frames; ++i) clip->samples.push_back(static_cast<float>(i) * step);
  return clip;
}

}  // namespace engine::test_clips
