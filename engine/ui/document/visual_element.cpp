/*
 * Keeps the element tree and the state that layout and styling read. Parents own their children,
 * while parent_ points back up, and questions about panel, display or enabled state are answered
 * by walking that chain. Changes to name, text, classes or children mark the element dirty for the
 * next layout; inline style changes are instead found by comparison in styleDirty.
 */
#include "engine/ui/document/visual_element.h"

#include <algorithm>
#include <limits>

namespace engine {

VisualElement::VisualElement(ElementKind kind, std::string name) : kind_(kind), name_(std::move(name)) {
  // NaN compares unequal to everything, itself included, so a box not laid out yet cannot pass for
  // a real one of size zero.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  worldBound_ = {nan, nan, nan, nan};
}
VisualElement::~VisualElement() = default;

void VisualElement::SetName(std::string name) {
  name_ = std::move(name);
  MarkDirty();
}
void VisualElement::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  MarkDirty();
}

bool VisualElement::ClassListContains(std::string_view cls) const {
  return std::find(classes_.begin(), classes_.end(), cls) != classes_.end();
}
void VisualElement::AddToClassList(std::string_view cls) {
  if (ClassListContains(cls)) return;
  classes_.emplace_back(cls);
  MarkDirty();
}
void VisualElement::RemoveFromClassList(std::string_view cls) {
  // Marks dirty only if a class was really removed, so repeated calls cost no new styling.
  if (std::erase_if(classes_, [&](const std::string& c) { return c == cls; }) > 0) MarkDirty();
}
void VisualElement::EnableInClassList(std::string_view cls, bool enable) {
  if (enable) AddToClassList(cls);
  else RemoveFromClassList(cls);
}

bool VisualElement::enabledInHierarchy() const {
  for (const VisualElement* e = this; e; e = e->parent_)
    if (!e->enabledSelf_) return false;
  return true;
}

bool VisualElement::isShown() const {
  for (const VisualElement* e = this; e; e = e->parent_)
    if (e->resolved_.display == DisplayStyle::None) return false;
  // Display is checked up the chain, but visibility only here: it is inherited, so the resolved
  // value already reflects the ancestors.
  return resolved_.visibility == Visibility::Visible;
}

bool VisualElement::isDisplayed() const {
  // An inline display set since the last layout counts at once: with Flex resolved and None now
  // set inline on a parent, this gives false while isShown can still give true.
  for (const VisualElement* e = this; e; e = e->parent_)
    if (e->style_.display.value_or(e->resolved_.display) == DisplayStyle::None) return false;
  return true;
}

std::weak_ptr<const bool> VisualElement::lifetime() const {
  // Made on first request, so elements nobody watches allocate nothing.
  if (!alive_) alive_ = std::make_shared<const bool>(true);
  return alive_;
}

VisualElement& VisualElement::Add(std::unique_ptr<VisualElement> child) {
  // With a content target the child's parent is that target, not this element, and the target is
  // the one marked dirty.
  if (contentTarget_) return contentTarget_->Add(std::move(child));
  child->parent_ = this;
  MarkDirty();
  children_.push_back(std::move(child));
  // The reference survives later growth of children_, since the vector holds pointers rather than
  // elements.
  return *children_.back();
}

// Looks at direct children only, compared by address. The caller receives ownership, and dropping
// the result destroys the subtree; null means the element was not found here.
std::unique_ptr<VisualElement> VisualElement::RemoveChild(VisualElement& child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() != &child) continue;
    auto out = std::move(*it);
    children_.erase(it);
    out->parent_ = nullptr;
    MarkDirty();
    return out;
  }
  return nullptr;
}

DocumentPanel* VisualElement::panel() const {
  const VisualElement* e = this;
  while (e->parent_) e = e->parent_;
  return e->panel_;
}

// Depth first, an element before its children. An empty name finds the first unnamed element,
// unlike in Query, where it matches any.
VisualElement* VisualElement::Q(std::string_view name) {
  if (name_ == name) return this;
  for (auto& c : children_)
    if (VisualElement* found = c->Q(name)) return found;
  return nullptr;
}

std::vector<VisualElement*> VisualElement::Query(std::string_view name, std::string_view cls,
                                                 std::optional<ElementKind> kind) {
  std::vector<VisualElement*> out;
  std::function<void(VisualElement&)> walk = [&](VisualElement& e) {
    if ((name.empty() || e.name_ == name) && (cls.empty() || e.ClassListContains(cls)) && (!kind || e.kind_ == *kind))
      out.push_back(&e);
    for (auto& c : e.children_) walk(*c);
  };
  walk(*this);
  return out;
}

CallbackId VisualElement::RegisterCallback(std::function<void(ClickEvent&)> onClick, TrickleDown phase) {
  // Ids count up from 1 and are not reused, so 0 never names a listener and a spent id removes
  // nothing.
  callbacks_.push_back({++lastCallback_, phase, std::move(onClick)});
  return lastCallback_;
}

void VisualElement::UnregisterCallback(CallbackId id) {
  std::erase_if(callbacks_, [&](const Callback& c) { return c.id == id; });
}

}  // namespace engine
