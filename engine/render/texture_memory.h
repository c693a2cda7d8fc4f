#pragma once
// The bytes held by live textures, as a graphics driver counts what it has
// allocated: every Texture2D adds its stored levels when made and keeps the
// count true as it is resized, given mips or a new format, and destroyed.
// Atomic, so that a texture made or dropped off the main thread keeps it whole.

#include <cstdint>

namespace engine {

class TextureMemory {
 public:
  static std::int64_t LiveBytes();

  // One texture's share of the count. A copy holds the same bytes again and
  // adds them; a move hands them over; the end of a share takes its bytes
  // back, so a texture's default copy, move and destruction stay counted.
  class Share {
   public:
    Share() = default;
    Share(const Share& other) : bytes_(other.bytes_) { Add(bytes_); }
    Share(Share&& other) noexcept : bytes_(other.bytes_) { other.bytes_ = 0; }
    Share& operator=(const Share& other) {
      Set(other.bytes_);
      return *this;
    }
    Share& operator=(Share&& other) noexcept {
      if (this != &other) {
        Add(-bytes_);
        bytes_ = other.bytes_;
        other.bytes_ = 0;
      }
      return *this;
    }
    ~Share() { Add(-bytes_); }

    // The texture now stores `bytes`.
    void Set(std::int64_t bytes) {
      Add(bytes - bytes_);
      bytes_ = bytes;
    }
    std::int64_t bytes() const { return bytes_; }

   private:
    std::int64_t bytes_ = 0;
  };

 private:
  static void Add(std::int64_t deltaBytes);
};

}  // namespace engine
