#pragma once
// The mixer of one engine: a thread of its own with its own sample clock.
// Sources hand it their commands (play, pause, stop, clip, volume, pitch,
// loop, time) without waiting; it reports back, per source, the playback
// position and the end of a clip that does not loop. The reports reach the
// sources at the start of each frame (the engine's async phase), so a
// source's time() and isPlaying() move with the mixer's clock, not the
// frame's. Only an enabled listener on an active object hears the mix: with
// none, sources still advance but the buffers are silent.
//
// Mixing allocates nothing: voices, command queues and the buffer are made
// when the mixer starts.

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

class Engine;

class AudioMixer {
 public:
  // The engine's mixer, made (and its output opened) on first use.
  static AudioMixer& Of(Engine& engine);

  // Frames mixed since the output opened.
  std::uint64_t framesRendered() const;

  // Manual output only: renders `frames` frames (whole buffers, rounded up)
  // on the mixer thread and returns when they are done, with the last of
  // them (interleaved stereo). The reports are applied to the sources before
  // it returns, so a test reads time() and isPlaying() at once.
  std::span<const float> RenderForTest(std::size_t frames);
  // The same, for `seconds` of sound.
  std::span<const float> RenderSecondsForTest(double seconds);
};

}  // namespace engine
