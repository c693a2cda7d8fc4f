#include "engine/audio/audio_clip.h"

namespace engine {

// Contract stub: the decoder arrives with the mixer.
AudioClipPtr DecodeAudioClip(std::span<const std::byte>, std::string_view name, std::string& error) {
  error = std::string(name) + ": audio decoding is not built yet";
  return nullptr;
}

AssetResult<AudioClip> AssetLoader<AudioClip>::Load(ResourceFolder&, std::string_view path) {
  AssetResult<AudioClip> r;
  r.error = std::string(path) + ": audio decoding is not built yet";
  return r;
}

AnyAsset AssetLoader<AudioClip>::ParseAny(ResourceFolder&, const TextAsset& file) {
  AnyAsset r;
  r.error = file.path + ": audio decoding is not built yet";
  return r;
}

AudioClipPtr LoadAudioClip(std::string_view) { return nullptr; }

}  // namespace engine
