#pragma once
// A copy of the mix as 16-bit PCM WAV, two channels at the mixer's rate.
// The header's sizes are written when the file is closed.

#include <span>
#include <string>

namespace engine {

class AudioWavWriter {
 public:
  // Opens `path` for writing; ok() says whether it could, error() why not.
  explicit AudioWavWriter(const std::string& path);
  ~AudioWavWriter();
  AudioWavWriter(const AudioWavWriter&) = delete;
  AudioWavWriter& operator=(const AudioWavWriter&) = delete;

  bool ok() const { return file_ != nullptr; }
  const std::string& error() const { return error_; }
  void Write(std::span<const float> stereo);
  void Close();

 private:
  void* file_ = nullptr;  // SNDFILE, kept out of the header
  std::string error_;
};

}  // namespace engine
