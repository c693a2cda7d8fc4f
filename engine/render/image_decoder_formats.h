#pragma once
// The per-format halves of DecodeImage and the checks they share. Internal
// to the image decoder.

#include <string>
#include <string_view>

#include "engine/render/image_decoder.h"

namespace engine::image_decoding {

// `bytes` starts with the PNG signature / the JPEG start-of-image marker.
DecodedImage DecodePng(std::string_view bytes, const ImageDecodeLimits& limits);
DecodedImage DecodeJpeg(std::string_view bytes, const ImageDecodeLimits& limits);

// Why an image of width x height may not be decoded under `limits`; empty
// when it may.
std::string SizeError(const char* kind, long long width, long long height, const ImageDecodeLimits& limits);

DecodedImage Failed(std::string why);

}  // namespace engine::image_decoding
