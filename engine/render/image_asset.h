#pragma once
// Images of the resources folder ("KeMuCharacters/aurelia_retrato" is
// <root>/KeMuCharacters/aurelia_retrato.png, or .jpg) as a typed asset: decoded
// once per folder into one texture named after the file stem, with a sprite
// over the whole of it. References in JSON assets reach images the same way
// (AssetReader::Reference<ImageAsset>). A missing image, or one the decoder
// refuses, is an error naming its file.

#include <cstddef>
#include <memory>
#include <string_view>

#include "engine/render/image_decoder.h"
#include "engine/render/texture.h"
#include "engine/store/asset_reader.h"

namespace engine {

struct ImageAsset {
  // Shared by everything that shows the image; nobody edits its texels.
  std::shared_ptr<Texture2D> texture;  // RGBA32, readable, no mips
  std::shared_ptr<Sprite> sprite;      // the whole texture, pivot at its centre
};

// Authored art is larger than map tiles; the limits still keep a damaged
// header from asking for gigabytes.
inline constexpr ImageDecodeLimits kResourceImageLimits{16u << 20, 4096, std::size_t{4096} * 4096};

template <>
struct AssetLoader<ImageAsset> {
  static constexpr std::string_view kExtensions[] = {".png", ".jpg"};
  static AssetResult<ImageAsset> Load(ResourceFolder& folder, std::string_view path);
  static AnyAsset ParseAny(ResourceFolder& folder, const TextAsset& file);
};

}  // namespace engine
