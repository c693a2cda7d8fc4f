#pragma once
// A catalogue of content by address: each address of its table
// (content_table.h) names an object template, built on request under a
// parent, or a scene, loaded on request (single or additive) through the
// engine's scene manager. Either is known afterwards by a handle until it is
// released.
//
// A handle is a number that is never handed out twice by one catalogue, so a
// released or stale handle can never reach another instance. An instance
// destroyed by other means (its scene unloaded, a scene replaced by a single
// load) stops counting as live; its handle is still held until released.
// Errors name the address and come back in the result (and in the log,
// tagged "[Content]"); nothing is made then.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/content/content_table.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/store/resources.h"

namespace engine {

struct ContentHandle {
  std::uint64_t value = 0;  // 0 is no instance

  explicit operator bool() const { return value != 0; }
  friend bool operator==(ContentHandle, ContentHandle) = default;
};

// A scene load under way, to wait on (a routine can co_await it). It is done
// once the scene has loaded, or at once when the load was refused; ok() tells
// which. The handle is given when the load starts and is held from then on.
class ContentSceneLoad {
 public:
  bool isDone() const { return !error_.empty() || (op_ && op_->isDone()); }
  bool ok() const { return error_.empty() && op_ && op_->isDone(); }
  ContentHandle handle() const { return handle_; }
  const std::string& error() const { return error_; }

 private:
  friend class ContentCatalog;
  ContentHandle handle_;
  std::shared_ptr<AsyncOperation> op_;
  std::string error_;
};

struct ContentInstance {
  ContentHandle handle;
  GameObject* root = nullptr;  // the instance's root object; null on error
  std::string error;           // names the address; empty on success

  bool ok() const { return root != nullptr; }
};

class ContentCatalog {
 public:
  // Templates load from `folder`; instances are made in `engine`. Both must
  // outlive the catalogue.
  ContentCatalog(Engine& engine, ResourceFolder& folder, std::shared_ptr<const ContentTable> table);

  bool Contains(std::string_view address) const;
  // A new instance of the template at `address`, under `parent` with the
  // template's local pose (at the scene root when `parent` is null).
  ContentInstance Instantiate(std::string_view address, Transform* parent = nullptr);
  // Destroys the instance (at the end of the frame, as Destroy does) and
  // forgets the handle; false, with a warning, for a handle it does not hold
  // (scene handles are released by UnloadScene).
  bool Release(ContentHandle handle);
  bool ContainsScene(std::string_view address) const;
  // Starts loading the scene at `address` in `mode`. Refused (done at once,
  // no handle) when the address names no scene or its scene is not in the
  // engine's registry.
  std::shared_ptr<ContentSceneLoad> LoadScene(std::string_view address, LoadSceneMode mode);
  // Releases a scene handle, unloading its scene when that is still loaded;
  // the operation is done once it is gone (at once when it went already).
  // nullptr, with a warning, for a handle it does not hold, and for one whose
  // load has not finished (the handle stays held).
  std::shared_ptr<AsyncOperation> UnloadScene(ContentHandle handle);
  // The loaded scene of a held scene handle, else null.
  Scene* SceneOf(ContentHandle handle) const;

  // Whether the handle (of an instance or a scene) is held: given and not released.
  bool Holds(ContentHandle handle) const;
  std::size_t heldCount() const { return live_.size() + scenes_.size(); }
  // Handles held whose instance or scene still exists.
  std::size_t liveCount() const;

 private:
  ContentInstance Refuse(std::string error) const;
  std::shared_ptr<ContentSceneLoad> RefuseScene(std::string error) const;
  static std::shared_ptr<AsyncOperation> Done();
  static void WarnNotHeld(ContentHandle handle);

  Engine& engine_;
  ResourceFolder& folder_;
  std::shared_ptr<const ContentTable> table_;
  std::map<std::uint64_t, Ref<GameObject>> live_;
  std::map<std::uint64_t, std::shared_ptr<AsyncOperation>> scenes_;  // handle -> its scene load
  std::uint64_t lastHandle_ = 0;
};

}  // namespace engine
