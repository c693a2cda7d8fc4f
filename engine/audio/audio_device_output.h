#pragma once
// The default sound device through SDL2's audio (the audio subsystem only,
// no window). SDL's audio thread pulls the mix: it is the mixer's thread
// while this output is open.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"

namespace engine {

class AudioDeviceOutput final : public AudioOutput {
 public:
  // Null, with `error` saying why, when SDL has no device to give.
  static std::unique_ptr<AudioDeviceOutput> Open(std::size_t bufferFrames, AudioRenderFn render, std::string& error);
  ~AudioDeviceOutput() override;
  AudioDeviceOutput(const AudioDeviceOutput&) = delete;
  AudioDeviceOutput& operator=(const AudioDeviceOutput&) = delete;

  bool RenderBuffers(std::size_t) override { return false; }
  void Close() override;

 private:
  AudioDeviceOutput(std::size_t bufferFrames, AudioRenderFn render);
  static void Pull(void* self, unsigned char* stream, int bytes);
  void Fill(std::span<float> out);

  AudioRenderFn render_;
  std::span<const float> pending_;  // what is left of the last buffer rendered
  std::uint32_t device_ = 0;
  bool subsystem_ = false;
};

}  // namespace engine
