/*
 * Turns addresses into object instances and scene loads, and keeps track of both by handle. A
 * request looks its address up in the table, checks that the target can be made, starts the work
 * and only then draws a number, so a refusal uses up no handle. Instances and scenes sit in
 * separate maps but share one counter, so a number is in at most one of them. The maps record what
 * was handed out, not what still exists: that is asked of the object reference or the scene
 * manager each time.
 */
#include "engine/content/content_catalog.h"

#include <algorithm>
#include <utility>

#include "engine/base/log.h"
#include "engine/templates/object_template.h"
#include "engine/templates/template_instantiator.h"

namespace engine {

// A null table becomes an empty one, so the lookups need no null test and every address is simply
// unknown.
ContentCatalog::ContentCatalog(Engine& engine, ResourceFolder& folder, std::shared_ptr<const ContentTable> table)
    : engine_(engine), folder_(folder), table_(table ? std::move(table) : std::make_shared<const ContentTable>()) {}

bool ContentCatalog::Contains(std::string_view address) const { return table_->templates.contains(address); }

ContentInstance ContentCatalog::Instantiate(std::string_view address, Transform* parent) {
  const auto entry = table_->templates.find(address);
  const std::string quoted = "'" + std::string(address) + "'";
  if (entry == table_->templates.end()) return Refuse("No content at address " + quoted + " in the catalogue.");
  const auto loaded = LoadAsset<ObjectTemplate>(folder_, entry->second);
  // Tested before ok() so that a template that is not there gets a different message from one that
  // is there but broken.
  if (loaded.missing) return Refuse("Content " + quoted + ": no object template at '" + entry->second + "'.");
  if (!loaded.ok()) return Refuse("Content " + quoted + ": its template does not load: " + loaded.error);
  GameObject* root = engine::Instantiate(engine_, *loaded.asset, parent);
  // Counting up before use makes the first handle 1 and leaves 0 to mean none.
  const ContentHandle handle{++lastHandle_};
  live_.emplace(handle.value, root);
  return {handle, root, {}};
}

bool ContentCatalog::Release(ContentHandle handle) {
  const auto it = live_.find(handle.value);
  if (it == live_.end()) {
    WarnNotHeld(handle);
    return false;
  }
  // The reference gives null when the object has gone by other means. The handle was still held,
  // so it is forgotten and the call succeeds.
  if (GameObject* root = it->second.get()) engine_.Destroy(root);
  live_.erase(it);
  return true;
}

bool ContentCatalog::ContainsScene(std::string_view address) const { return table_->scenes.contains(address); }

std::shared_ptr<ContentSceneLoad> ContentCatalog::LoadScene(std::string_view address, LoadSceneMode mode) {
  const auto entry = table_->scenes.find(address);
  const std::string quoted = "'" + std::string(address) + "'";
  if (entry == table_->scenes.end()) return RefuseScene("No scene at address " + quoted + " in the catalogue.");
  // Checked before the load starts, so that an unregistered name comes back as a refusal with the
  // address in its message.
  if (!engine_.scenes().registry().Contains(entry->second))
    return RefuseScene("Scene " + quoted + ": no scene '" + entry->second + "' is registered to build it.");
  auto load = std::make_shared<ContentSceneLoad>();
  load->op_ = engine_.scenes().LoadSceneAsync(entry->second, mode);
  load->handle_ = ContentHandle{++lastHandle_};
  // The map and the returned load share one operation, so the catalogue can still follow the scene
  // after the caller has dropped the load.
  scenes_.emplace(load->handle_.value, load->op_);
  return load;
}

std::shared_ptr<AsyncOperation> ContentCatalog::UnloadScene(ContentHandle handle) {
  const auto it = scenes_.find(handle.value);
  if (it == scenes_.end()) {
    WarnNotHeld(handle);
    return nullptr;
  }
  // Returns before anything is erased, so the caller can repeat the call with the same handle
  // later.
  if (!it->second->isDone()) {
    Log::Warning("[Content] Scene handle " + std::to_string(handle.value) +
                 " is still loading; release it once its load is done.");
    return nullptr;
  }
  // Must come before the erase, as SceneOf finds the scene through the handle's entry.
  Scene* scene = SceneOf(handle);
  scenes_.erase(it);
  if (!scene) return Done();
  auto unload = engine_.scenes().UnloadSceneAsync(*scene);
  // A null from the scene manager is turned into a finished operation, because null from this
  // method means that the handle was not released.
  return unload ? unload : Done();
}

// The scene is looked up afresh on every call and no pointer is kept, so a scene unloaded
// elsewhere gives null here.
Scene* ContentCatalog::SceneOf(ContentHandle handle) const {
  const auto it = scenes_.find(handle.value);
  if (it == scenes_.end() || !it->second->isDone()) return nullptr;
  Scene* scene = engine_.scenes().GetSceneByHandle(it->second->sceneHandle());
  return scene && scene->isLoaded() ? scene : nullptr;
}

bool ContentCatalog::Holds(ContentHandle handle) const {
  return live_.contains(handle.value) || scenes_.contains(handle.value);
}

// A scene still loading is held but not live, since SceneOf gives null for it. With two instances
// held, one of them destroyed, and one scene loading, heldCount() is 3 and this is 1.
std::size_t ContentCatalog::liveCount() const {
  const auto instances =
      std::count_if(live_.begin(), live_.end(), [](const auto& entry) { return entry.second.isValid(); });
  const auto scenes = std::count_if(scenes_.begin(), scenes_.end(),
                                    [this](const auto& entry) { return SceneOf(ContentHandle{entry.first}); });
  return static_cast<std::size_t>(instances + scenes);
}

void ContentCatalog::WarnNotHeld(ContentHandle handle) {
  Log::Warning("[Content] Handle " + std::to_string(handle.value) + " is not held: released already, or never given.");
}

std::shared_ptr<ContentSceneLoad> ContentCatalog::RefuseScene(std::string error) const {
  Log::Error("[Content] " + error);
  auto load = std::make_shared<ContentSceneLoad>();
  // The non-empty error is what makes isDone() true and ok() false; the operation stays null and
  // the handle 0.
  load->error_ = std::move(error);
  return load;
}

// An operation that is finished from the start, so callers wait in the same way whether or not
// there was anything to unload.
std::shared_ptr<AsyncOperation> ContentCatalog::Done() {
  auto op = std::make_shared<AsyncOperation>();
  op->MarkDone();
  return op;
}

ContentInstance ContentCatalog::Refuse(std::string error) const {
  // Logged before the text is moved into the result.
  Log::Error("[Content] " + error);
  return {{}, nullptr, std::move(error)};
}

}  // namespace engine
