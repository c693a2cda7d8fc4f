#pragma once
// Base of everything drawn in the world. Headless: a renderer is data that
// tests and game code read (bounds, material, sorting).
//
// Materials: sharedMaterial() may be shared by many renderers; material()
// gives this renderer its own copy on first use (later edits touch only it).

#include <memory>
#include <optional>

#include "engine/base/bounds.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace engine {

class Renderer : public Component {
 public:
  int sortingOrder = 0;  // higher draws on top within its layer
  bool castShadows = true;
  bool receiveShadows = true;

  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own material, copied from the shared one (or a new
  // default one) the first time it is asked for.
  Material& material();
  // Adopts `m` as this renderer's own material (no copy is made later).
  void SetMaterial(std::shared_ptr<Material> m);

  // Bounds in the object's own space: the kind's natural box unless set.
  Bounds localBounds() const { return localOverride_ ? *localOverride_ : ComputeLocalBounds(); }
  void SetLocalBounds(const Bounds& b) { localOverride_ = b; }
  void ResetLocalBounds() { localOverride_.reset(); }
  bool hasCustomLocalBounds() const { return localOverride_.has_value(); }
  // World-space box around the eight transformed corners of localBounds().
  virtual Bounds bounds() const;

 protected:
  virtual Bounds ComputeLocalBounds() const { return {}; }

 private:
  std::shared_ptr<Material> material_;
  bool ownsMaterial_ = false;
  std::optional<Bounds> localOverride_;
};

}  // namespace engine
