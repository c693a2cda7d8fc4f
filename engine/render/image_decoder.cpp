/*
 * Chooses the format decoder from the leading bytes alone, after refusing input that is empty or
 * over the byte limit. The size check and the error result that the format decoders share are
 * defined here too.
 */
#include "engine/render/image_decoder.h"

#include <cstdio>

#include "engine/render/image_decoder_formats.h"

namespace engine {
namespace image_decoding {

std::string SizeError(const char* kind, long long width, long long height, const ImageDecodeLimits& limits) {
  const std::string size = std::string(kind) + " image of " + std::to_string(width) + "x" + std::to_string(height);
  if (width < 1 || height < 1) return size + " has no pixels";
  if (width > limits.maxSidePx || height > limits.maxSidePx)
    return size + " exceeds the limit of " + std::to_string(limits.maxSidePx) + " pixels a side";
  // Both sides are positive ints by now, so the 64-bit product cannot wrap. Under the default
  // limits 2048x2048 gives 4194304, exactly the budget, and passes.
  if (static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) > limits.maxPixels)
    return size + " exceeds the budget of " + std::to_string(limits.maxPixels) + " pixels";
  return {};
}

DecodedImage Failed(std::string why) {
  DecodedImage out;
  out.error = std::move(why);
  return out;
}

}  // namespace image_decoding

namespace {

// substr stops at the end of the data, so input shorter than the signature compares unequal.
bool StartsWith(std::string_view bytes, std::string_view magic) { return bytes.substr(0, magic.size()) == magic; }

std::string FirstBytesHex(std::string_view bytes) {
  std::string hex;
  for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) {
    char b[4];
    // Without the cast, a byte like 0x89 would be negative where char is signed and print as
    // ffffff89, cut short by the buffer.
    std::snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(bytes[i]));
    hex += (i ? " " : "") + std::string(b);
  }
  return hex;
}

}  // namespace

DecodedImage DecodeImage(std::string_view bytes, const ImageDecodeLimits& limits) {
  using namespace image_decoding;
  if (bytes.empty()) return Failed("empty image");
  if (bytes.size() > limits.maxBytes)
    return Failed("image of " + std::to_string(bytes.size()) + " bytes exceeds the limit of " +
                  std::to_string(limits.maxBytes));
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return DecodePng(bytes, limits);
  if (StartsWith(bytes, "\xff\xd8")) return DecodeJpeg(bytes, limits);
  return Failed("not a PNG or JPEG image (it starts with " + FirstBytesHex(bytes) + ")");
}

}  // namespace engine
