// The route manager's keys in the preferences: the account suffix, visited
// keys, the active-guide marker, and the migration of keys kept before
// progress was per account.

#include <cstdint>
#include <string>

#include "engine/store/preference_store.h"
#include "game/accounts/kemu_session_store.h"
#include "game/routes/route_manager.h"

namespace kemu {

std::string RouteManager::SufijoCuenta() {
  const std::int32_t id = KemuSessionStore::IdJugador();
  return "u" + std::to_string(id > 0 ? id : 0);
}

std::string RouteManager::ClaveGuiaActiva() { return std::string(GuiaActivaPrefsPrefix) + SufijoCuenta(); }

void RouteManager::BorrarGuiaGuardada() {
  engine::Prefs::DeleteKey(ClaveGuiaActiva());
  engine::Prefs::Save();
}

// TODO(progress): RouteIdFor, VisitedKey, MarcadorVigente, MigrateLegacyKeys,
// SaveActiveGuide, HasRecentActiveGuide, DeleteVisitedKeys.
std::string RouteManager::RouteIdFor(const RouteDefinition*, bool) { return {}; }
std::string RouteManager::VisitedKey(const RouteDefinition*, bool, const BuildingDefinition*) { return {}; }
bool RouteManager::MarcadorVigente(std::string_view, std::string_view, std::chrono::system_clock::time_point) {
  return false;
}
void RouteManager::MigrateLegacyKeys() {}
void RouteManager::SaveActiveGuide(bool) {}
bool RouteManager::HasRecentActiveGuide() const { return false; }
void RouteManager::DeleteVisitedKeys(const RouteDefinition&) {}

}  // namespace kemu
