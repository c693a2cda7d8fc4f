/*
 * Turns a player's queue of unsent scores into JSON in the preference store and back, and applies
 * the changes that new scores and upload answers make to it. Encolar, QuitarSubido and AnotarFallo
 * each start from a fresh Leer and hand what they changed to Guardar, so no queue stays in memory
 * between calls. Entries are matched by building id, and the score sent is compared as well when
 * an answer comes back, to tell the uploaded entry from a better one queued since.
 */
#include "game/accounts/kemu_progreso_cola.h"

#include <algorithm>
#include <limits>

#include "engine/base/log.h"
#include "engine/store/json_record.h"
#include "engine/store/preference_store.h"

namespace kemu {
namespace {

bool MismoEdificio(const Pendiente& p, std::int32_t idEdificio) { return p.idEdificio == idEdificio; }

bool TieneEdificio(const Cola& cola, std::int32_t idEdificio) {
  return std::any_of(cola.items.begin(), cola.items.end(),
                     [idEdificio](const Pendiente& p) { return MismoEdificio(p, idEdificio); });
}

// One more failure, stopping at the top of the range a damaged value may hold.
std::int32_t UnFalloMas(std::int32_t intentos) {
  // Adding one to 2147483647 would overflow a signed integer, which is undefined behaviour, so the
  // count stays there.
  return intentos < std::numeric_limits<std::int32_t>::max() ? intentos + 1 : intentos;
}

}  // namespace

std::string KemuProgresoCola::Clave(std::int32_t idJugador) { return PrefsCola + std::to_string(idJugador); }

ColaLeida KemuProgresoCola::Parse(std::string_view json) {
  ColaLeida out;
  if (json.empty()) return out;
  engine::JsonRecordParse<Cola> read = engine::ParseJsonRecord<Cola>(json);
  if (!read.ok()) {
    out.error = read.error;
    return out;
  }
  // Parsing worked but gave no record, as for a `null` text: an empty queue without an error, so
  // Leer warns of nothing.
  if (!read.record) return out;
  out.cola = std::move(*read.record);
  // std::erase_if returns how many entries it removed, and Leer reports that number.
  out.sinEdificio = static_cast<int>(std::erase_if(out.cola.items, [](const Pendiente& p) { return p.idEdificio <= 0; }));
  return out;
}

std::string KemuProgresoCola::ToJson(const Cola& cola) { return engine::WriteJsonRecord(cola); }

Cola KemuProgresoCola::Leer(const std::string& clave) {
  ColaLeida read = Parse(engine::Prefs::GetString(clave));
  if (!read.error.empty())
    engine::Log::Warning("[KemuProgresoSync] La cola guardada en '" + clave + "' no se pudo leer (" + read.error +
                         "); se trata como vacia.");
  if (read.sinEdificio > 0)
    engine::Log::Warning("[KemuProgresoSync] La cola guardada en '" + clave + "' tenia " +
                         std::to_string(read.sinEdificio) + " puntaje(s) sin ID de edificio; se descartan.");
  // A member of a local is not moved implicitly on return; without std::move the whole vector
  // would be copied.
  return std::move(read.cola);
}

void KemuProgresoCola::Guardar(const std::string& clave, const Cola& cola) {
  if (cola.items.empty()) {
    engine::Prefs::DeleteKey(clave);
  } else {
    engine::Prefs::SetString(clave, ToJson(cola));
  }
  engine::Prefs::Save();
}

void KemuProgresoCola::Encolar(const std::string& clave, std::int32_t idEdificio, std::int32_t puntaje,
                               std::int32_t tiempo) {
  Cola cola = Leer(clave);
  const auto it = std::find_if(cola.items.begin(), cola.items.end(),
                               [idEdificio](const Pendiente& p) { return MismoEdificio(p, idEdificio); });
  if (it == cola.items.end()) {
    cola.items.push_back({idEdificio, puntaje, tiempo, 0});
  } else {
    // With 50 points in 31 seconds waiting, 40 in 20 changes nothing, while 70 in 25 replaces both
    // numbers. The entry keeps its place in the list either way.
    if (puntaje > it->puntaje) {
      it->puntaje = puntaje;
      it->tiempoEmpleado = tiempo;
    }
    it->intentos = 0;
  }
  Guardar(clave, cola);
}

void KemuProgresoCola::QuitarSubido(const std::string& clave, const Pendiente& enviado) {
  Cola cola = Leer(clave);
  std::erase_if(cola.items, [&enviado](const Pendiente& p) {
    // After sending 50, a waiting 50 goes and a 70 queued during the upload stays.
    return MismoEdificio(p, enviado.idEdificio) && p.puntaje <= enviado.puntaje;
  });
  Guardar(clave, cola);
}

FalloAnotado KemuProgresoCola::AnotarFallo(const std::string& clave, const Pendiente& enviado,
                                           bool rechazoPermanente) {
  Cola cola = Leer(clave);
  FalloAnotado out;
  const auto it = std::find_if(cola.items.begin(), cola.items.end(), [&enviado](const Pendiente& p) {
    return MismoEdificio(p, enviado.idEdificio) && p.puntaje == enviado.puntaje;
  });
  if (it == cola.items.end()) {
    // Replaced by a better score, or gone: nothing of ours to count.
    out.intentos = UnFalloMas(enviado.intentos);
    out.pendiente = TieneEdificio(cola, enviado.idEdificio);
    return out;
  }
  it->intentos = UnFalloMas(it->intentos);
  out.intentos = it->intentos;
  // Every failure of the entry raises the count, but only a permanent refusal can drop it: seven
  // time-outs and then a 404 make eight and drop it, while eight time-outs keep it.
  out.descartado = rechazoPermanente && it->intentos >= MaxIntentosPorEnvio;
  // Erasing invalidates `it`, so the count and the decision are copied to `out` beforehand.
  if (out.descartado) cola.items.erase(it);
  out.pendiente = TieneEdificio(cola, enviado.idEdificio);
  Guardar(clave, cola);
  return out;
}

}  // namespace kemu
