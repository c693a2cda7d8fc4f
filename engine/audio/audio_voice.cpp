/*
 * Turns commands into voice state and that state into stereo samples. Apply copies a command into
 * the voice; Render then reads the clip from the current position, blends neighbouring frames and
 * advances by the pitch. Both change position and ended without a lock, so they must run on the
 * same thread.
 */
#include "engine/audio/audio_voice.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"

namespace engine {

void MixVoice::Apply(const VoiceCommand& command) {
  seq = command.seq;
  if (command.release) {
    *this = MixVoice{};
    return;
  }
  // A voice not in use, or a new generation, starts from the defaults, so no position or ended
  // flag carries over from earlier use.
  if (!used || generation != command.generation) *this = MixVoice{};
  used = true;
  generation = command.generation;
  seq = command.seq;
  clip = command.clip;
  volume = command.volume;
  pitch = command.pitch;
  loop = command.loop;
  running = command.running;
  bypassEffects = command.bypassEffects;
  // A negative position leaves the playhead alone, so a volume change needn't restart the clip;
  // zero or more seeks and revives an ended voice.
  if (command.position >= 0) {
    position = command.position;
    ended = false;
  }
}

namespace {

// The frame at `index` of the clip as a stereo pair.
inline void FrameAt(const AudioClip& clip, std::size_t index, float& left, float& right) {
  if (clip.channels == 1) {
    left = right = clip.samples[index];
  } else {
    left = clip.samples[index * 2];
    right = clip.samples[index * 2 + 1];
  }
}

}  // namespace

void MixVoice::Render(std::span<float> out, std::size_t frames) {
  // Cleared up front so that the early returns, including the one mid-buffer at the clip's end,
  // leave silence behind.
  std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(frames * 2), 0.0f);
  if (!playing() || clip == nullptr || clip->frames() == 0) return;
  const std::size_t count = clip->frames();
  const auto length = static_cast<double>(count);
  for (std::size_t i = 0; i < frames; ++i) {
    const auto index = static_cast<std::size_t>(position);
    const float frac = static_cast<float>(position - static_cast<double>(index));
    float l0 = 0, r0 = 0, l1 = 0, r1 = 0;
    FrameAt(*clip, index, l0, r0);
    // A loop's last frame leads into its first, so the seam is inaudible.
    const std::size_t next = index + 1 < count ? index + 1 : (loop ? 0 : index);
    FrameAt(*clip, next, l1, r1);
    out[i * 2] = (l0 + (l1 - l0) * frac) * volume;
    out[i * 2 + 1] = (r0 + (r1 - r0) * frac) * volume;
    position += pitch;
    if (position >= length || position < 0) {
      if (!loop) {
        ended = true;
        position = 0;
        return;
      }
      // fmod keeps the sign: in a clip of 100 frames, 100.5 wraps to 0.5, while -0.25 stays as it
      // is and becomes 99.75 below.
      position = std::fmod(position, length);
      if (position < 0) position += length;
    }
  }
}

}  // namespace engine
