/*
 * Keeps the material slots, whose owned flag decides whether an editable material needs a copy
 * first. The shared setters store slots as not owned, so the next MaterialAt clones; SetMaterial
 * and MaterialAt mark the slot owned, and later calls return that same object.
 */
#include "engine/render/renderer.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform_space.h"

namespace engine {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  slots_.assign(1, Slot{std::move(m), false});
}

std::vector<std::shared_ptr<Material>> Renderer::sharedMaterials() const {
  std::vector<std::shared_ptr<Material>> out;
  out.reserve(slots_.size());
  for (const Slot& s : slots_) out.push_back(s.material);
  return out;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  slots_.clear();
  slots_.reserve(materials.size());
  for (auto& m : materials) slots_.push_back(Slot{std::move(m), false});
}

Material& Renderer::MaterialAt(std::size_t index) {
  if (slots_.empty() && index == 0) slots_.push_back(Slot{});
  if (index >= slots_.size()) {
    Log::Error("[Renderer] material slot " + std::to_string(index) + " of " + std::to_string(slots_.size()) +
               " asked for on " + gameObject().name());
    std::abort();
  }
  Slot& slot = slots_[index];
  // A slot without a material gets a default one, which takes no "(Instance)" suffix.
  if (!slot.owned || !slot.material) {
    auto own = slot.material ? std::make_shared<Material>(*slot.material) : std::make_shared<Material>();
    if (slot.material) own->name = slot.material->name + " (Instance)";
    slot.material = std::move(own);
    slot.owned = true;
  }
  return *slot.material;
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
  if (slots_.empty()) slots_.push_back(Slot{});
  slots_.front() = Slot{std::move(m), false};
  // Read from the slot because m has been moved from. A null material stays not owned.
  slots_.front().owned = slots_.front().material != nullptr;
}

Bounds Renderer::bounds() const { return TransformBounds(transform(), localBounds()); }

}  // namespace engine
