// Finding a building's backend id: on the asset, remembered from an earlier
// search, or by name in the backend's building list (fetched once per
// process, until a fetch succeeds).

#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <utility>

#include <utf8proc.h>

#include "engine/base/log.h"
#include "engine/base/text_excerpt.h"
#include "engine/store/preference_store.h"
#include "game/accounts/kemu_api_client.h"
#include "game/accounts/kemu_progreso_sync.h"
#include "game/routes/invariant_lower_case.h"

namespace kemu {
namespace {

using CacheEdificios = std::unordered_map<std::string, std::int32_t>;

constexpr const char* kTag = "[KemuProgresoSync] ";
constexpr std::string_view kPrefijoEdificio = "edificio";

// An empty optional means no list has been fetched yet. A fetched list without buildings is a
// present but empty map, and is not requested again.
std::optional<CacheEdificios>& Cache() {
  static std::optional<CacheEdificios> cache;
  return cache;
}

// Only letters and decimal digits pass. Other numeric characters, such as "²" or the
// single-character Roman numeral "Ⅳ", fall to the default and are dropped.
bool LetraODigito(utf8proc_int32_t cp) {
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
      return true;
    default:
      return false;  // marks (Mn among them), spaces, punctuation, symbols
  }
}

// The letters and digits of `utf8` in canonical decomposition, in order.
std::string LetrasYDigitos(std::string_view utf8) {
  const std::string valid = engine::ToValidUtf8(utf8);
  utf8proc_uint8_t* decomposed = nullptr;
  // utf8proc_map reports an error on malformed UTF-8, hence the conversion above. Decomposing
  // splits "é" into "e" and a combining accent, and the loop below drops the accent as a mark, so
  // "Café 2" gives "Cafe2".
  const utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(valid.data()), static_cast<utf8proc_ssize_t>(valid.size()),
                   &decomposed, UTF8PROC_DECOMPOSE);
  std::string kept;
  if (length < 0) return kept;  // out of memory: no key
  for (utf8proc_ssize_t at = 0; at < length;) {
    utf8proc_int32_t cp = 0;
    const utf8proc_ssize_t used = utf8proc_iterate(decomposed + at, length - at, &cp);
    // Without progress `at` would never reach the end, so the loop stops and keeps what it has.
    if (used <= 0) break;
    if (LetraODigito(cp))
      kept.append(reinterpret_cast<const char*>(decomposed + at), static_cast<std::size_t>(used));
    at += used;
  }
  std::free(decomposed);  // utf8proc hands out malloc'd memory
  return kept;
}

// Maps normalized names to ids and logs the server's whole list, which is the list GuardarRutina's
// warning refers to when a building has no match. A name without letters or digits is logged but
// gets no key.
CacheEdificios ConstruirCache(const std::vector<EdificioDTO>& edificios) {
  CacheEdificios cache;
  std::string lista = std::string(kTag) + "Edificios en el backend:";
  for (const EdificioDTO& e : edificios) {
    const std::string clave = KemuProgresoSync::Normalizar(e.nombre);
    if (!clave.empty()) cache.try_emplace(clave, e.idEdificio);  // the first of a name wins
    lista += "\n  " + std::to_string(e.idEdificio) + " = " + engine::TextExcerpt(e.nombre);
  }
  engine::Log::Info(lista);
  return cache;
}

}  // namespace

std::string KemuProgresoSync::Normalizar(std::string_view s) {
  if (s.empty()) return {};
  // Spaces and case go before the prefix test, so "EDIFICIO Álvarez 2" becomes "edificioalvarez2"
  // and then "alvarez2". The word "Edificio" alone leaves an empty key, which both the cache and
  // the search skip.
  std::string key = ToLowerInvariant(LetrasYDigitos(s));
  if (key.starts_with(kPrefijoEdificio)) key.erase(0, kPrefijoEdificio.size());
  return key;
}

// The pointer refers to the cache itself and is no longer valid once OlvidarEdificios has run.
const std::unordered_map<std::string, std::int32_t>* KemuProgresoSync::cacheEdificios() {
  return Cache() ? &*Cache() : nullptr;
}

void KemuProgresoSync::OlvidarEdificios() { Cache().reset(); }

std::int32_t KemuProgresoSync::IdRecordado(const BuildingDefinition& def) {
  return engine::Prefs::GetInt(PrefsIdEdificio + def.ResolvedId(), -1);
}

std::int32_t KemuProgresoSync::BuscarPorNombre(const BuildingDefinition& def) {
  // The cache must be filled before this call, since dereferencing an empty optional is undefined;
  // ResolverIdPorNombre makes sure of it.
  const CacheEdificios& cache = *Cache();
  // The order is the priority: the name meant for the backend first, then the displayed name, the
  // building id and the asset name. The first one with a match decides.
  for (const std::string* candidato : {&def.nombreEnBackend, &def.displayName, &def.buildingId, &def.assetName}) {
    const std::string clave = Normalizar(*candidato);
    if (clave.empty()) continue;
    const auto found = cache.find(clave);
    if (found == cache.end()) continue;
    // Stored under the same key IdRecordado reads, so the next score for this building needs no
    // list, even after a restart.
    engine::Prefs::SetInt(PrefsIdEdificio + def.ResolvedId(), found->second);
    engine::Prefs::Save();
    engine::Log::Info(std::string(kTag) + "'" + def.displayName + "' -> idEdificio " + std::to_string(found->second) +
                      " (por nombre).");
    return found->second;
  }
  return -1;
}

engine::Routine KemuProgresoSync::ResolverIdPorNombre(std::string token, BuildingDefinitionRef def,
                                                      std::function<void(std::int32_t)> alTerminar) {
  if (!Cache()) {
    EdificiosResult r;
    co_await KemuApiClient::ObtenerEdificios(std::move(token), [&r](const EdificiosResult& answer) { r = answer; });
    // A failed fetch leaves the cache unset, so the next building without an id tries again. The
    // callback gets -1, which GuardarRutina treats as not found.
    if (!r.Ok() || !r.edificios) {
      engine::Log::Warning(std::string(kTag) + "GET /edificios fallo: " + r.mensajeError);
      alTerminar(-1);
      co_return;
    }
    Cache() = ConstruirCache(*r.edificios);
  }
  alTerminar(BuscarPorNombre(*def));
}

}  // namespace kemu
