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
// when the mixer starts. The output closes, and its thread is joined, when
// the engine quits, before any source or filter is destroyed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace engine {

class Engine;
class AudioMixerVoices;
class AudioStream;

class AudioMixer {
 public:
  explicit AudioMixer(Engine& engine);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // The engine's mixer, made (and its output opened) on first use.
  static AudioMixer& Of(Engine& engine);

  // Frames mixed since the output opened.
  std::uint64_t framesRendered() const;
  // Frames of one buffer (AudioOptions::bufferFrames).
  std::size_t bufferFrames() const;

  // Manual output only: renders `frames` frames (whole buffers, rounded up)
  // on the mixer thread and returns when they are done, with the last of
  // them (interleaved stereo). The reports are applied to the sources before
  // it returns, so a test reads time() and isPlaying() at once.
  std::span<const float> RenderForTest(std::size_t frames);
  // The same, for `seconds` of sound.
  std::span<const float> RenderSecondsForTest(double seconds);
  // The same on the calling thread, while the mixer thread idles: for counting
  // the allocations of mixing and for benchmarks.
  std::span<const float> RenderHereForTest(std::size_t frames);

  // Mixes `stream` (heard, like every voice, only through a listener) until
  // RemoveStream; the mixer holds it meanwhile. False, logged, when the
  // mixer already mixes as many streams as it can.
  bool AddStream(std::shared_ptr<AudioStream> stream);
  // Stops mixing `stream`: once this returns the mixer no longer reads it.
  void RemoveStream(const AudioStream& stream);

  // Closes the output and joins its thread; later commands are dropped.
  void Close();

  // The main thread's side of the voices (used by sources, filters and listeners).
  AudioMixerVoices& voices();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
