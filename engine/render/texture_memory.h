#pragma once
// The bytes held by live textures, as a graphics driver counts what it has
// allocated: every Texture2D adds its stored levels when made and keeps the
// count true as it is resized, given mips or a new format, and destroyed.
// Main thread only, like the textures themselves.

#include <cstdint>

namespace engine {

class TextureMemory {
 public:
  static std::int64_t LiveBytes();

 private:
  friend class Texture2D;
  static void Add(std::int64_t deltaBytes);
};

}  // namespace engine
