#pragma once
// The outputs that run a mixer thread of their own. Manual renders exactly
// the buffers asked for, while the asking thread waits for the handshake;
// Silent renders at the pace of the real clock and plays nothing.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "engine/audio/audio_output.h"

namespace engine {

class AudioThreadOutput final : public AudioOutput {
 public:
  // `bufferSeconds`: the duration of one buffer (the Silent pace).
  AudioThreadOutput(bool manual, double bufferSeconds, AudioRenderFn render);
  ~AudioThreadOutput() override;
  AudioThreadOutput(const AudioThreadOutput&) = delete;
  AudioThreadOutput& operator=(const AudioThreadOutput&) = delete;

  bool RenderBuffers(std::size_t buffers) override;
  void Close() override;

 private:
  void RunManual();
  void RunPaced();

  const bool manual_;
  const double bufferSeconds_;
  AudioRenderFn render_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::size_t requested_ = 0;  // Manual: buffers asked for and not yet rendered
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace engine
