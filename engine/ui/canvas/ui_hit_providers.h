#pragma once
// Extra pointer-hit sources beside the canvases (the document UI, overlays
// drawn by other systems). UIHitTest::IsScreenPointOverUI asks every provider
// after the canvases, so one query covers every kind of interface.
//
// A provider answers for the engine it is given; systems add theirs while they
// are shown (OnEnable) and remove it again (OnDisable), so no provider outlives
// its owner.

#include <functional>
#include <string>

#include "engine/base/math.h"

namespace engine {

class Engine;

using UIHitProviderId = unsigned long long;

class UIHitProviders {
 public:
  using IsOverFn = std::function<bool(Engine&, Vector2 screenPoint)>;

  // Adds a provider; `name` appears in the message when it fails.
  static UIHitProviderId Add(std::string name, IsOverFn isOver);
  static void Remove(UIHitProviderId id);
  static std::size_t count();

  // Whether any provider reports the point as over its interface. A provider
  // that throws is logged and counts as no hit.
  static bool AnyHit(Engine& engine, Vector2 screenPoint);
};

}  // namespace engine
