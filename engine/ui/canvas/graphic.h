#pragma once
// Drawable canvas elements. Setters only store state; nothing is drawn here, so
// tests read what a renderer would show.

#include <memory>
#include <string>

#include "engine/base/math.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"

namespace engine {

class Canvas;
class RectTransform;

// Insets of the zone in which an element takes pointer hits, from each edge
// of its rect, in canvas units. Negative insets grow the zone beyond the rect
// (a small icon that is easier to hit); the drawing never changes.
struct RaycastPadding {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool operator==(const RaycastPadding&) const = default;
};

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;  // takes pointer hits
  RaycastPadding raycastPadding;

  // The tint a control lays over this graphic to show its state, apart from
  // `color` so that a state change never loses the authored colour: a
  // renderer draws `color` multiplied by it, component by component. White
  // until a control fades it. A fade runs on unscaled time from the tint
  // shown when it starts (an interrupted fade goes on from where it was) and
  // is read, not stepped: each read gives the tint of the current frame.
  Color tintColor() const;
  // Fades the tint to `target` over `durationSec` of unscaled time; at once
  // when `durationSec` is 0 or less.
  void CrossFadeTint(Color target, float durationSec);

  // The zone that takes pointer hits, in screen pixels: the screen rect with
  // the padding applied; empty (zero size) when the padding swallows it. The
  // element has none without a rect transform.
  Rect RaycastScreenRect() const;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;  // the nearest canvas above (or on) this element

 private:
  double UnscaledNow() const;

  Color tintFrom_ = Color::white();
  Color tintTo_ = Color::white();
  double tintStart_ = 0;      // unscaled seconds
  float tintDurationSec_ = 0;
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  bool preserveAspect = false;
  float fillAmount = 1.0f;
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
 public:
  std::string text;
  std::string font = "builtin";  // the engine's runtime font
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool richText = true;
  // One line: a text wider than its rect ends in "…" instead of wrapping or
  // running over (cut on whole characters).
  bool ellipsis = false;

  // What a renderer shows: the text, cut to the rect's width when `ellipsis` is set.
  std::string shownText() const;
};

}  // namespace engine
