#pragma once
// A sound decoded once and shared: every source that plays it reads the same
// samples. Files of the resources folder ("KeMuAudio/Sfx/ganar" is
// <root>/KeMuAudio/Sfx/ganar.ogg, or .wav) are decoded through libsndfile
// (WAV and OGG Vorbis) and resampled with libsamplerate to the mixer's rate,
// so the mixer never converts while it plays. A file libsndfile refuses, or
// one whose header promises more than its data holds, is an error naming the
// file, never a half clip.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/asset_reader.h"

namespace engine {

// Frames per second of every mix and of every decoded clip.
inline constexpr int kMixerSampleRate = 48000;

struct AudioClip {
  std::string name;            // file stem ("ganar")
  int channels = 0;            // 1 or 2 after decoding (more are folded to stereo)
  int sourceSampleRate = 0;    // the file's own rate, before resampling
  std::vector<float> samples;  // interleaved, at kMixerSampleRate

  std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  // Seconds.
  double length() const { return static_cast<double>(frames()) / kMixerSampleRate; }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Decodes `bytes` (a whole WAV or OGG file). On failure returns null and sets
// `error` to a message naming `name`.
AudioClipPtr DecodeAudioClip(std::span<const std::byte> bytes, std::string_view name, std::string& error);

template <>
struct AssetLoader<AudioClip> {
  static constexpr std::string_view kExtensions[] = {".ogg", ".wav"};
  static AssetResult<AudioClip> Load(ResourceFolder& folder, std::string_view path);
  static AnyAsset ParseAny(ResourceFolder& folder, const TextAsset& file);
};

// The clip at `path` of the current resources folder; null (the error logged) when missing or broken.
AudioClipPtr LoadAudioClip(std::string_view path);

}  // namespace engine
