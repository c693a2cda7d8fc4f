#pragma once
// Runs the items elements scheduled (VisualElement::Schedule) once they are
// due: each shown document's panel does it once per frame, before its layout
// pass, so an action sees the boxes of the previous pass and what it changes
// is laid out in this one.

#include <cstdint>

namespace engine {

class VisualElement;

class ElementScheduler {
 public:
  // Runs every item of `tree` (and what hangs from it) due at `nowSeconds`
  // of unscaled time on frame `frame`, in the order they were scheduled. An
  // item cancelled, or whose element was destroyed or detached, by an
  // earlier one of the same pass does not run.
  static void RunDue(VisualElement& tree, double nowSeconds, std::int64_t frame);
};

}  // namespace engine
