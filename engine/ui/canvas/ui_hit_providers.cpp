/*
 * Keeps one process-wide list of named callbacks that tell whether a point lies over their
 * interface. Add hands out the id that Remove later takes, and AnyHit asks the callbacks in the
 * order they were added until one says yes.
 */
#include "engine/ui/canvas/ui_hit_providers.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/base/log.h"

namespace engine {
namespace {

struct Provider {
  UIHitProviderId id;
  std::string name;
  UIHitProviders::IsOverFn isOver;
};

std::vector<Provider>& List() {
  static std::vector<Provider> list;
  return list;
}

// Incremented before use, so the first id is 1 and a removed provider's id is not handed out
// again.
UIHitProviderId g_lastId = 0;

}  // namespace

UIHitProviderId UIHitProviders::Add(std::string name, IsOverFn isOver) {
  List().push_back(Provider{++g_lastId, std::move(name), std::move(isOver)});
  return g_lastId;
}

void UIHitProviders::Remove(UIHitProviderId id) {
  auto& l = List();
  l.erase(std::remove_if(l.begin(), l.end(), [id](const Provider& p) { return p.id == id; }), l.end());
}

std::size_t UIHitProviders::count() { return List().size(); }

bool UIHitProviders::AnyHit(Engine& engine, Vector2 p) {
  // Copied: a provider may remove itself while answering.
  const auto list = List();
  for (const auto& provider : list) {
    // Calling an empty std::function would throw, so such a provider is passed over without an
    // error line.
    if (!provider.isOver) continue;
    try {
      if (provider.isOver(engine, p)) return true;
    } catch (const std::exception& ex) {
      Log::Error("[UIHitProviders] '" + provider.name + "' failed: " + ex.what());
    } catch (...) {
      Log::Error("[UIHitProviders] '" + provider.name + "' failed.");
    }
  }
  return false;
}

}  // namespace engine
