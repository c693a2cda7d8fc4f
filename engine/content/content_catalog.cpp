#include "engine/content/content_catalog.h"

#include <algorithm>
#include <utility>

#include "engine/base/log.h"
#include "engine/templates/object_template.h"
#include "engine/templates/template_instantiator.h"

namespace engine {

ContentCatalog::ContentCatalog(Engine& engine, ResourceFolder& folder, std::shared_ptr<const ContentTable> table)
    : engine_(engine), folder_(folder), table_(table ? std::move(table) : std::make_shared<const ContentTable>()) {}

bool ContentCatalog::Contains(std::string_view address) const { return table_->templates.contains(address); }

ContentInstance ContentCatalog::Instantiate(std::string_view address, Transform* parent) {
  const auto entry = table_->templates.find(address);
  const std::string quoted = "'" + std::string(address) + "'";
  if (entry == table_->templates.end()) return Refuse("No content at address " + quoted + " in the catalogue.");
  const auto loaded = LoadAsset<ObjectTemplate>(folder_, entry->second);
  if (loaded.missing) return Refuse("Content " + quoted + ": no object template at '" + entry->second + "'.");
  if (!loaded.ok()) return Refuse("Content " + quoted + ": its template does not load: " + loaded.error);
  GameObject* root = engine::Instantiate(engine_, *loaded.asset, parent);
  const ContentHandle handle{++lastHandle_};
  live_.emplace(handle.value, root);
  return {handle, root, {}};
}

bool ContentCatalog::Release(ContentHandle handle) {
  const auto it = live_.find(handle.value);
  if (it == live_.end()) {
    Log::Warning("[Content] Handle " + std::to_string(handle.value) + " is not held: released already, or never given.");
    return false;
  }
  if (GameObject* root = it->second.get()) engine_.Destroy(root);
  live_.erase(it);
  return true;
}

std::size_t ContentCatalog::liveCount() const {
  return static_cast<std::size_t>(
      std::count_if(live_.begin(), live_.end(), [](const auto& entry) { return entry.second.isValid(); }));
}

ContentInstance ContentCatalog::Refuse(std::string error) const {
  Log::Error("[Content] " + error);
  return {{}, nullptr, std::move(error)};
}

}  // namespace engine
