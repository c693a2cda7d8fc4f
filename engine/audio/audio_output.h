#pragma once
// Where the mix goes (engine/scene/audio_options.h). An output calls the
// render function from one thread at a time, one buffer per call, until it
// is closed; Close returns once no call runs or will run.

#include <cstddef>
#include <functional>
#include <memory>
#include <span>

#include "engine/scene/audio_options.h"

namespace engine {

// Renders the next buffer (interleaved stereo) and returns it.
using AudioRenderFn = std::function<std::span<const float>()>;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Manual output: renders `buffers` buffers on the mixer thread and returns
  // when they are done. Other outputs play by themselves and return false.
  virtual bool RenderBuffers(std::size_t buffers) = 0;
  virtual void Close() = 0;
};

// Opens `kind`; a device that cannot be opened gives one log line and the
// Silent output.
std::unique_ptr<AudioOutput> OpenAudioOutput(const AudioOptions& options, AudioRenderFn render);

}  // namespace engine
