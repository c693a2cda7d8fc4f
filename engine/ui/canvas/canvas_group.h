#pragma once
// Opacity and input gating of a subtree of canvas elements. Alphas multiply
// down the tree; an element takes pointer hits only while every group above it
// blocks raycasts, and reacts only while every group above it is interactable.

#include "engine/scene/component.h"

namespace engine {

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool blocksRaycasts = true;
  bool interactable = true;
  bool ignoreParentGroups = false;
};

// Effective values for an element, walking its groups up to the canvas.
float EffectiveGroupAlpha(const GameObject& element);
bool GroupsBlockRaycasts(const GameObject& element);
bool GroupsInteractable(const GameObject& element);

}  // namespace engine
