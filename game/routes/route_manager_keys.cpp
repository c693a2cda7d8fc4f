// The route manager's keys in the preferences: the account suffix, visited
// keys, the active-guide marker, and the migration of keys kept before
// progress was per account.

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/base/iso_time.h"
#include "engine/base/log.h"
#include "engine/scene/time.h"
#include "engine/store/preference_store.h"
#include "game/accounts/kemu_session_store.h"
#include "game/routes/route_manager.h"

namespace kemu {
namespace {

constexpr const char* kPrefsNotWritten = "el archivo de preferencias no se pudo escribir";

// Moves one route's legacy keys of one placement to the signed-in player's
// form (a per-player value already there wins); whether anything changed.
bool MigrateLegacyKeysOf(const RouteDefinition& route, bool anchored) {
  bool changed = false;
  const std::string routeId = RouteManager::RouteIdFor(&route, anchored);
  // The old marker is dropped, not carried over: it named no player.
  const std::string legacyGuide = RouteManager::GuiaActivaPrefsPrefix + routeId;
  if (engine::Prefs::HasKey(legacyGuide)) {
    engine::Prefs::DeleteKey(legacyGuide);
    changed = true;
  }
  for (const BuildingDefinitionRef& building : route.buildings) {
    if (!building) continue;
    const std::string legacy = RouteManager::VisitedPrefsPrefix + routeId + "_" + building->ResolvedId();
    if (!engine::Prefs::HasKey(legacy)) continue;
    const std::string perPlayer = RouteManager::VisitedKey(&route, anchored, building.get());
    if (!engine::Prefs::HasKey(perPlayer)) engine::Prefs::SetInt(perPlayer, engine::Prefs::GetInt(legacy));
    engine::Prefs::DeleteKey(legacy);
    changed = true;
  }
  return changed;
}

}  // namespace

std::string RouteManager::SufijoCuenta() {
  const std::int32_t id = KemuSessionStore::IdJugador();
  return "u" + std::to_string(id > 0 ? id : 0);
}

std::string RouteManager::RouteIdFor(const RouteDefinition* route, bool anchored) {
  return (route ? route->ResolvedId() : std::string("ruta")) + (anchored ? SufijoAnclado : "");
}

std::string RouteManager::VisitedKey(const RouteDefinition* route, bool anchored, const BuildingDefinition* building) {
  return VisitedPrefsPrefix + SufijoCuenta() + "_" + RouteIdFor(route, anchored) + "_" +
         (building ? building->ResolvedId() : std::string("edificio"));
}

std::string RouteManager::ClaveGuiaActiva() { return std::string(GuiaActivaPrefsPrefix) + SufijoCuenta(); }

void RouteManager::BorrarGuiaGuardada() {
  engine::Prefs::DeleteKey(ClaveGuiaActiva());
  engine::Prefs::Save();
}

bool RouteManager::MarcadorVigente(std::string_view value, std::string_view routeId,
                                   std::chrono::system_clock::time_point now) {
  const std::size_t bar = value.find('|');
  if (bar == std::string_view::npos || value.substr(0, bar) != routeId) return false;
  const auto ticks = engine::ParseIsoTime(value.substr(bar + 1), engine::IsoTimeMode::Strict);
  if (!ticks) return false;
  const auto written = engine::ToSystemTime(*ticks);
  if (!written) return false;
  // A time after now (a clock set back, a marker from another device) is not
  // "at most two hours before now" and does not resume.
  const auto age = now - *written;
  return age >= std::chrono::system_clock::duration::zero() && age <= std::chrono::hours(GuiaActivaVigenciaHoras);
}

bool RouteManager::HasRecentActiveGuide() const {
  return MarcadorVigente(engine::Prefs::GetString(ClaveGuiaActiva()), RouteIdFor(currentRoute_.get(), ModoAnclado()),
                         engine::Time::utcNow());
}

void RouteManager::SaveActiveGuide(bool active) {
  const std::string key = ClaveGuiaActiva();
  if (active) {
    engine::Prefs::SetString(key, RouteIdFor(currentRoute_.get(), ModoAnclado()) + "|" +
                                      engine::FormatIsoUtc(engine::Time::utcNow()));
  } else if (engine::Prefs::HasKey(key)) {
    engine::Prefs::DeleteKey(key);
  }
  if (!engine::Prefs::Save()) {
    engine::Log::Warning(std::string("[RouteManager] No se pudo guardar el estado de la guia: ") + kPrefsNotWritten);
  }
}

void RouteManager::DeleteVisitedKeys(const RouteDefinition& route) {
  for (const BuildingDefinitionRef& building : route.buildings) {
    if (building) engine::Prefs::DeleteKey(VisitedKey(&route, ModoAnclado(), building.get()));
  }
  if (!engine::Prefs::Save()) {
    engine::Log::Warning(std::string("[RouteManager] No se pudo guardar el reinicio de la ruta: ") + kPrefsNotWritten);
  }
}

void RouteManager::MigrateLegacyKeys() {
  if (KemuSessionStore::IdJugador() <= 0) return;
  bool changed = false;
  for (const RouteDefinitionRef& route : routes) {
    if (!route) continue;
    for (const bool anchored : {false, true}) changed |= MigrateLegacyKeysOf(*route, anchored);
  }
  if (changed && !engine::Prefs::Save()) {
    engine::Log::Warning(std::string("[RouteManager] No se pudieron migrar las llaves viejas: ") + kPrefsNotWritten);
  }
}

}  // namespace kemu
