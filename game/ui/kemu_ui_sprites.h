#pragma once
// The sprites every code-built screen draws with, generated at run time, and
// the round close button. Shapes are white textures whose alpha is the shape's
// coverage at each pixel centre, so callers tint them freely. Each sprite is
// made on first use and shared for the rest of the process: screens compare
// and reuse them, and rebuilding per screen would only churn memory.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/render/texture.h"

namespace engine {
class GameObject;
class RectTransform;
class Transform;
}  // namespace engine

namespace kemu {

class KemuUISprites {
 public:
  static constexpr int RoundedSize = 96;        // pixels
  static constexpr float RoundedRadius = 40;    // pixels; also the nine-slice border
  static constexpr int CircleSize = 128;        // pixels
  static constexpr float OutlineRing = 6;       // pixels of the outline's opaque ring
  static constexpr float OutlineFill = 0.14f;   // alpha of the outline's inside
  static constexpr float PunchSeconds = 0.18f;  // unscaled
  static constexpr float PunchAmount = 0.18f;   // peak extra scale

  // White rounded rectangle, 96 x 96, sliced 40 on every side.
  static std::shared_ptr<engine::Sprite> Rounded();
  // White disc of radius 64 with a one-pixel soft edge, 128 x 128.
  static std::shared_ptr<engine::Sprite> Circle();
  // White rounded-square ring, 96 x 96, sliced 40: 6 px opaque at the edge,
  // the inside filled at 14 %, for outlined buttons and boxes.
  static std::shared_ptr<engine::Sprite> Outline();

  // "CloseButton" under `parent`: an orange disc of size x size canvas units
  // with a white X. A click punches it and then calls `onClose` when given.
  static engine::GameObject* CreateRoundCloseButton(engine::Transform& parent, std::function<void()> onClose,
                                                    float size);
  // Length and thickness of the X's bars for a button of `size`.
  static float XBarLength(float size) { return size * 0.5f; }
  static float XBarThickness(float size);

  // A short scale pulse on the persistent host, so it finishes across scene
  // changes; nothing without a host or a target. Always ends at scale 1.
  static void PunchScale(engine::RectTransform* target);

  // How a coverage in 0..1 becomes an alpha byte. Truncation is what the
  // shared sprites were drawn with and must keep; rounding halves to even
  // gives the icons that are specified by their exact pixel values.
  enum class AlphaRounding { Truncate, HalfToEven };

  // A white texture whose alpha is `coverage(cx, cy)` at each pixel centre,
  // clamped to 0..1 and turned into a byte by `rounding`; clamped, bilinear,
  // one mip level.
  static std::shared_ptr<engine::Texture2D> CoverageTexture(int size, const char* name,
                                                            const std::function<float(float, float)>& coverage,
                                                            AlphaRounding rounding = AlphaRounding::Truncate);
  // The alpha byte of `coverage` (clamped to 0..1) by `rounding`.
  static std::uint8_t AlphaByte(float coverage, AlphaRounding rounding);
};

}  // namespace kemu
