#pragma once
// The engine's one decoder of encoded images (PNG through libpng, JPEG
// through libjpeg-turbo). Its input may be hostile (tiles come from the
// network): the header is read first and an image beyond the limits is
// refused before any pixel memory is taken; every decoder error comes back as
// an error value, never as an abort, an exit or a crash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ImageDecodeLimits {
  std::size_t maxBytes = 4 << 20;         // encoded bytes; default 4 MiB
  int maxSidePx = 2048;                   // pixels per side; default 2048
  std::size_t maxPixels = 2048ul * 2048;  // width x height; default 4 Mpx
};

struct DecodedImage {
  int width = 0, height = 0;
  // RGBA 8-bit, rows bottom-up (row 0 is the image's last row), as textures
  // keep them. Empty on failure.
  std::vector<std::uint8_t> rgba;
  // Empty on success; otherwise what is wrong with the image, for logs and
  // the tile's error status.
  std::string error;
  bool ok() const { return error.empty(); }
};

DecodedImage DecodeImage(std::string_view bytes, const ImageDecodeLimits& limits = {});

}  // namespace engine
