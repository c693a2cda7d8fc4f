// Tile images come from whatever server the map template names: any bytes must
// end in a texture within the limits or in an error, never in a crash.

#include "engine/mapview/tile_decoder.h"
#include "fuzz/fuzz_support.h"

namespace {

// Smaller than the game's limits so each run stays quick; the decoder's checks
// are the same at any size.
constexpr int kMaxSidePx = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const engine::TileDecodeLimits limits{.maxBytes = 1u << 20, .maxSidePx = kMaxSidePx};
  const engine::TileDecodeResult result = engine::DecodeTileImage(fuzzing::AsText(data, size), true, limits);
  fuzzing::Require((result.texture != nullptr) == result.error.empty(), "a tile has either pixels or an error");
  if (result.texture) {
    fuzzing::Require(result.texture->width() >= 1 && result.texture->width() <= kMaxSidePx &&
                         result.texture->height() >= 1 && result.texture->height() <= kMaxSidePx,
                     "a decoded tile stays within the side limit");
  }
  return 0;
}
