/*
 * Keeps one process-wide list of map blocks, keyed by owner address, and answers whether the live
 * map and the HUD may react. Block replaces or appends an entry, and the queries over the list
 * first drop entries whose owner or scene is gone, so cleaning happens on reading and needs no
 * per-frame pass. World taps have a separate hold made of a time deadline and a frame deadline.
 * ShouldSuppressWorldTap joins the blocks, that hold and a UI hit test, while hiding the HUD also
 * depends on the dialogue manager and the framing probe.
 */
#include "game/map/map_input_gate.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/component.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/scene/time.h"
#include "engine/ui/canvas/ui_hit_test.h"
#include "game/dialogue/dialogue_manager.h"

namespace kemu {
namespace {

struct BlockEntry {
  // Compared as an address and never dereferenced here, so it may outlive the owner.
  const void* key = nullptr;
  bool ocultaHud = false;
  enum class Kind { Component, Object, Plain } kind = Kind::Plain;
  // Only the reference that matches kind is set; its validity tells whether the owner still
  // exists.
  engine::Ref<const engine::Component> component;
  engine::Ref<const engine::GameObject> object;
  const engine::Engine* engine = nullptr;  // plain owners: the engine and scene the block belongs to
  int sceneHandle = 0;                     // 0: no scene was active; the block lives until unblocked
};

struct GateState {
  std::vector<BlockEntry> owners;
  std::vector<std::size_t> purgeBuffer;
  double suppressUntilTime = -1;
  std::int64_t suppressUntilFrame = -1;
  std::function<bool()> framingProbe;
};

// Built on first use, so a call made during another file's static initialization still finds it
// ready.
GateState& S() {
  static GateState state;
  return state;
}

// The result points into the vector and is good only until an entry is added or erased.
BlockEntry* Find(const void* key) {
  for (auto& e : S().owners)
    if (e.key == key) return &e;
  return nullptr;
}

BlockEntry MakeEntry(const void* key, bool ocultaHud, BlockEntry::Kind kind) {
  BlockEntry e;
  e.key = key;
  e.ocultaHud = ocultaHud;
  e.kind = kind;
  return e;
}

// Keeps at most one entry per key. A second Block by the same owner overwrites the HUD flag and
// the scene, so blocks do not nest and one Unblock ends them.
void Upsert(BlockEntry entry) {
  if (BlockEntry* e = Find(entry.key))
    *e = std::move(entry);
  else
    S().owners.push_back(std::move(entry));
}

// Plain owners' blocks end with their scene (or their engine).
bool SceneEnded(const BlockEntry& e) {
  if (e.kind != BlockEntry::Kind::Plain || e.sceneHandle == 0) return false;
  engine::Engine* current = engine::Engine::CurrentOrNull();
  // The handle is looked up only in the engine it came from; under another engine the same number
  // could name an unrelated scene.
  if (current != e.engine || !current) return true;
  engine::Scene* scene = current->scenes().GetSceneByHandle(e.sceneHandle);
  return !scene || !scene->isLoaded();
}

bool OwnerDestroyed(const BlockEntry& e) {
  switch (e.kind) {
    case BlockEntry::Kind::Component:
      return !e.component.isValid();
    case BlockEntry::Kind::Object:
      return !e.object.isValid();
    case BlockEntry::Kind::Plain:
      return false;
  }
  return false;
}

void Purge() {
  auto& s = S();
  if (s.owners.empty()) return;
  s.purgeBuffer.clear();
  for (std::size_t i = 0; i < s.owners.size(); ++i) {
    if (OwnerDestroyed(s.owners[i])) {
      engine::Log::Warning(
          "[MapInputGate] Se descarto un bloqueo huerfano (su dueno se destruyo sin llamar a Unblock).");
      s.purgeBuffer.push_back(i);
    } else if (SceneEnded(s.owners[i])) {
      engine::Log::Warning("[MapInputGate] Se descarto un bloqueo huerfano (su escena se cerro sin llamar a Unblock).");
      s.purgeBuffer.push_back(i);
    }
  }
  // The indices were collected in ascending order, so erasing from the back keeps the rest right.
  // With 1 and 3 to drop, erasing 1 first would move the old entry 3 to position 2.
  for (auto it = s.purgeBuffer.rbegin(); it != s.purgeBuffer.rend(); ++it)
    s.owners.erase(s.owners.begin() + static_cast<std::ptrdiff_t>(*it));
}

}  // namespace

void MapInputGate::Block(const engine::Component* owner, bool ocultaHud) {
  // A typed null goes to the nullptr_t overload, which logs an error and records nothing.
  if (!owner) return Block(nullptr, ocultaHud);
  BlockEntry e = MakeEntry(owner, ocultaHud, BlockEntry::Kind::Component);
  e.component.Reset(owner);
  Upsert(std::move(e));
}

void MapInputGate::Block(const engine::GameObject* owner, bool ocultaHud) {
  if (!owner) return Block(nullptr, ocultaHud);
  BlockEntry e = MakeEntry(owner, ocultaHud, BlockEntry::Kind::Object);
  e.object.Reset(owner);
  Upsert(std::move(e));
}

void MapInputGate::Block(const void* plainOwner, bool ocultaHud) {
  if (!plainOwner) return Block(nullptr, ocultaHud);
  BlockEntry e = MakeEntry(plainOwner, ocultaHud, BlockEntry::Kind::Plain);
  if (engine::Engine* current = engine::Engine::CurrentOrNull()) {
    e.engine = current;
    if (engine::Scene* active = current->scenes().activeScene()) e.sceneHandle = active->handle();
  }
  Upsert(std::move(e));
}

void MapInputGate::Block(std::nullptr_t, bool) { engine::Log::Error("[MapInputGate] Block sin dueno: pasa 'this'."); }

void MapInputGate::UnblockKey(const void* owner) {
  if (!owner) return;
  auto& o = S().owners;
  // An owner without a block is simply not found, so unblocking twice does no harm.
  o.erase(std::remove_if(o.begin(), o.end(), [owner](const BlockEntry& e) { return e.key == owner; }), o.end());
}

bool MapInputGate::IsBlockedByKey(const void* owner) {
  if (!owner) return false;
  Purge();
  return Find(owner) != nullptr;
}

bool MapInputGate::IsBlockedOnlyBy(const engine::Component* owner) {
  if (!owner) return false;
  Purge();
  const auto& o = S().owners;
  return o.size() == 1 && o.front().key == owner;
}

bool MapInputGate::IsBlocked() {
  Purge();
  return !S().owners.empty();
}

bool MapInputGate::BlocksHud() {
  Purge();
  const auto& o = S().owners;
  return std::any_of(o.begin(), o.end(), [](const BlockEntry& e) { return e.ocultaHud; });
}

bool MapInputGate::HudShouldHide() { return DialogoOAcercamiento() || BlocksHud(); }
bool MapInputGate::TopHudShouldHide() { return BlocksHud(); }

bool MapInputGate::DialogoOAcercamiento() {
  DialogueManager* m = DialogueManager::Instance();
  if (m && m->IsDialogueActive()) return true;
  // Called through a copy, so the probe may replace or clear itself through SetFramingProbe while
  // it runs.
  const auto probe = S().framingProbe;
  return probe && probe();
}

void MapInputGate::SetFramingProbe(std::function<bool()> probe) { S().framingProbe = std::move(probe); }

void MapInputGate::SuppressWorldTaps(float seconds) {
  if (!engine::Engine::CurrentOrNull()) return;
  auto& s = S();
  const double until = engine::Time::unscaledTime() + std::max(0.0f, seconds);
  s.suppressUntilTime = std::max(s.suppressUntilTime, until);
  // Called in frame 100 this stores 102, and the <= in IsWorldTapSuppressed then covers frames
  // 100, 101 and 102 even when seconds is 0.
  s.suppressUntilFrame = std::max(s.suppressUntilFrame, engine::Time::frameCount() + 2);
}

bool MapInputGate::IsWorldTapSuppressed() {
  if (!engine::Engine::CurrentOrNull()) return false;
  const auto& s = S();
  return engine::Time::frameCount() <= s.suppressUntilFrame || engine::Time::unscaledTime() < s.suppressUntilTime;
}

bool MapInputGate::IsScreenPointOverUI(engine::Vector2 screenPos) {
  engine::Engine* current = engine::Engine::CurrentOrNull();
  return current && engine::UIHitTest::IsScreenPointOverUI(*current, screenPos);
}

bool MapInputGate::ShouldSuppressWorldTap(engine::Vector2 screenPos) {
  // The hit test comes last, so it runs only when neither a block nor the tap hold has already
  // decided.
  return IsBlocked() || IsWorldTapSuppressed() || IsScreenPointOverUI(screenPos);
}

void MapInputGate::ResetStatics() {
  auto& s = S();
  s.owners.clear();
  s.suppressUntilTime = -1;
  s.suppressUntilFrame = -1;
  s.framingProbe = nullptr;  // the dialogue camera that set it belonged to the last run
}

}  // namespace kemu
