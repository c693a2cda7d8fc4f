#pragma once
// A catalogue of content by address: each address of its table
// (content_table.h) names an object template, built on request under a
// parent and known afterwards by a handle until it is released.
//
// A handle is a number that is never handed out twice by one catalogue, so a
// released or stale handle can never reach another instance. An instance
// destroyed by other means (its scene unloaded) stops counting as live; its
// handle may still be released. Errors name the address and come back in the
// result (and in the log, tagged "[Content]"); nothing is made then.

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
#include "engine/store/resources.h"

namespace engine {

struct ContentHandle {
  std::uint64_t value = 0;  // 0 is no instance

  explicit operator bool() const { return value != 0; }
  friend bool operator==(ContentHandle, ContentHandle) = default;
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
  // forgets the handle; false, with a warning, for a handle it does not hold.
  bool Release(ContentHandle handle);
  // Handles held whose instance still exists.
  std::size_t liveCount() const;

 private:
  ContentInstance Refuse(std::string error) const;

  Engine& engine_;
  ResourceFolder& folder_;
  std::shared_ptr<const ContentTable> table_;
  std::map<std::uint64_t, Ref<GameObject>> live_;
  std::uint64_t lastHandle_ = 0;
};

}  // namespace engine
