/*
 * Writes the stereo mix through libsndfile, with a null file_ standing for both a failed open and
 * a closed file, so that later calls do nothing.
 */
#include "engine/audio/audio_wav_writer.h"

#include <sndfile.h>

#include "engine/audio/audio_clip.h"

namespace engine {

AudioWavWriter::AudioWavWriter(const std::string& path) {
  SF_INFO info{};
  info.samplerate = kMixerSampleRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) {
    error_ = sf_strerror(nullptr);
    return;
  }
  // A loud mix is clipped at full scale rather than wrapped round.
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  file_ = f;
}

AudioWavWriter::~AudioWavWriter() { Close(); }

void AudioWavWriter::Write(std::span<const float> stereo) {
  // The count is in frames, not samples: 512 floats are 256 stereo frames.
  if (file_ != nullptr) sf_writef_float(static_cast<SNDFILE*>(file_), stereo.data(), static_cast<sf_count_t>(stereo.size() / 2));
}

void AudioWavWriter::Close() {
  if (file_ != nullptr) sf_close(static_cast<SNDFILE*>(file_));
  // Cleared so that the destructor's Close after an explicit one doesn't close the handle twice.
  file_ = nullptr;
}

}  // namespace engine
