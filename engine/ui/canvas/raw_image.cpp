/*
 * Lends a non-owning pointer to the shared texture, checked afresh on each call.
 */
#include "engine/ui/canvas/raw_image.h"

namespace engine {

const Texture2D* RawImage::mainTexture() const {
  if (!texture || texture->destroyed()) return nullptr;
  return texture.get();
}

}  // namespace engine
