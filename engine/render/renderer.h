#pragma once
// Base of everything drawn in the world. Headless: a renderer is data that
// tests and game code read (bounds, material, sorting).
//
// Materials: a renderer has one or more material slots (a mesh's sub-meshes).
// Shared materials may be shared by many renderers; material() and
// MaterialAt() give this renderer its own copy of a slot on first use (later
// edits touch only that slot of this renderer).

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/bounds.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace engine {

class Renderer : public Component {
 public:
  int sortingOrder = 0;  // higher draws on top within its layer
  bool castShadows = true;
  bool receiveShadows = true;

  // The first slot's material, or nullptr.
  std::shared_ptr<Material> sharedMaterial() const { return slots_.empty() ? nullptr : slots_.front().material; }
  // Replaces every slot with this one material.
  void SetSharedMaterial(std::shared_ptr<Material> m);
  std::vector<std::shared_ptr<Material>> sharedMaterials() const;
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  std::size_t materialCount() const { return slots_.size(); }

  // This renderer's own material of the first slot, copied from the shared
  // one (or a new default one) the first time it is asked for.
  Material& material() { return MaterialAt(0); }
  // The same for slot `index`; slot 0 is created when the renderer has none.
  // An index past the last slot is a programming error (abort).
  Material& MaterialAt(std::size_t index);
  // Adopts `m` as this renderer's own material of the first slot (no copy is
  // made later); the other slots stay.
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
  struct Slot {
    std::shared_ptr<Material> material;
    bool owned = false;
  };
  std::vector<Slot> slots_;
  std::optional<Bounds> localOverride_;
};

}  // namespace engine
