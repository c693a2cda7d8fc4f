#include "game/routes/route_manager.h"

#include <cstdint>

#include "engine/store/preference_store.h"
#include "game/accounts/kemu_session_store.h"

namespace kemu {

std::string RouteManager::ClaveGuiaActiva() {
  const std::int32_t id = KemuSessionStore::IdJugador();
  return std::string(GuiaActivaPrefsPrefix) + "u" + std::to_string(id > 0 ? id : 0);
}

void RouteManager::BorrarGuiaGuardada() {
  engine::Prefs::DeleteKey(ClaveGuiaActiva());
  engine::Prefs::Save();
}

}  // namespace kemu
