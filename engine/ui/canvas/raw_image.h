#pragma once
// A canvas graphic that shows a whole texture (or a part of it) as it is,
// without a sprite: a picture made at run time, such as a video's frames.
// The texture is shared with whoever fills it, so new texels show at once.

#include <memory>

#include "engine/base/math.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas/graphic.h"

namespace engine {

class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture2D> texture;
  // The part of the texture drawn over the rect, in texture units (0..1 spans
  // it once; larger spans repeat or clamp by the texture's wrap mode).
  Rect uvRect{0, 0, 1, 1};

  // What a renderer samples, tinted by `color`: null while there is no
  // texture or it was destroyed, and then nothing is drawn. The element still
  // takes pointer hits as a raycast target, as an empty picture frame would.
  const Texture2D* mainTexture() const;
};

}  // namespace engine
