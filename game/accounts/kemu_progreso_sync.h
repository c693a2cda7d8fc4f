#pragma once
// Carries the score of each completed building objective to the backend, also
// across offline spells and restarts. The route manager hands over the
// building, the minigame session's score and the seconds the objective took;
// the building's backend id is found (on the asset, remembered from an earlier
// search, or by name in the backend's building list), the best score per
// building waits in the player's queue (KemuProgresoCola), and the queue is
// uploaded as one PUT per entry, the newest first. After a pass that left
// nothing pending, the server's accumulated score becomes the score total.
//
// A sync runs after every queued score and when the map scene's route manager
// starts; there is no timer. One sync routine runs per process; a request
// while it runs folds into one more pass.
//
// Which player: the save routine takes the player's queue key and token once,
// when it starts, and a sync pass once, when it begins; a sign-out or another
// player signing in while either waits on the network never moves a score into
// someone else's queue.
//
// What a failure keeps: only an answer refused for good by its status (4xx
// other than 401, 403, 408 and 429) counts towards dropping an entry, on its
// eighth failure in a row. Server errors, time-outs, broken transfers and
// offline spells keep the entry for the next trigger however often they come.
//
// Main thread only; every routine runs on the persistent "KemuProgresoSync".

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/scene/component.h"
#include "engine/scene/routine.h"
#include "game/accounts/kemu_progreso_cola.h"
#include "game/routes/building_definition.h"

namespace kemu {

struct SimpleResult;

class KemuProgresoSync : public engine::Component {
 public:
  static constexpr const char* NombreObjeto = "KemuProgresoSync";
  static constexpr const char* PrefsIdEdificio = "kemu_id_edificio_";
  static constexpr std::int32_t MaxIntentosPorEnvio = KemuProgresoCola::MaxIntentosPorEnvio;

  // The one sync, made with its persistent object on first use; none without an engine.
  static KemuProgresoSync* Instancia();

  // A building objective was completed. Nothing without a building, or when
  // nobody is signed in and no session is stored; negative values count as 0.
  static void GuardarPuntajeMinijuego(BuildingDefinitionRef def, std::int32_t puntaje,
                                      std::int32_t tiempoEmpleadoSegundos);
  // Uploads what is queued, when a usable token exists (else nothing, and
  // nothing is created).
  static void Sincronizar();
  // Starts a sync, or marks one more pass when one runs.
  void PedirSincronizacion();

  // The key a building name is looked up by: canonical decomposition, only
  // letters and digits that are not marks (accents, spaces and punctuation
  // go), invariant lower case, a leading "edificio" dropped.
  static std::string Normalizar(std::string_view s);
  // A permanent refusal by HTTP status: 4xx except 401, 403, 408 and 429.
  static bool EsRechazoPermanente(int status);

  bool sincronizando() const { return sincronizando_; }
  bool resincronizar() const { return resincronizar_; }
  // The building list as found by name (normalized name to backend id); null
  // until a fetch succeeds.
  static const std::unordered_map<std::string, std::int32_t>* cacheEdificios();

  static void ResetStatics();  // the game's reset list only

 protected:
  void OnDisable() override;

 private:
  struct FinDeSincronizacion;

  engine::Routine GuardarRutina(BuildingDefinitionRef def, std::int32_t puntaje, std::int32_t tiempo);
  static engine::Routine ResolverIdPorNombre(std::string token, BuildingDefinitionRef def,
                                             std::function<void(std::int32_t)> alTerminar);
  engine::Routine SincronizarRutina();
  static engine::Routine ActualizarTotal(std::string token, std::int32_t idJugador);
  // Writes back the answer to one upload; true when the entry still waits.
  static bool AnotarRespuesta(const std::string& clave, const Pendiente& enviado, const SimpleResult& r);
  static std::int32_t IdRecordado(const BuildingDefinition& def);
  static std::int32_t BuscarPorNombre(const BuildingDefinition& def);
  static std::string ClaveCola();
  static void OlvidarEdificios();

  bool sincronizando_ = false;
  bool resincronizar_ = false;
};

}  // namespace kemu
