#include "engine/audio/audio_output.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device_output.h"
#include "engine/audio/audio_thread_output.h"
#include "engine/base/log.h"

namespace engine {

std::unique_ptr<AudioOutput> OpenAudioOutput(const AudioOptions& options, AudioRenderFn render) {
  const auto frames = static_cast<std::size_t>(std::max(options.bufferFrames, 1));
  const double seconds = static_cast<double>(frames) / kMixerSampleRate;
  if (options.output == AudioOutputKind::Manual) return std::make_unique<AudioThreadOutput>(true, seconds, std::move(render));
  if (options.output == AudioOutputKind::Device) {
    std::string why;
    if (auto device = AudioDeviceOutput::Open(frames, render, why)) return device;
    Log::Warning("[Audio] No sound device (" + why + "); the game plays silently.");
  }
  return std::make_unique<AudioThreadOutput>(false, seconds, std::move(render));
}

}  // namespace engine
