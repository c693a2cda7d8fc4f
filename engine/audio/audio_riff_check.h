#pragma once
// libsndfile reads a WAV whose chunks promise more bytes than the file holds
// as if it were whole, playing the part that is there. A clip must be all
// there or not at all, so the container's sizes are checked before decoding.

#include <cstddef>
#include <span>
#include <string>

namespace engine {

// Empty when `bytes` is not a RIFF/RIFX file or every chunk up to the sound
// data lies inside it; otherwise what is wrong ("the data chunk promises ...").
std::string CheckRiffSizes(std::span<const std::byte> bytes);

}  // namespace engine
