#pragma once
// One voice of the mixer: a clip read at a rate (the pitch) with linear
// interpolation, once or in a loop. Mixer thread only; allocates nothing.

#include <cstdint>
#include <span>

#include "engine/audio/audio_hand_over.h"

namespace engine {

struct MixVoice {
  const AudioClip* clip = nullptr;
  double position = 0;  // frames into the clip
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool running = false;
  bool bypassEffects = false;
  bool ended = false;
  bool used = false;
  std::uint32_t generation = 0;
  std::uint64_t seq = 0;

  void Apply(const VoiceCommand& command);
  bool playing() const { return used && running && !ended; }
  // Writes `frames` stereo frames of this voice, at its volume, into `out`
  // (2 * frames samples, overwritten) and moves on; silence once it ends.
  void Render(std::span<float> out, std::size_t frames);
  VoiceReport Report() const { return {generation, seq, position, ended, used}; }
};

}  // namespace engine
