#pragma once
// One player's scores waiting for upload, kept in the preference store under
// "kemu_progreso_pendiente_" + the player id in decimal, as a JSON record:
//
//   {"items":[{"idEdificio":7,"puntaje":50,"tiempoEmpleado":31,"intentos":0},...]}
//
// One entry per backend building, holding the best score not yet accepted and
// the seconds that belong to it; `intentos` counts failed uploads since the
// entry last changed. The key is deleted when the queue empties.
//
// The stored value can be damaged (it outlives app versions): text that is not
// such a record reads as an empty queue, with one warning naming the key, and
// is replaced by the next write. Every change below is one read-modify-write of
// the stored queue, never of a copy read earlier, so a score queued while an
// upload is in flight is never overwritten by the upload's answer. Every write
// is saved at once. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kemu {

struct Pendiente {
  std::int32_t idEdificio = 0;      // backend building id
  std::int32_t puntaje = 0;         // best score waiting for upload
  std::int32_t tiempoEmpleado = 0;  // seconds that belong to that score
  std::int32_t intentos = 0;        // failed uploads since the entry last changed
  static void Fields(auto& self, auto&& field) {
    field("idEdificio", self.idEdificio);
    field("puntaje", self.puntaje);
    field("tiempoEmpleado", self.tiempoEmpleado);
    field("intentos", self.intentos);
  }
};

struct Cola {
  std::vector<Pendiente> items;
  static void Fields(auto& self, auto&& field) { field("items", self.items); }
};

// A stored value as read.
struct ColaLeida {
  Cola cola;
  std::string error;     // why the text is no queue (the queue is then empty); empty when it is one
  int sinEdificio = 0;   // entries dropped for a building id of 0 or less, which no upload can carry
};

// What the queue keeps after a failed upload of one entry.
struct FalloAnotado {
  std::int32_t intentos = 0;  // the entry's count after this failure
  bool descartado = false;    // the entry was dropped (a permanent refusal, the last allowed)
  bool pendiente = false;     // a score for that building still waits
};

class KemuProgresoCola {
 public:
  static constexpr const char* PrefsCola = "kemu_progreso_pendiente_";
  static constexpr std::int32_t MaxIntentosPorEnvio = 8;

  static std::string Clave(std::int32_t idJugador);

  // Pure forms of the stored value. A text that is not a queue gives an empty
  // one and says why; an empty or `null` text is an empty queue. Entries
  // without a usable building id are left out: the client refuses to send
  // them, so they would wait for ever and keep every pass from being clean.
  static ColaLeida Parse(std::string_view json);
  static std::string ToJson(const Cola& cola);

  static Cola Leer(const std::string& clave);
  // Writes the queue, or deletes the key when it is empty; then saves.
  static void Guardar(const std::string& clave, const Cola& cola);

  // The best score per building: a higher score replaces the score and its
  // time, an equal or lower one changes neither; the count restarts either way.
  static void Encolar(const std::string& clave, std::int32_t idEdificio, std::int32_t puntaje,
                      std::int32_t tiempo);
  // The upload of `enviado` was accepted: its building's entries whose score is
  // not above the one sent go; a better score queued meanwhile stays.
  static void QuitarSubido(const std::string& clave, const Pendiente& enviado);
  // The upload of `enviado` failed. The entry still holding the score sent
  // counts the failure; it is dropped only on a permanent refusal once
  // MaxIntentosPorEnvio failures are reached. An entry replaced meanwhile by a
  // better score is left as it is: the failure was not its own.
  static FalloAnotado AnotarFallo(const std::string& clave, const Pendiente& enviado, bool rechazoPermanente);
};

}  // namespace kemu
