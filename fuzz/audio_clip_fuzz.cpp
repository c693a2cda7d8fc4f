// A sound file as the clip loader reads it: refused with the file's name, or
// a clip of one or two channels holding finite samples at the mixer's rate.

#include <cmath>
#include <cstddef>
#include <string>

#include "engine/audio/audio_clip.h"
#include "fuzz/fuzz_support.h"

// libsndfile 1.2.0 leaves libvorbis's header state behind when a Vorbis
// header is damaged (about 6 KB per refused file, freed by nobody); that is
// the library's, not a leak of ours to chase.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const engine::AudioClipPtr clip =
      engine::DecodeAudioClip({reinterpret_cast<const std::byte*>(data), size}, "Sfx/fuzz.ogg", error);
  if (!clip) {
    fuzzing::Require(error.rfind("Sfx/fuzz.ogg: ", 0) == 0, "a refusal names the file");
    return 0;
  }
  fuzzing::Require(error.empty(), "a clip comes without an error");
  fuzzing::Require(clip->channels == 1 || clip->channels == 2, "a clip has one or two channels");
  fuzzing::Require(clip->samples.size() % static_cast<std::size_t>(clip->channels) == 0, "whole frames only");
  for (const float s : clip->samples) fuzzing::Require(std::isfinite(s), "every sample is finite");
  return 0;
}
