#pragma once
// The style properties a document element can carry, as the style sheets and
// the inline style leave them before layout (ComputedStyle). Lengths keep
// their unit so that percentages resolve against the parent at layout time.
// Colour, font size and weight, and visibility pass from parent to child
// unless the child sets its own, as in CSS; everything else starts at its
// default on every element.

#include <memory>

#include "engine/base/math.h"

namespace engine {

struct Sprite;

enum class ElementKind { Element, Label, Button, Toggle, DropdownField, RadioButton, ScrollView };
enum class DisplayStyle { Flex, None };
enum class Visibility { Visible, Hidden };

enum class LengthUnit { Auto, Pixels, Percent };

struct Length {
  float value = 0;
  LengthUnit unit = LengthUnit::Auto;

  static constexpr Length Px(float v) { return {v, LengthUnit::Pixels}; }
  static constexpr Length Percent(float v) { return {v, LengthUnit::Percent}; }
  bool isAuto() const { return unit == LengthUnit::Auto; }
  bool operator==(const Length&) const = default;
};

// Four sides in pixels (padding, margin).
struct EdgeSizes {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const EdgeSizes&) const = default;
};

enum class FlexDirection { Column, Row };
enum class Justify { FlexStart, Center, FlexEnd, SpaceBetween, SpaceAround };
enum class Align { FlexStart, Center, FlexEnd, Stretch };
enum class PositionType { Relative, Absolute };

struct ComputedStyle {
  DisplayStyle display = DisplayStyle::Flex;
  Visibility visibility = Visibility::Visible;  // inherited
  Length width, height, minWidth, minHeight, maxWidth, maxHeight;
  EdgeSizes padding, margin;
  FlexDirection flexDirection = FlexDirection::Column;
  float flexGrow = 0, flexShrink = 1;
  Justify justifyContent = Justify::FlexStart;
  Align alignItems = Align::Stretch;
  PositionType position = PositionType::Relative;
  Length left, top, right, bottom;  // offsets of an absolutely placed element
  Color color{0, 0, 0, 1};          // inherited
  Color backgroundColor{0, 0, 0, 0};
  Color borderLeftColor{0, 0, 0, 0}, borderTopColor{0, 0, 0, 0}, borderRightColor{0, 0, 0, 0},
      borderBottomColor{0, 0, 0, 0};
  std::shared_ptr<const Sprite> backgroundImage;
  float fontSize = 14;  // pixels; inherited
  bool fontBold = false;  // inherited
  Vector3 scale{1, 1, 1};
  float opacity = 1;
};

}  // namespace engine
