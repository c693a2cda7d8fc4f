/*
 * Load passes ParseAny to the folder as the callback that turns one file's bytes into a named
 * texture with its sprite, then converts the untyped result back to ImageAsset.
 */
#include "engine/render/image_asset.h"

#include "engine/render/image_texture.h"

namespace engine {

AssetResult<ImageAsset> AssetLoader<ImageAsset>::Load(ResourceFolder& folder, std::string_view path) {
  AnyAsset loaded = folder.LoadTyped(path, kExtensions, typeid(ImageAsset), &ParseAny);
  if (loaded.missing) {
    // Other failures keep the error LoadTyped returned.
    const std::string p(path);
    loaded.error = "no image at \"" + p + "\" (" + p + ".png or " + p + ".jpg)";
  }
  return AssetResult<ImageAsset>::From(std::move(loaded));
}

AnyAsset AssetLoader<ImageAsset>::ParseAny(ResourceFolder&, const TextAsset& file) {
  ImageTextureResult decoded = DecodeImageTexture(file.text, false, kResourceImageLimits);
  if (!decoded.texture) return {nullptr, file.path + ": not a readable image (" + decoded.error + ")"};
  decoded.texture->SetName(file.name);
  auto image = std::make_shared<ImageAsset>();
  // The sprite is built first, because the next line moves the texture pointer out of decoded.
  image->sprite = Sprite::Whole(decoded.texture);
  image->texture = std::move(decoded.texture);
  return {std::move(image), {}};
}

}  // namespace engine
