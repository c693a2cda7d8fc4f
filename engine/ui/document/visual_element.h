#pragma once
// One element of a retained-mode UI document: a box with a name, a kind,
// style classes, an inline style and children. Documents are built from a
// layout file (engine/ui/document/document_layout.h) and styled by a small
// style sheet (engine/ui/document/style_sheet.h); docs/architecture.md
// describes both formats.
//
// Coordinates are panel units with the origin at the panel's top left and y
// growing downwards. Layout runs when the panel is laid out (each frame, and
// on demand through DocumentPanel::Layout): resolvedStyle() and worldBound()
// tell what it gave.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/ui/document/style_values.h"

namespace engine {

class DocumentPanel;
struct Sprite;

enum class PickingMode { Position, Ignore };
enum class TrickleDown { NoTrickleDown, TrickleDown };


// A click on an element: delivered first down from the root to the target
// (trickle-down listeners), then at the target, then up again (bubbling).
struct ClickEvent {
  class VisualElement* target = nullptr;         // the element clicked
  class VisualElement* currentTarget = nullptr;  // the element whose listener runs
  Vector2 position;                              // panel units
  bool propagationStopped = false;
  void StopPropagation() { propagationStopped = true; }
};

// What code sets on one element, over what the style sheet gives; unset
// fields leave the sheet's value. Resetting a field to std::nullopt hands it
// back to the sheets.
struct InlineStyle {
  std::optional<DisplayStyle> display;
  std::optional<Visibility> visibility;
  std::optional<float> width, height;  // pixels
  std::optional<std::shared_ptr<const Sprite>> backgroundImage;  // set to null: no image
  std::optional<Color> color;                                     // text colour
  std::optional<Color> backgroundColor;
  std::optional<Color> borderTopColor, borderRightColor, borderBottomColor, borderLeftColor;
  std::optional<Vector3> scale;    // about the box's centre; 1 on every axis is the plain size
  std::optional<float> opacity;    // 0..1, multiplies the element and what it holds
  // Seconds, one per transitioned property; a single 0 asks for no smoothing,
  // so code that animates a property each frame is shown as it sets it. The
  // sheets declare no transitions yet, so the cascade has nothing to override.
  std::optional<std::vector<float>> transitionDuration;

  // Puts the four border colours at once.
  void SetBorderColors(const Color& c) { borderTopColor = borderRightColor = borderBottomColor = borderLeftColor = c; }
  bool operator==(const InlineStyle&) const = default;
};

// The computed style after the sheet, the inline style and layout.
struct ResolvedStyle {
  DisplayStyle display = DisplayStyle::Flex;
  Visibility visibility = Visibility::Visible;
  float width = 0, height = 0;  // of the laid-out box; 0 when not displayed
  float fontSize = 14;
  bool fontBold = false;
  Color color{0, 0, 0, 1};
  Color backgroundColor{0, 0, 0, 0};
  Color borderLeftColor{0, 0, 0, 0}, borderTopColor{0, 0, 0, 0}, borderRightColor{0, 0, 0, 0},
      borderBottomColor{0, 0, 0, 0};
  std::shared_ptr<const Sprite> backgroundImage;
  Vector3 scale{1, 1, 1};
  float opacity = 1;
};

using CallbackId = std::uint64_t;
using ScheduledItemId = std::uint64_t;

// An element's laid-out rectangle moved or changed size at a layout pass.
struct GeometryChangedEvent {
  class VisualElement* target = nullptr;
  Rect oldRect;  // NaN edges at the first layout
  Rect newRect;
};

class VisualElement {
 public:
  explicit VisualElement(ElementKind kind = ElementKind::Element, std::string name = {});
  virtual ~VisualElement();
  VisualElement(const VisualElement&) = delete;
  VisualElement& operator=(const VisualElement&) = delete;

  ElementKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name);

  // The text of a label or a button; measured with the real font for layout.
  const std::string& text() const { return text_; }
  void SetText(std::string text);

  // --- style classes -------------------------------------------------------
  const std::vector<std::string>& GetClasses() const { return classes_; }
  bool ClassListContains(std::string_view cls) const;
  void AddToClassList(std::string_view cls);  // once; adding a present class changes nothing
  void RemoveFromClassList(std::string_view cls);
  void EnableInClassList(std::string_view cls, bool enable);

  // --- style and state ---------------------------------------------------------
  InlineStyle& style() { return style_; }
  const InlineStyle& style() const { return style_; }
  const ResolvedStyle& resolvedStyle() const { return resolved_; }
  // What the sheets and the inline style gave at the last layout, lengths
  // still with their units.
  const ComputedStyle& computedStyle() const { return computed_; }
  PickingMode pickingMode() const { return pickingMode_; }
  void SetPickingMode(PickingMode mode) { pickingMode_ = mode; }
  bool enabledSelf() const { return enabledSelf_; }
  void SetEnabled(bool enabled) { enabledSelf_ = enabled; }
  // Enabled itself and every ancestor too.
  bool enabledInHierarchy() const;
  // Whether its classes, text, children or inline style changed since the
  // panel last laid it out.
  bool styleDirty() const { return dirty_ || !(style_ == appliedInline_); }
  // Displayed (display not None, here and in every ancestor) and visible
  // (visibility passes to children unless they set their own), as of the
  // last layout.
  bool isShown() const;

  // Itself and every ancestor not display: none: as the inline style says
  // now, else as the last layout resolved it.
  bool isDisplayed() const;

  // The laid-out box in panel units; NaN edges before the first layout.
  Rect worldBound() const { return worldBound_; }
  // Raised after a layout pass for each element whose box changed in it (the
  // first layout included), once the whole tree is laid out.
  Event<const GeometryChangedEvent&>& geometryChanged() { return geometryChanged_; }

  // --- scheduler -----------------------------------------------------------------
  // Runs `action` once, on a later frame than this one and once `delayMs` of
  // the engine's unscaled time have passed, while the element is attached to
  // a shown document's panel (the items of a detached element wait).
  ScheduledItemId Schedule(std::function<void()> action, double delayMs);
  // An item not yet run never runs; unknown or spent ids are ignored.
  void CancelScheduled(ScheduledItemId id);
  bool HasScheduled(ScheduledItemId id) const;

  // Expires when the element is destroyed, so holders of a raw pointer can
  // tell whether it still stands.
  std::weak_ptr<const bool> lifetime() const;

  // --- the tree ----------------------------------------------------------------
  VisualElement* parent() const { return parent_; }
  const std::vector<std::unique_ptr<VisualElement>>& children() const { return children_; }
  VisualElement& Add(std::unique_ptr<VisualElement> child);
  std::unique_ptr<VisualElement> RemoveChild(VisualElement& child);
  // The panel this element is attached to; null when detached.
  DocumentPanel* panel() const;
  bool attachedToPanel() const { return panel() != nullptr; }

  // The first descendant (or itself) named `name`; null when none.
  VisualElement* Q(std::string_view name);
  // Every descendant (itself included) matching all of the given filters
  // (an empty name or class, or no kind, matches any), in tree order.
  std::vector<VisualElement*> Query(std::string_view name, std::string_view cls = {},
                                    std::optional<ElementKind> kind = std::nullopt);

  // --- events ------------------------------------------------------------------
  CallbackId RegisterCallback(std::function<void(ClickEvent&)> onClick,
                              TrickleDown phase = TrickleDown::NoTrickleDown);
  void UnregisterCallback(CallbackId id);
  // Raised after a click's bubbling when this element is an enabled button,
  // toggle, drop-down field or radio button.
  Event<>& clicked() { return clicked_; }

 protected:
  void MarkDirty() { dirty_ = true; }
  // Where Add puts children from now on (a scroll view's content).
  void SetContentTarget(VisualElement* target) { contentTarget_ = target; }

 private:
  friend class DocumentPanel;
  friend class DocumentLayoutEngine;
  friend class StyleResolver;
  friend class ClickDispatch;
  friend class ElementScheduler;
  struct Callback {
    CallbackId id;
    TrickleDown phase;
    std::function<void(ClickEvent&)> fn;
  };
  struct ScheduledItem {
    ScheduledItemId id;
    std::int64_t afterFrame;  // runs on a later frame than this
    double dueSeconds;        // unscaled time it is due at
    std::function<void()> action;
  };

  ElementKind kind_;
  std::string name_;
  std::string text_;
  std::vector<std::string> classes_;
  InlineStyle style_;
  InlineStyle appliedInline_;  // the inline style the last layout used
  ComputedStyle computed_;
  ResolvedStyle resolved_;
  bool dirty_ = true;  // classes, text or children changed since the last layout
  PickingMode pickingMode_ = PickingMode::Position;
  bool enabledSelf_ = true;
  Rect worldBound_;
  VisualElement* parent_ = nullptr;
  DocumentPanel* panel_ = nullptr;  // set on the root only
  std::vector<std::unique_ptr<VisualElement>> children_;
  std::vector<Callback> callbacks_;
  CallbackId lastCallback_ = 0;
  Event<> clicked_;
  Event<const GeometryChangedEvent&> geometryChanged_;
  std::vector<ScheduledItem> scheduled_;
  VisualElement* contentTarget_ = nullptr;
  mutable std::shared_ptr<const bool> alive_;
};

}  // namespace engine
