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

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;  // takes pointer hits

  RectTransform* rectTransform() const;
  Canvas* canvas() const;  // the nearest canvas above (or on) this element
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
