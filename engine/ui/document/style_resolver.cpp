/*
 * Works out the final style of each element in a tree. Resolve handles an element before its
 * children, because they inherit from the computed style it has just stored. For one element,
 * ResolveOne collects the matching rules, sorts them from weakest to strongest, and applies them
 * over the inherited values, with the inline style last. The list of matches is a member reused
 * from element to element, which works because it is finished with before the walk goes down to
 * the children.
 */
#include "engine/ui/document/style_resolver.h"

#include <algorithm>

#include "engine/ui/document/style_property.h"
#include "engine/ui/document/visual_element.h"

namespace engine {
namespace {

// Tests one compound against one element, without looking at its ancestors. A part with no kind,
// name or classes, such as `*`, matches any element.
bool MatchesPart(const SimpleSelector& part, const VisualElement& e) {
  if (!part.anyKind && part.kind != e.kind()) return false;
  if (!part.name.empty() && part.name != e.name()) return false;
  return std::all_of(part.classes.begin(), part.classes.end(),
                     [&](const std::string& cls) { return e.ClassListContains(cls); });
}

// Whether parts [0, index] match with parts[index] on `e`, walking up.
bool MatchesFrom(const Selector& s, std::size_t index, const VisualElement& e) {
  if (!MatchesPart(s.parts[index], e)) return false;
  if (index == 0) return true;
  const Combinator combinator = s.combinators[index - 1];
  // For a child combinator only the direct parent is tried. For a descendant one each ancestor is
  // tried in turn, and a failure further left resumes the climb: with `.a > .b .c`, if the nearest
  // `.b` is not a child of `.a`, a higher `.b` may still be.
  for (const VisualElement* up = e.parent(); up; up = up->parent()) {
    if (MatchesFrom(s, index - 1, *up)) return true;
    if (combinator == Combinator::Child) return false;
  }
  return false;
}

// Visibility, colour, font size and boldness pass from parent to child; the other fields start
// from their defaults. Null means there is no parent, so all are defaults.
ComputedStyle Inherit(const ComputedStyle* parent) {
  ComputedStyle style;
  if (parent == nullptr) return style;
  style.visibility = parent->visibility;
  style.color = parent->color;
  style.fontSize = parent->fontSize;
  style.fontBold = parent->fontBold;
  return style;
}

void ApplyInline(const InlineStyle& in, ComputedStyle& s) {
  if (in.display) s.display = *in.display;
  if (in.visibility) s.visibility = *in.visibility;
  if (in.width) s.width = Length::Px(*in.width);
  if (in.height) s.height = Length::Px(*in.height);
  if (in.backgroundImage) s.backgroundImage = *in.backgroundImage;
  if (in.color) s.color = *in.color;
  if (in.backgroundColor) s.backgroundColor = *in.backgroundColor;
  if (in.borderTopColor) s.borderTopColor = *in.borderTopColor;
  if (in.borderRightColor) s.borderRightColor = *in.borderRightColor;
  if (in.borderBottomColor) s.borderBottomColor = *in.borderBottomColor;
  if (in.borderLeftColor) s.borderLeftColor = *in.borderLeftColor;
  if (in.scale) s.scale = *in.scale;
  // Inline opacity is limited to 0..1 here; the other inline values are taken as they are.
  if (in.opacity) s.opacity = std::clamp(*in.opacity, 0.0f, 1.0f);
}

void CopyToResolved(const ComputedStyle& c, ResolvedStyle& r) {
  r.display = c.display;
  r.visibility = c.visibility;
  r.fontSize = c.fontSize;
  r.fontBold = c.fontBold;
  r.color = c.color;
  r.backgroundColor = c.backgroundColor;
  r.borderLeftColor = c.borderLeftColor;
  r.borderTopColor = c.borderTopColor;
  r.borderRightColor = c.borderRightColor;
  r.borderBottomColor = c.borderBottomColor;
  r.backgroundImage = c.backgroundImage;
  r.scale = c.scale;
  r.opacity = c.opacity;
}

}  // namespace

bool StyleResolver::Matches(const Selector& selector, const VisualElement& element) {
  return !selector.parts.empty() && MatchesFrom(selector, selector.parts.size() - 1, element);
}

void StyleResolver::Resolve(VisualElement& root, const std::vector<std::shared_ptr<const StyleSheet>>& sheets,
                            const ComputedStyle* inherited) {
  ResolveOne(root, sheets, inherited);
  for (auto& child : root.children_) Resolve(*child, sheets, &root.computed_);
}

void StyleResolver::ResolveOne(VisualElement& e, const std::vector<std::shared_ptr<const StyleSheet>>& sheets,
                               const ComputedStyle* inherited) {
  matches_.clear();
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    if (!sheets[s]) continue;
    const auto& rules = sheets[s]->rules;
    for (std::size_t r = 0; r < rules.size(); ++r) {
      // Starts below zero because `*` has specificity 0 and must still count as a match. A rule
      // enters the list once, with its strongest matching selector, and selectors that could not
      // raise `best` are not matched at all.
      int best = -1;
      for (const Selector& selector : rules[r].selectors)
        if (selector.specificity > best && Matches(selector, e)) best = selector.specificity;
      if (best >= 0) matches_.push_back({best, static_cast<int>(s), static_cast<int>(r), &rules[r]});
    }
  }
  // Weakest first, so that stronger declarations overwrite weaker ones: `Button.a` (101) is
  // applied before `.a.b` (200). Ties go by sheet, then by rule. No two entries share both, so the
  // order is fully determined although std::sort is not stable.
  std::sort(matches_.begin(), matches_.end(), [](const Match& a, const Match& b) {
    if (a.specificity != b.specificity) return a.specificity < b.specificity;
    if (a.sheet != b.sheet) return a.sheet < b.sheet;
    return a.rule < b.rule;
  });
  ComputedStyle style = Inherit(inherited);
  for (const Match& m : matches_)
    for (const StyleDeclaration& d : m.what->declarations) ApplyStyleDeclaration(d, style);
  ApplyInline(e.style_, style);
  e.computed_ = std::move(style);
  e.appliedInline_ = e.style_;
  e.dirty_ = false;
  // Reads from `e.computed_` because `style` has been moved from by now.
  CopyToResolved(e.computed_, e.resolved_);
}

}  // namespace engine
