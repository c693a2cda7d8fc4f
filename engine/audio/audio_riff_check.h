#pragma once
// libsndfile reads a WAV whose chunks promise more bytes than the file holds
// as if it were whole, playing the part that is there. A clip must be all
// there or not at all, so the container's sizes are checked before decoding.
// Only the sizes are read here; the sound itself is libsndfile's.

#include <cstddef>
#include <span>
#include <string>

namespace engine {

// Empty when `bytes` is not a RIFF/RIFX file or every chunk up to the sound
// data lies inside it; otherwise what is wrong ("the data chunk promises ...").
std::string CheckRiffSizes(std::span<const std::byte> bytes);

// The same for an Ogg stream: every page lies inside the file and the last
// one ends the stream. Empty when `bytes` is not Ogg or is whole. (libsndfile
// also leaks libvorbis's state on a stream cut inside its headers, so a cut
// file must not reach it.)
std::string CheckOggPages(std::span<const std::byte> bytes);

}  // namespace engine
